// umbral_modeler: makes the low-poly models of the first-person arms and of the player's body, so
// that they are built from a few measurements instead of being drawn by hand.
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
//   body        the player's body below the neck but for the arms, skinned to the skeleton the
//               demo's body nests under Player/Body/Model (the bones' paths are below that
//               object), in its space: standing on y = 0, facing +z; shirt, trousers, shoes
//   body_arms   the body's arms, hanging: sleeved upper arms, bare forearms and hands, skinned
//               to the same skeleton; a mesh of its own, so the first-person view can leave it
//               out while the player lives and show it on the body once it falls
//   head        the head and neck, skinned like the body to its Head bone alone
// Parts are lofts: rings of eight points round the length, smooth around and along, with caps;
// colours are sRGB with a little darkening in the creases. The body's parts run along its bones
// and follow them, blended with the next bone near each joint. The output depends on nothing
// but this file and is written beside its final name and renamed over it.
//
// Sections: building lofts; the models; the body; writing; main.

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
V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float k) {
  return {a.x * k, a.y * k, a.z * k};
}
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalized(V3 v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return n > 0 ? v * (1.0f / n) : V3{0, 0, 1};
}

struct Mesh {
  std::vector<V3> positions, normals, colors;
  std::vector<uint32_t> indices;
  // A skinned mesh's bones (paths) and, per vertex, four bone indices and weights.
  std::vector<std::string> bones;
  std::vector<int> boneIndices;
  std::vector<float> boneWeights;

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

// ---------------------------------------------------------------------------------------------
// The body
// ---------------------------------------------------------------------------------------------

const V3 kShirt{0.24f, 0.42f, 0.60f};     // #3D6B99, the sleeves' blue
const V3 kTrousers{0.23f, 0.25f, 0.29f};  // #3A3F4A
const V3 kShoes{0.16f, 0.16f, 0.16f};     // #2A2A2A
const V3 kHair{0.23f, 0.16f, 0.11f};      // #3B291C

// The skeleton as the demo nests it below Player/Body/Model: each bone's path, its parent (an
// earlier entry, -1 for none), its place in the parent's space and its turn about z (degrees).
// Only the bones the skin follows are listed, with the ones between folded into the offsets.
struct Bone {
  const char* path;
  int parent;
  V3 offset;
  float turnZ = 0;
};
enum BoneId {
  kHips,
  kSpine,
  kSpine1,
  kChest,
  kLeftArm,
  kLeftForeArm,
  kLeftHand,
  kRightArm,
  kRightForeArm,
  kRightHand,
  kLeftUpLeg,
  kLeftLeg,
  kLeftFoot,
  kRightUpLeg,
  kRightLeg,
  kRightFoot,
  kBoneCount
};
const Bone kBones[kBoneCount] = {
    {"Hips", -1, {0, 1.0f, 0}},
    {"Hips/Spine", kHips, {0, 0.1f, 0}},
    {"Hips/Spine/Spine1", kSpine, {0, 0.2f, 0}},
    {"Hips/Spine/Spine1/Chest", kSpine1, {0, 0.2f, 0}},
    // Shoulder (-0.08, 0.18) then the arm 0.12 further out, turned down.
    {"Hips/Spine/Spine1/Chest/LeftShoulder/LeftArm", kChest, {-0.2f, 0.18f, 0}, 70},
    {"Hips/Spine/Spine1/Chest/LeftShoulder/LeftArm/LeftForeArm", kLeftArm, {-0.28f, 0, 0}},
    {"Hips/Spine/Spine1/Chest/LeftShoulder/LeftArm/LeftForeArm/LeftHand",
     kLeftForeArm,
     {-0.26f, 0, 0}},
    {"Hips/Spine/Spine1/Chest/RightShoulder/RightArm", kChest, {0.2f, 0.18f, 0}, -70},
    {"Hips/Spine/Spine1/Chest/RightShoulder/RightArm/RightForeArm", kRightArm, {0.28f, 0, 0}},
    {"Hips/Spine/Spine1/Chest/RightShoulder/RightArm/RightForeArm/RightHand",
     kRightForeArm,
     {0.26f, 0, 0}},
    {"Hips/LeftUpLeg", kHips, {-0.1f, -0.05f, 0}},
    {"Hips/LeftUpLeg/LeftLeg", kLeftUpLeg, {0, -0.45f, 0}},
    {"Hips/LeftUpLeg/LeftLeg/LeftFoot", kLeftLeg, {0, -0.43f, 0}},
    {"Hips/RightUpLeg", kHips, {0.1f, -0.05f, 0}},
    {"Hips/RightUpLeg/RightLeg", kRightUpLeg, {0, -0.45f, 0}},
    {"Hips/RightUpLeg/RightLeg/RightFoot", kRightLeg, {0, -0.43f, 0}},
};

// Where each bone stands in the model's space, and its total turn about z.
struct Placed {
  V3 at;
  float turn = 0;  // radians
};
Placed placed(int bone) {
  const Bone& b = kBones[bone];
  if (b.parent < 0) return {b.offset, b.turnZ * kPi / 180};
  const Placed p = placed(b.parent);
  const float c = std::cos(p.turn), s = std::sin(p.turn);
  const V3 o = b.offset;
  return {p.at + V3{o.x * c - o.y * s, o.x * s + o.y * c, o.z}, p.turn + b.turnZ * kPi / 180};
}
V3 joint(int bone) {
  return placed(bone).at;
}

// An orthonormal frame whose +z runs from `from` to `to` and whose +y is as near `up` as it can
// be: where a loft built along +z is placed.
struct Frame {
  V3 origin, x, y, z;
  V3 point(V3 p) const { return origin + x * p.x + y * p.y + z * p.z; }
  V3 direction(V3 d) const { return x * d.x + y * d.y + z * d.z; }
};
Frame along(V3 from, V3 to, V3 up) {
  const V3 z = normalized(to - from);
  const V3 x = normalized(cross(up, z));
  return {from, x, cross(z, x), z};
}

float distance(V3 a, V3 b) {
  const V3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// `piece` placed by `frame` at the end of `into`; returns its first vertex there.
uint32_t place(Mesh& into, const Mesh& piece, const Frame& frame) {
  const auto base = static_cast<uint32_t>(into.positions.size());
  for (size_t i = 0; i < piece.positions.size(); ++i) {
    into.positions.push_back(frame.point(piece.positions[i]));
    into.normals.push_back(normalized(frame.direction(piece.normals[i])));
    into.colors.push_back(piece.colors[i]);
  }
  for (uint32_t index : piece.indices)
    into.indices.push_back(base + index);
  return base;
}

// The rings lofted along +z, then placed by `frame`.
uint32_t placeLoft(Mesh& into, const std::vector<Ring>& rings, const Frame& frame, float capBulge) {
  Mesh piece;
  loft(piece, rings, capBulge);
  return place(into, piece, frame);
}

// How a part's vertices follow the bones, from where they lie along it (its local z): `bone`
// all along, shared half and half with `before` at z = 0 and with `after` at z = `length`,
// fading to `bone` alone `blend` metres in.
struct Follow {
  int bone;
  int before = -1;
  int after = -1;
  float length = 0;
  float blend = 0.06f;
};

void addWeights(Mesh& m, const int (&bones)[4], const float (&weights)[4]) {
  for (int k = 0; k < 4; ++k) {
    m.boneIndices.push_back(bones[k]);
    m.boneWeights.push_back(weights[k]);
  }
}

// The lofted rings placed by `frame` into the body, each vertex following the bones by `follow`.
void part(Mesh& body, const std::vector<Ring>& rings, const Frame& frame, const Follow& follow,
          float capBulge = 0.5f) {
  Mesh piece;
  loft(piece, rings, capBulge);
  place(body, piece, frame);
  for (const V3& p : piece.positions) {
    const float wBefore =
        follow.before < 0 ? 0.0f : 0.5f * std::clamp(1.0f - p.z / follow.blend, 0.0f, 1.0f);
    const float wAfter =
        follow.after < 0
            ? 0.0f
            : 0.5f * std::clamp(1.0f - (follow.length - p.z) / follow.blend, 0.0f, 1.0f);
    addWeights(body, {follow.bone, std::max(follow.before, 0), std::max(follow.after, 0), 0},
               {1.0f - wBefore - wAfter, wBefore, wAfter, 0.0f});
  }
}

// The torso from the crotch to the base of the neck, one loft up the spine: each vertex
// follows the spine's bones by its height, blended between the middles of their lengths, so
// the body bends smoothly where the spine bones turn.
void torso(Mesh& body) {
  const float bottom = 0.86f;
  const V3 crease = shade(kShirt, 0.85f);
  const std::vector<Ring> rings = {
      {0.00f, 0.150f, 0.100f, shade(kTrousers, 0.85f), 0, 0, 0.7f},
      {0.12f, 0.170f, 0.110f, kTrousers, 0, 0, 0.7f},
      {0.20f, 0.166f, 0.106f, shade(kTrousers, 0.8f), 0, 0, 0.7f},  // the belt
      {0.22f, 0.160f, 0.102f, crease, 0, 0, 0.7f},
      {0.40f, 0.155f, 0.095f, kShirt, 0, 0, 0.7f},
      {0.60f, 0.180f, 0.102f, kShirt, 0, 0, 0.7f},
      {0.74f, 0.200f, 0.100f, kShirt, 0, 0, 0.7f},
      {0.82f, 0.170f, 0.085f, shade(kShirt, 0.92f), 0, 0, 0.8f},
      {0.86f, 0.070f, 0.060f, crease},
  };
  const uint32_t base = placeLoft(body, rings, along({0, bottom, 0}, {0, 2, 0}, {0, 0, 1}), 0.2f);
  // The middle of each spine bone's length, from the hips up.
  const int spine[] = {kHips, kSpine, kSpine1, kChest};
  const float middles[] = {1.0f, 1.2f, 1.4f, 1.61f};
  for (size_t i = base; i < body.positions.size(); ++i) {
    const float y = body.positions[i].y;
    int lower = 0;
    while (lower < 2 && y > middles[lower + 1])
      ++lower;
    const float t =
        std::clamp((y - middles[lower]) / (middles[lower + 1] - middles[lower]), 0.0f, 1.0f);
    addWeights(body, {spine[lower], spine[lower + 1], 0, 0}, {1.0f - t, t, 0.0f, 0.0f});
  }
}

// One arm: a sleeved upper arm from the shoulder, the bare forearm and a flat hand.
void arm(Mesh& body, int upper, int fore, int hand) {
  const V3 shoulder = joint(upper), elbow = joint(fore), wrist = joint(hand);
  const V3 forward{0, 0, 1};
  const float upperLength = distance(shoulder, elbow), foreLength = distance(elbow, wrist);
  part(body,
       {{-0.05f, 0.058f, 0.056f, shade(kShirt, 0.9f)},
        {0.05f, 0.052f, 0.050f, kShirt},
        {upperLength - 0.03f, 0.044f, 0.043f, kShirt},
        {upperLength, 0.046f, 0.045f, shade(kShirt, 0.85f)}},
       along(shoulder, elbow, forward), {upper, kChest, fore, upperLength, 0.08f}, 0.4f);
  part(body,
       {{0.0f, 0.038f, 0.036f, shade(kSkin, 0.9f)},
        {0.08f, 0.040f, 0.036f, kSkin},
        {foreLength, 0.028f, 0.024f, kSkin}},
       along(elbow, wrist, forward), {fore, upper, hand, foreLength, 0.05f}, 0.3f);
  const V3 fingers = wrist + normalized(wrist - elbow) * 0.1f;
  part(body,
       {{0.0f, 0.030f, 0.020f, kSkin},
        {0.05f, 0.040f, 0.018f, kSkin},
        {0.10f, 0.030f, 0.015f, shade(kSkin, 0.93f)}},
       along(wrist, fingers, forward), {hand, fore, -1, 0.1f, 0.03f}, 0.6f);
}

// One leg: the thigh, the shin and a shoe pointing forward.
void leg(Mesh& body, int up, int low, int foot) {
  const V3 hip = joint(up), knee = joint(low), ankle = joint(foot);
  const V3 forward{0, 0, 1};
  const float thigh = hip.y - knee.y, shin = knee.y - ankle.y;
  part(body,
       {{-0.04f, 0.085f, 0.090f, kTrousers},
        {0.10f, 0.080f, 0.085f, kTrousers},
        {0.30f, 0.065f, 0.070f, kTrousers},
        {thigh, 0.056f, 0.062f, shade(kTrousers, 0.9f)}},
       along(hip, knee, forward), {up, kHips, low, thigh, 0.08f}, 0.3f);
  part(body,
       {{0.0f, 0.056f, 0.062f, shade(kTrousers, 0.9f)},
        {0.10f, 0.055f, 0.064f, kTrousers},
        {0.30f, 0.045f, 0.050f, kTrousers},
        {shin - 0.02f, 0.042f, 0.046f, shade(kTrousers, 0.85f)}},
       along(knee, ankle, forward), {low, up, foot, shin, 0.06f}, 0.3f);
  part(body,
       {{0.0f, 0.046f, 0.045f, kShoes},
        {0.12f, 0.052f, 0.038f, kShoes},
        {0.24f, 0.046f, 0.028f, shade(kShoes, 0.8f)}},
       along(ankle + V3{0, -0.025f, -0.06f}, ankle + V3{0, -0.045f, 0.19f}, {0, 1, 0}),
       {foot, low, -1, 0.24f, 0.04f}, 0.5f);
}

// A mesh skinned to the whole skeleton, with no parts yet.
Mesh onSkeleton() {
  Mesh m;
  for (const Bone& b : kBones)
    m.bones.emplace_back(b.path);
  return m;
}

Mesh body() {
  Mesh m = onSkeleton();
  torso(m);
  leg(m, kLeftUpLeg, kLeftLeg, kLeftFoot);
  leg(m, kRightUpLeg, kRightLeg, kRightFoot);
  return m;
}

Mesh bodyArms() {
  Mesh m = onSkeleton();
  arm(m, kLeftArm, kLeftForeArm, kLeftHand);
  arm(m, kRightArm, kRightForeArm, kRightHand);
  return m;
}

// The head and neck, skinned to the Head bone alone (1.78 m up, 0.06 above the neck's bone):
// the neck below it, the skull above, facing +z, hair over the top and back. A mesh of its
// own, so the camera inside it can leave it out.
Mesh head() {
  Mesh m;
  m.bones = {"Hips/Spine/Spine1/Chest/Neck/Head"};
  const V3 at = joint(kChest) + V3{0, 0.28f, 0};
  const V3 forward{0, 0, 1};
  placeLoft(m, {{-0.10f, 0.050f, 0.050f, shade(kSkin, 0.85f)}, {0.03f, 0.048f, 0.048f, kSkin}},
            along(at, at + V3{0, 1, 0}, forward), 0.2f);
  placeLoft(m,
            {{0.00f, 0.075f, 0.085f, kSkin},
             {0.07f, 0.092f, 0.104f, kSkin},
             {0.15f, 0.098f, 0.110f, kSkin},
             {0.20f, 0.097f, 0.108f, kHair},
             {0.25f, 0.080f, 0.092f, kHair}},
            along(at + V3{0, -0.02f, 0.01f}, at + V3{0, 1, 0.01f}, forward), 0.6f);
  for (size_t i = 0; i < m.positions.size(); ++i)
    addWeights(m, {0, 0, 0, 0}, {1, 0, 0, 0});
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
    {"sleeve", sleeve}, {"forearm", forearm},    {"fist_left", fistLeft}, {"fist_right", fistRight},
    {"body", body},     {"body_arms", bodyArms}, {"head", head}};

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
  out += "]";
  if (!m.bones.empty()) {
    out += ",\n \"bones\": [";
    for (size_t i = 0; i < m.bones.size(); ++i)
      out += (i == 0 ? "\"" : ", \"") + m.bones[i] + "\"";
    out += "],\n \"boneIndices\": [";
    for (size_t i = 0; i < m.boneIndices.size(); ++i)
      out += (i == 0 ? "" : ",") + std::to_string(m.boneIndices[i]);
    out += "],\n \"boneWeights\": [";
    char buffer[32];
    for (size_t i = 0; i < m.boneWeights.size(); ++i) {
      std::snprintf(buffer, sizeof buffer, "%s%.3f", i == 0 ? "" : ",", m.boneWeights[i]);
      out += buffer;
    }
    out += "]";
  }
  out += "}\n";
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
