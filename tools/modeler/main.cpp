// umbral_modeler: makes the low-poly models of the first-person arms, so that they are built from
// a few measurements instead of being drawn by hand.
//
//   umbral_modeler OUTPUT_DIR NAME...
//
// writes OUTPUT_DIR/NAME.model.json (engine/render/Model.h) for each NAME among the models below
// and fails on a name it does not know. Each model lies along +z in its object's space, centred
// where the box it replaces was centred, in metres:
//   sleeve      the upper arm in a blue sleeve, 0.3 long, its cuff at the elbow (+z)
//   forearm     the bare forearm, 0.26 long, from the elbow (-z) to the wrist (+z)
//   fist_left   a closed left fist, knuckles forward (+z), the thumb on its right (+x)
//   fist_right  the same fist mirrored, the thumb on its left (-x)
// Parts are lofts: rings of eight points round the length, smooth around and along, with caps;
// colours are sRGB with a little darkening in the creases. The output depends on nothing but
// this file and is written beside its final name and renamed over it.
//
// Sections: building lofts; the models; writing; main.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/GeneratorMain.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kSides = 8;  // points round a ring: low-poly, still round in the light

struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(V3 a, float k) {
  return {a.x * k, a.y * k, a.z * k};
}
V3 normalized(V3 v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return n > 0 ? v * (1.0f / n) : V3{0, 0, 1};
}

struct Mesh {
  std::vector<V3> positions, normals, colors;
  std::vector<uint32_t> indices;

  uint32_t add(V3 p, V3 n, V3 c) {
    positions.push_back(p);
    normals.push_back(normalized(n));
    colors.push_back(c);
    return static_cast<uint32_t>(positions.size() - 1);
  }
  void triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
};

// ---------------------------------------------------------------------------------------------
// Building lofts
// ---------------------------------------------------------------------------------------------

// One cross-section: a rounded rectangle `halfX` by `halfY` (m) round (x, y) at `z`, as round as
// `roundness` (0 a diamond-cut box, 1 an ellipse), in `color`.
struct Ring {
  float z;
  float halfX, halfY;
  V3 color;
  float x = 0, y = 0;
  float roundness = 1.0f;
};

// The point `i` of `kSides` round a ring and its outward normal in the ring's plane.
void ringPoint(const Ring& r, int i, V3& point, V3& normal) {
  const float a = 2 * kPi * static_cast<float>(i) / kSides + kPi / kSides;
  const float c = std::cos(a), s = std::sin(a);
  // A superellipse: the exponent pulls the points towards the corners as roundness falls.
  const float e = 1.0f / (1.0f + 1.5f * (1.0f - r.roundness));
  const float px = std::copysign(std::pow(std::abs(c), e), c);
  const float py = std::copysign(std::pow(std::abs(s), e), s);
  point = {r.x + r.halfX * px, r.y + r.halfY * py, r.z};
  normal = {px / std::max(r.halfX, 1e-4f), py / std::max(r.halfY, 1e-4f), 0};
}

// The rings joined into a tube, capped at both ends, each cap pushed out by `capBulge` of its
// ring's size so ends are rounded, not flat.
void loft(Mesh& m, const std::vector<Ring>& rings, float capBulge = 0.5f) {
  const size_t n = rings.size();
  std::vector<uint32_t> first(n);
  for (size_t k = 0; k < n; ++k) {
    // Along the length the normal leans against the way the ring grows.
    const Ring& before = rings[k == 0 ? 0 : k - 1];
    const Ring& after = rings[k + 1 < n ? k + 1 : n - 1];
    const float dz = std::max(after.z - before.z, 1e-4f);
    const float grow = 0.5f * ((after.halfX - before.halfX) + (after.halfY - before.halfY)) / dz;
    first[k] = static_cast<uint32_t>(m.positions.size());
    for (int i = 0; i < kSides; ++i) {
      V3 p, side;
      ringPoint(rings[k], i, p, side);
      side = normalized(side);
      m.add(p, V3{side.x, side.y, -grow}, rings[k].color);
    }
  }
  for (size_t k = 0; k + 1 < n; ++k)
    for (int i = 0; i < kSides; ++i) {
      const uint32_t a = first[k] + static_cast<uint32_t>(i);
      const uint32_t b = first[k] + static_cast<uint32_t>((i + 1) % kSides);
      const uint32_t c = first[k + 1] + static_cast<uint32_t>((i + 1) % kSides);
      const uint32_t d = first[k + 1] + static_cast<uint32_t>(i);
      m.triangle(a, b, c);
      m.triangle(a, c, d);
    }
  // Caps: a fan round a centre pushed out along the length, its normal mostly along it.
  for (const bool front : {false, true}) {
    const Ring& r = front ? rings.back() : rings.front();
    const float out = front ? 1.0f : -1.0f;
    const float bulge = capBulge * std::min(r.halfX, r.halfY) * out;
    const uint32_t centre = m.add({r.x, r.y, r.z + bulge}, {0, 0, out}, r.color);
    std::vector<uint32_t> rim;
    for (int i = 0; i < kSides; ++i) {
      V3 p, side;
      ringPoint(r, i, p, side);
      rim.push_back(m.add(p, normalized(side) * 0.6f + V3{0, 0, out}, r.color));
    }
    for (int i = 0; i < kSides; ++i) {
      const uint32_t a = rim[static_cast<size_t>(i)];
      const uint32_t b = rim[static_cast<size_t>((i + 1) % kSides)];
      if (front)
        m.triangle(centre, a, b);
      else
        m.triangle(centre, b, a);
    }
  }
}

V3 shade(V3 c, float k) {
  return c * k;
}

// ---------------------------------------------------------------------------------------------
// The models
// ---------------------------------------------------------------------------------------------

const V3 kSleeve{0.24f, 0.42f, 0.60f};  // #3D6B99
const V3 kSkin{0.88f, 0.67f, 0.54f};    // #E0AC8A

// The upper arm: a sleeve slightly wider at the shoulder, a folded cuff at the elbow.
Mesh sleeve() {
  Mesh m;
  const V3 cuff = shade(kSleeve, 0.82f);
  loft(m,
       {{-0.150f, 0.040f, 0.038f, shade(kSleeve, 0.9f)},
        {-0.080f, 0.041f, 0.039f, kSleeve},
        {0.060f, 0.037f, 0.035f, kSleeve},
        {0.110f, 0.035f, 0.033f, shade(kSleeve, 0.92f)},
        {0.115f, 0.040f, 0.038f, cuff},
        {0.150f, 0.040f, 0.038f, cuff}},
       0.3f);
  return m;
}

// The forearm: full below the elbow, narrowing and flattening to the wrist.
Mesh forearm() {
  Mesh m;
  loft(m,
       {{-0.130f, 0.031f, 0.030f, shade(kSkin, 0.9f)},
        {-0.070f, 0.034f, 0.031f, kSkin},
        {0.020f, 0.030f, 0.026f, kSkin},
        {0.100f, 0.025f, 0.020f, kSkin},
        {0.130f, 0.024f, 0.019f, shade(kSkin, 0.94f)}},
       0.2f);
  return m;
}

// A closed fist, palm down and knuckles forward: the back of the hand from the wrist to the
// knuckles, four curled fingers under its front, and the thumb folded across them on one side
// (`thumbSide` +1 for +x).
Mesh fist(float thumbSide) {
  Mesh m;
  const V3 crease = shade(kSkin, 0.82f);
  // The back of the hand, a rounded block.
  loft(m,
       {{-0.040f, 0.027f, 0.019f, shade(kSkin, 0.92f), 0, 0.006f, 0.55f},
        {-0.010f, 0.035f, 0.022f, kSkin, 0, 0.008f, 0.5f},
        {0.025f, 0.038f, 0.022f, kSkin, 0, 0.010f, 0.45f}},
       0.4f);
  // Four fingers curled under the front: a row of short rounded blocks, the knuckles forward.
  for (int f = 0; f < 4; ++f) {
    const float x = (static_cast<float>(f) - 1.5f) * 0.0185f;
    const float len = f == 0 || f == 3 ? 0.9f : 1.0f;  // the outer two a little shorter
    loft(m,
         {{0.010f, 0.0085f, 0.020f * len, crease, x, -0.006f, 0.6f},
          {0.030f, 0.0092f, 0.022f * len, kSkin, x, -0.004f, 0.6f},
          {0.040f, 0.0088f, 0.020f * len, shade(kSkin, 0.96f), x, -0.005f, 0.6f}},
         0.6f);
  }
  // The thumb along the side and across the front of the fingers.
  loft(m,
       {{-0.020f, 0.011f, 0.012f, crease, thumbSide * 0.034f, -0.012f, 0.8f},
        {0.005f, 0.012f, 0.012f, kSkin, thumbSide * 0.030f, -0.020f, 0.8f},
        {0.028f, 0.010f, 0.010f, kSkin, thumbSide * 0.016f, -0.026f, 0.8f}},
       0.6f);
  return m;
}

struct Recipe {
  const char* name;
  Mesh (*make)();
};

Mesh fistLeft() {
  return fist(+1.0f);
}
Mesh fistRight() {
  return fist(-1.0f);
}

constexpr Recipe kRecipes[] = {
    {"sleeve", sleeve}, {"forearm", forearm}, {"fist_left", fistLeft}, {"fist_right", fistRight}};

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

void appendTriples(std::string& out, const std::vector<V3>& values) {
  char buffer[64];
  for (size_t i = 0; i < values.size(); ++i) {
    const V3& v = values[i];
    std::snprintf(buffer, sizeof buffer, "%s%.4f,%.4f,%.4f", i == 0 ? "" : ", ", v.x, v.y, v.z);
    out += buffer;
  }
}

std::string json(const std::string& name, const Mesh& m) {
  std::string out = "{\"name\": \"" + name + "\",\n \"positions\": [";
  appendTriples(out, m.positions);
  out += "],\n \"normals\": [";
  appendTriples(out, m.normals);
  out += "],\n \"colors\": [";
  appendTriples(out, m.colors);
  out += "],\n \"indices\": [";
  for (size_t i = 0; i < m.indices.size(); ++i)
    out += (i == 0 ? "" : ",") + std::to_string(m.indices[i]);
  out += "]}\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return generatorMain(
      argc, argv, "umbral_modeler", "model", kRecipes,
      [](const std::filesystem::path& out, const std::string& name, const Recipe& recipe) {
        const std::filesystem::path file = out / (name + ".model.json");
        if (writeAtomically(file, json(name, recipe.make()))) return 0;
        std::fprintf(stderr, "umbral_modeler: cannot write %s\n", file.string().c_str());
        return 1;
      });
}
