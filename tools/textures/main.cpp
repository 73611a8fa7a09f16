// Makes the game's surface textures: umbral_textures OUTPUT_DIR NAME...
//
// Each is a 128 x 128 PNG that tiles (its noise wraps at the edges), from noise seeded by its
// name, so the bytes repeat from run to run. A program of its own: it uses no engine code.
//   grass  green, with darker tufts
//   sand   pale and fine-grained, with faint ripples
//   stone  grey cobbles with dark joints

#include <stb/stb_image_write.h>
#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Noise over the tile in 0..1 that wraps at its edges: octaves of `base`, 2 base, ... cells
// (powers of two, as the noise's wrapping needs).
float tiledNoise(float u, float v, int base, int octaves, int seed) {
  float sum = 0, amplitude = 1, total = 0;
  for (int o = 0, cells = base; o < octaves; ++o, cells *= 2, amplitude *= 0.5f) {
    sum += amplitude * stb_perlin_noise3_seed(u * cells, v * cells, 0.5f, cells, cells, 0, seed);
    total += amplitude;
  }
  return 0.5f + 0.5f * sum / total;  // about 0..1
}

// Distance to the nearest and second nearest of a jittered grid of points (cells x cells),
// wrapping at the tile's edges: the joints of cobbles.
void cells(float u, float v, int count, float& nearest, float& second) {
  nearest = second = 10;
  const int cu = static_cast<int>(u * count), cv = static_cast<int>(v * count);
  for (int dv = -1; dv <= 1; ++dv)
    for (int du = -1; du <= 1; ++du) {
      const int i = cu + du, j = cv + dv;
      const int wi = (i % count + count) % count, wj = (j % count + count) % count;
      const uint32_t h =
          static_cast<uint32_t>(wi * 73856093) ^ static_cast<uint32_t>(wj * 19349663);
      const float jx = static_cast<float>(h % 1000) / 1000.0f;
      const float jy = static_cast<float>((h / 1000) % 1000) / 1000.0f;
      const float px = (static_cast<float>(i) + 0.2f + 0.6f * jx) / static_cast<float>(count);
      const float py = (static_cast<float>(j) + 0.2f + 0.6f * jy) / static_cast<float>(count);
      const float d = std::hypot(u - px, v - py) * static_cast<float>(count);
      if (d < nearest) {
        second = nearest;
        nearest = d;
      } else if (d < second) {
        second = d;
      }
    }
}

int seedOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name)
    h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<int>(h & 0xff);
}

Rgb texel(const std::string& name, float u, float v, int seed) {
  if (name == "grass") {
    const float broad = tiledNoise(u, v, 4, 3, seed);
    const float tufts = tiledNoise(u, v, 32, 2, seed + 1);
    Rgb c = mix({0.20f, 0.42f, 0.13f}, {0.36f, 0.58f, 0.20f}, broad);
    return mix(c, {0.12f, 0.30f, 0.08f}, (tufts - 0.55f) * 3.0f);
  }
  if (name == "sand") {
    const float ripples =
        0.5f + 0.5f * std::sin((v + 0.08f * tiledNoise(u, v, 2, 2, seed)) * 6.2831853f * 8.0f);
    const float grain = tiledNoise(u, v, 64, 1, seed + 1);
    Rgb c = mix({0.76f, 0.66f, 0.45f}, {0.86f, 0.78f, 0.58f}, ripples * 0.5f + grain * 0.5f);
    return c;
  }
  // stone
  float nearest = 0, second = 0;
  cells(u, v, 6, nearest, second);
  const float joint = std::clamp((second - nearest) * 4.0f, 0.0f, 1.0f);
  const float surface = tiledNoise(u, v, 8, 3, seed);
  const Rgb c = mix({0.42f, 0.42f, 0.44f}, {0.62f, 0.61f, 0.60f}, surface);
  return mix({0.18f, 0.17f, 0.17f}, c, joint);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: umbral_textures OUTPUT_DIR NAME...  (grass, sand, stone)\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  for (int a = 2; a < argc; ++a) {
    const std::string name = argv[a];
    if (name != "grass" && name != "sand" && name != "stone") {
      std::fprintf(stderr, "umbral_textures: no texture named '%s'\n", name.c_str());
      return 2;
    }
    const int seed = seedOf(name);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const Rgb c = texel(name, (static_cast<float>(x) + 0.5f) / kSize,
                            (static_cast<float>(y) + 0.5f) / kSize, seed);
        uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 3];
        p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
        p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
        p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
      }
    const std::string file = (out / (name + ".png")).string();
    if (!stbi_write_png(file.c_str(), kSize, kSize, 3, pixels.data(), kSize * 3)) {
      std::fprintf(stderr, "umbral_textures: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
