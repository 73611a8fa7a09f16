// umbral_bobclips: makes the head-bob clips of the player rig, so that they are built from a
// few numbers instead of being keyed by hand.
//
//   umbral_bobclips OUTPUT_DIR NAME...
//
// writes OUTPUT_DIR/NAME.clip.json for each NAME among the seven clips below and fails on a
// name it does not know. Each is a loop of smooth waves on
// the local position and rotation of the object that plays it (a holder whose rest pose is the
// origin), sampled into keys. A cycle is two steps: the view dips at each footfall and sways
// once from side to side. The output depends on nothing but this file, and each file is
// written beside its final name and renamed over it, so two builds at once never leave half a
// file.
//
// Sections: the shape of a bob; the table of clips; writing; main.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/GeneratorMain.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kKeysPerCycle = 32;  // linear keys this close look smooth at any play speed

// ---------------------------------------------------------------------------------------------
// The shape of a bob
// ---------------------------------------------------------------------------------------------

// Amplitudes in metres and degrees; a cycle of `length` seconds holds two steps.
struct Bob {
  const char* name;
  double length;  // s
  double dip;     // m the holder sinks at each footfall (twice a cycle)
  double sway;    // m from side to side (once a cycle)
  double roll;    // degrees about the view axis, with the sway
  double nod;     // degrees of pitch, down at each footfall
  double lag;     // share of a cycle the waves lag behind the footfall (the arms trail)
};

// Position and Euler rotation (x pitch, y yaw, z roll) at `t` seconds into the cycle.
struct Pose {
  double x, y, z, pitch, yaw, roll;
};

Pose poseAt(const Bob& b, double t) {
  const double phase = 2 * kPi * (t / b.length - b.lag);
  // The dip starts from rest and returns to it at every step: (1 - cos) / 2 twice a cycle.
  const double step = (1 - std::cos(2 * phase)) / 2;
  return {b.sway * std::sin(phase), -b.dip * step, 0, b.nod * step, 0, b.roll * std::sin(phase)};
}

// ---------------------------------------------------------------------------------------------
// The table of clips
// ---------------------------------------------------------------------------------------------

// Walking at 3 m/s takes two steps a second; running at 7 m/s nearly three. Breathing is a slow
// rise and fall of the arms; the camera's idle drifts a little so the view is not frozen; the
// arms' idle is held still (for a steady aim).
const Bob kBobs[] = {
    {"CameraIdle", 4.0, 0.004, 0.002, 0.15, 0.2, 0}, {"CameraWalk", 1.0, 0.03, 0.015, 0.6, 0.4, 0},
    {"CameraRun", 0.7, 0.05, 0.025, 1.2, 0.9, 0},    {"ArmsIdle", 4.0, 0, 0, 0, 0, 0},
    {"ArmsBreath", 3.5, 0.006, 0, 0, 0.5, 0},        {"ArmsWalk", 1.0, 0.015, 0.01, 0.8, 1.0, 0.08},
    {"ArmsRun", 0.7, 0.03, 0.02, 2.0, 2.5, 0.1},
};

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

// Six decimals, and no "-0" that would differ between runs only by a sign.
std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", std::abs(v) < 5e-7 ? 0.0 : v);
  return buffer;
}

std::string curve(const Bob& b, bool rotation) {
  std::string out = std::string("    {\"path\": \"\", \"property\": \"") +
                    (rotation ? "rotation" : "position") + "\", \"keys\": [\n";
  for (int i = 0; i <= kKeysPerCycle; ++i) {
    const double t = b.length * i / kKeysPerCycle;
    const Pose p = poseAt(b, t);
    const double v[3] = {rotation ? p.pitch : p.x, rotation ? p.yaw : p.y, rotation ? p.roll : p.z};
    out += "      [" + number(t) + ", " + number(v[0]) + ", " + number(v[1]) + ", " + number(v[2]) +
           "]" + (i < kKeysPerCycle ? ",\n" : "\n");
  }
  return out + "    ]}";
}

std::string clipJson(const Bob& b) {
  return "{\n  \"name\": \"" + std::string(b.name) + "\",\n  \"length\": " + number(b.length) +
         ",\n  \"loop\": true,\n  \"curves\": [\n" + curve(b, false) + ",\n" + curve(b, true) +
         "\n  ]\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
  return generatorMain(
      argc, argv, "umbral_bobclips", "clip", kBobs,
      [](const std::filesystem::path& out, const std::string& name, const Bob& bob) {
        const std::filesystem::path path = out / (name + ".clip.json");
        if (writeAtomically(path, clipJson(bob))) return 0;
        std::fprintf(stderr, "umbral_bobclips: cannot write %s\n", path.c_str());
        return 1;
      });
}
