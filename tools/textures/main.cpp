// Makes the game's surface textures: umbral_textures OUTPUT_DIR NAME...
//
// Each is a square PNG that tiles (its noise wraps at the edges), from noise seeded by its
// name, so the bytes repeat from run to run. A program of its own: it uses no engine code.
// Terrain layers, 128 x 128:
//   grass  green, with darker tufts
//   sand   pale and fine-grained, with faint ripples
//   stone  grey cobbles with dark joints
// Surfaces of the level's materials, 512 x 512, near neutral where the scene tints them with
// its own colours; the material says how many metres one repeat covers (noted here):
//   grid      the prototype grid: a line at every metre, thin ones every 25 cm (1 m)
//   concrete  cast concrete with pores and formwork seams every 2 m (4 m)
//   wood      eight planks with grain, gaps and end joints (2 m)
//   metal     brushed tread plate with rows of diamonds (1 m)
//   water     blue-green depth with a net of focused light (4 m)

#include <stb/stb_image_write.h>
#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/GeneratorMain.h"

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

// ---------------------------------------------------------------------------------------------
// The level's surfaces
// ---------------------------------------------------------------------------------------------

// Noise in 0..1 on a lattice of `across` by `down` cells that wraps (powers of two up to 256):
// streaks where the two differ.
float streaks(float u, float v, int across, int down, int seed) {
  return 0.5f + 0.5f * stb_perlin_noise3_seed(u * static_cast<float>(across),
                                              v * static_cast<float>(down), 0.5f, across, down, 0,
                                              seed);
}

// A draw in 0..1 for whole numbers (planks), the same for the same numbers.
float hash01(int a, int b, int seed) {
  uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u ^
               static_cast<uint32_t>(seed) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h % 10007u) / 10006.0f;
}

// How much of a line `width` wide (in repeats) centred on every multiple of `step` covers u, with
// an edge a pixel wide so that lines do not step.
float line(float u, float step, float width, int size) {
  const float d = std::abs(u / step - std::round(u / step)) * step;
  const float edge = 0.5f / static_cast<float>(size);
  return std::clamp((width * 0.5f + edge - d) / (2 * edge), 0.0f, 1.0f);
}

constexpr int kSurfaceSize = 512;

Rgb grid(float u, float v, int seed) {
  const float metre = std::max(line(u, 1, 0.018f, kSurfaceSize), line(v, 1, 0.018f, kSurfaceSize));
  const float quarter =
      std::max(line(u, 0.25f, 0.005f, kSurfaceSize), line(v, 0.25f, 0.005f, kSurfaceSize));
  const float mottle = tiledNoise(u, v, 4, 4, seed);
  const float k = 0.78f + 0.08f * mottle;
  const Rgb c = mix({k, k, k}, {0.52f, 0.52f, 0.52f}, 0.6f * quarter);
  return mix(c, {0.30f, 0.30f, 0.30f}, metre);
}

Rgb concrete(float u, float v, int seed) {
  const float cloud = tiledNoise(u, v, 4, 5, seed);
  const float grain = streaks(u, v, 256, 256, seed + 1);
  const float pore = std::clamp((grain - 0.78f) * 6.0f, 0.0f, 1.0f);
  const float seam =
      std::max(line(u, 0.5f, 0.004f, kSurfaceSize), line(v, 0.5f, 0.004f, kSurfaceSize));
  float k = 0.74f + 0.28f * (cloud - 0.5f) + 0.06f * (grain - 0.5f) - 0.3f * pore;
  k *= 1.0f - 0.25f * seam;
  return {k, k, k * 0.98f};
}

Rgb wood(float u, float v, int seed) {
  constexpr int kBoards = 8;
  const int board = std::min(static_cast<int>(v * kBoards), kBoards - 1);
  const float across = v * kBoards - static_cast<float>(board);  // 0..1 across the board
  const float shade = 0.85f + 0.25f * hash01(board, 1, seed);
  // Growth lines run along the board, bending slowly; fine fibres beside them.
  const float bend = streaks(u, v, 2, 16, seed + 2) - 0.5f;
  const float grain =
      0.5f + 0.5f * std::sin(6.2831853f * (across * 7 + bend * 2.5f + 3 * hash01(board, 2, seed)));
  const float fibre = streaks(u, v, 8, 256, seed + 1);
  const float gap = line(across, 1, 0.07f, kSurfaceSize / kBoards);
  const float joint = line(u - hash01(board, 3, seed), 1, 0.004f, kSurfaceSize);
  const float k = shade * (0.78f + 0.12f * grain * grain + 0.16f * fibre);
  const Rgb c{0.78f * k, 0.58f * k, 0.38f * k};
  return mix(c, {0.20f, 0.13f, 0.08f}, std::max(gap, 0.8f * joint));
}

Rgb metal(float u, float v, int seed) {
  constexpr int kRows = 10;
  const float brushed = 0.6f * streaks(u, v, 8, 256, seed) + 0.4f * tiledNoise(u, v, 8, 2, seed);
  // A diamond in every cell, leaning one way in even rows and the other in odd ones.
  const float cu = u * kRows, cv = v * kRows;
  const int row = static_cast<int>(cv);
  const float fu = cu - std::floor(cu) - 0.5f, fv = cv - std::floor(cv) - 0.5f;
  const float lean = row % 2 == 0 ? 1.0f : -1.0f;
  const float a = (fu + lean * fv) * 0.707f, b = (fu - lean * fv) * 0.707f;
  const float diamond = std::clamp((0.32f - std::abs(a)) * 40, 0.0f, 1.0f) *
                        std::clamp((0.07f - std::abs(b)) * 40, 0.0f, 1.0f);
  const float k = 0.62f + 0.14f * (brushed - 0.5f) + 0.16f * diamond;
  return {k, k * 1.01f, k * 1.03f};
}

Rgb water(float u, float v, int seed) {
  const float a = tiledNoise(u, v, 4, 3, seed), b = tiledNoise(v, u, 4, 3, seed + 1);
  const float net =
      std::exp(-std::pow((a - 0.5f) * 22, 2.0f)) + std::exp(-std::pow((b - 0.5f) * 22, 2.0f));
  return mix({0.12f, 0.36f, 0.50f}, {0.55f, 0.80f, 0.85f}, 0.55f * net);
}

// ---------------------------------------------------------------------------------------------
// The table of names
// ---------------------------------------------------------------------------------------------

struct Recipe {
  const char* name;
  int size;
  Rgb (*texel)(float u, float v, int seed);
};

Rgb grass(float u, float v, int seed) {
  return texel("grass", u, v, seed);
}
Rgb sand(float u, float v, int seed) {
  return texel("sand", u, v, seed);
}
Rgb stone(float u, float v, int seed) {
  return texel("stone", u, v, seed);
}

constexpr Recipe kRecipes[] = {
    {"grass", kSize, grass},
    {"sand", kSize, sand},
    {"stone", kSize, stone},
    {"grid", kSurfaceSize, grid},
    {"concrete", kSurfaceSize, concrete},
    {"wood", kSurfaceSize, wood},
    {"metal", kSurfaceSize, metal},
    {"water", kSurfaceSize, water},
};

}  // namespace

int main(int argc, char** argv) {
  return generatorMain(
      argc, argv, "umbral_textures", "texture", kRecipes,
      [](const std::filesystem::path& out, const std::string& name, const Recipe& recipe) {
        const int seed = seedOf(name);
        const int size = recipe.size;
        std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3);
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x) {
            const Rgb c =
                recipe.texel((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                             (static_cast<float>(y) + 0.5f) / static_cast<float>(size), seed);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + static_cast<size_t>(x)) * 3];
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
          }
        const std::string file = (out / (name + ".png")).string();
        if (!stbi_write_png(file.c_str(), size, size, 3, pixels.data(), size * 3)) {
          std::fprintf(stderr, "umbral_textures: cannot write %s\n", file.c_str());
          return 1;
        }
        return 0;
      });
}
