// The debug overlay: over a headless run's picture it shows its panel and the player's probes
// where they are, and the game's trace is the same with it as without; the projection of its
// world lines, cut at the near plane.

#include "app/DebugOverlay.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/runtime/HeadlessRun.h"
#include "support/Runs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Rgba;
using engine::Vec2;

// A decoded PNG, four bytes a pixel with the top row first. The vector stays empty when the file
// could not be read.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  Rgba at(int x, int y) const {
    // Nothing checks the range here, so callers keep x and y inside the picture. At a width of
    // 1280, pixel (10, 2) starts at byte (2 * 1280 + 10) * 4 = 10280.
    const unsigned char* p =
        &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
};

Picture readPng(const fs::path& file) {
  Picture p;
  int channels = 0;
  // The final 4 asks stb for RGBA whatever the file holds, which is what the stride in at() relies
  // on.
  stbi_uc* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 4);
  if (!data) return p;
  p.rgba.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  stbi_image_free(data);
  return p;
}

// The tolerance applies to red, green and blue separately, and alpha is ignored. A tolerance of
// 0.02 is about 5 steps of 255.
bool near(Rgba a, Rgba b, float tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// The player rig looking down at its feet, where the probes are.
fs::path lookingDown(const fs::path& dir) {
  std::string text = test::slurp(fs::path(UMBRAL_SOURCE_DIR) / "assets/scenes/player-rig.json");
  const std::string limits = R"("minimumY": -60, "maximumY": 60})";
  // The limits are matched as exact text, so a change of spacing or order in the scene file counts
  // as not found. The empty path returned then is what the test asserts on before it runs
  // anything.
  const size_t at = text.find(limits);
  if (at == std::string::npos) return {};
  text.replace(at, limits.size(), R"("minimumY": -60, "maximumY": 60, "rotationY": -55})");
  const fs::path file = dir / "looking-down.json";
  std::ofstream(file) << text;
  return file;
}

struct DebugRun {
  test::Outcome outcome;
  Picture picture;
  // What the overlay showed in the pictured frame.
  Vec2 panelPosition{0, 0};
  Vec2 panelSize{0, 0};
  std::vector<app::ScreenLine> lines;
};

// Both runs use the same scene, input and watches, so a difference between their traces points to
// the overlay. The picture is taken at 1 s of 2, which leaves a second of trace after the overlay
// has been drawn.
DebugRun run(const fs::path& scene, const fs::path& picture, bool debug) {
  engine::RunOptions options;
  options.scene = scene;
  options.assetRoot = fs::path(UMBRAL_SOURCE_DIR) / "assets";
  options.input = fs::path(UMBRAL_SOURCE_DIR) / "assets/scenes/player-rig-input.json";
  options.seconds = 2.0;
  options.screenshots = {{1.0, picture}};
  options.watches = {"Player.position", "Player:PlayerController.characterState",
                     "Player:PlayerController.velMagnitude", "Player:PlayerController.IsGrounded"};
  DebugRun out;
  app::DebugOverlay* overlay = nullptr;
  if (debug) {
    // The returned shared pointer hands the overlay to the run, and the raw pointer kept here just
    // observes it. The cast from void needs the object behind the pointer to be exactly a
    // DebugOverlay.
    options.addOn = [&overlay](engine::Engine& engine, engine::Subsystems& systems) {
      std::shared_ptr<void> made = app::addDebugOverlay(engine, systems);
      overlay = static_cast<app::DebugOverlay*>(made.get());
      return made;
    };
    // Only the pictured frame is drawn, so the last frame built is the picture's.
    options.afterFrame = [&](engine::Engine&) {
      // Takes the first frame that has lines and ignores later ones. The values are copied out
      // because the overlay need not outlive the run.
      if (!overlay || overlay->screenLines().empty() || !out.lines.empty()) return;
      out.panelPosition = overlay->panelPosition();
      out.panelSize = overlay->panelSize();
      out.lines = overlay->screenLines();
    };
  }
  out.outcome = test::runInProcess(options);
  out.picture = readPng(picture);
  return out;
}

TEST(DebugOverlay, ShowsThePanelAndTheProbesOnAScreenshotAndLeavesTheGameAsItWas) {
  const fs::path dir = test::tempDir("debug-overlay-test");
  const fs::path scene = lookingDown(dir);
  ASSERT_FALSE(scene.empty()) << "the rig's look limits moved; update the test's scene";
  const DebugRun plain = run(scene, dir / "plain.png", false);
  // Tested before the status, so that a machine without headless GL skips the test instead of
  // failing it.
  if (plain.outcome.errors.find("No headless GL") != std::string::npos)
    GTEST_SKIP() << plain.outcome.errors;
  ASSERT_EQ(plain.outcome.status, 0) << plain.outcome.errors;
  const DebugRun debug = run(scene, dir / "debug.png", true);
  ASSERT_EQ(debug.outcome.status, 0) << debug.outcome.errors;

  EXPECT_EQ(debug.outcome.trace, plain.outcome.trace) << "the overlay changed the game";

  const Picture& a = plain.picture;
  const Picture& b = debug.picture;
  ASSERT_EQ(a.width, 1280);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);

  // The panel: most of its pixels are not what the game drew there.
  ASSERT_GT(debug.panelSize.x, 100);
  ASSERT_GT(debug.panelSize.y, 100);
  const int x0 = static_cast<int>(debug.panelPosition.x),
            y0 = static_cast<int>(debug.panelPosition.y);
  const int x1 = std::min(a.width, static_cast<int>(debug.panelPosition.x + debug.panelSize.x));
  const int y1 = std::min(a.height, static_cast<int>(debug.panelPosition.y + debug.panelSize.y));
  int inside = 0, changed = 0;
  // The 2 pixel inset keeps the panel's edges out of the count. More than half of the rest must
  // differ by over 0.02 in some channel.
  for (int y = y0 + 2; y < y1 - 2; ++y)
    for (int x = x0 + 2; x < x1 - 2; ++x, ++inside)
      changed += !near(a.at(x, y), b.at(x, y), 0.02f);
  EXPECT_GT(changed, inside / 2) << changed << " of " << inside << " pixels of the panel changed";
  auto inPanel = [&](Vec2 p) {
    return p.x >= debug.panelPosition.x - 4 &&
           p.x <= debug.panelPosition.x + debug.panelSize.x + 4 &&
           p.y >= debug.panelPosition.y - 4 && p.y <= debug.panelPosition.y + debug.panelSize.y + 4;
  };

  // The probe lines: at the middle of each one on the picture, its colour, where the game's
  // picture is another. The capsule, the ground probe and the headroom cast are under the eye.
  int shown = 0, matched = 0;
  std::vector<Rgba> colors;
  for (const app::ScreenLine& line : debug.lines) {
    const Vec2 mid = (line.from + line.to) * 0.5f;
    const int x = static_cast<int>(std::lround(mid.x)), y = static_cast<int>(std::lround(mid.y));
    // Midpoints on the outermost pixels are left out too, because the search below reads one pixel
    // to each side. Lines under the panel, with a margin of 4 pixels, are hidden by it and prove
    // nothing.
    if (x < 1 || y < 1 || x >= a.width - 1 || y >= a.height - 1 || inPanel(mid)) continue;
    ++shown;
    bool found = false;
    // Searches the 3 by 3 pixels around the midpoint, since rounding can put a thin line one pixel
    // off. The plain picture must not have the colour at the same pixel, or scenery of a similar
    // colour would count as a line.
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx)
        found = near(b.at(x + dx, y + dy), line.color, 0.15f) &&
                !near(a.at(x + dx, y + dy), line.color, 0.15f);
    matched += found;
    // Collects the distinct colours of the lines that were found, for the check on the three
    // probes below.
    if (found && std::find_if(colors.begin(), colors.end(),
                              [&](Rgba c) { return near(c, line.color, 0.01f); }) == colors.end())
      colors.push_back(line.color);
  }
  EXPECT_GT(shown, 20);
  // The threshold is whole-number division: with 41 lines shown it is 123 / 4 = 30, so 31 must
  // match.
  EXPECT_GT(matched, shown * 3 / 4) << matched << " of " << shown << " lines found";
  for (const Rgba probe : {app::kCapsuleColor, app::kGroundProbeColor, app::kHeadroomColor})
    EXPECT_TRUE(
        std::any_of(colors.begin(), colors.end(), [&](Rgba c) { return near(c, probe, 0.01f); }))
        << "no line of the colour (" << probe.r << ", " << probe.g << ", " << probe.b << ")";
}

TEST(DebugOverlay, ProjectsLinesAndCutsThemAtTheNearPlane) {
  // A camera at the origin looking along -z (OpenGL's eye space), 90 degrees high, square.
  const engine::Mat4 vp = glm::perspectiveRH_NO(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
  constexpr float kSize = 200;
  struct Case {
    const char* what;
    engine::Vec3 from, to;
    bool drawn;
    Vec2 screenFrom, screenTo;
  };
  // The last case runs from in front of the eye to behind it, so it is cut at depth 0.1. There y =
  // -1 is 10 times the depth, which gives 100 + 10 * 100 = 1100, far below the picture.
  const Case cases[] = {
      {"ahead, centre to the right edge", {0, 0, -1}, {1, 0, -1}, true, {100, 100}, {200, 100}},
      {"ahead, up is up the picture", {0, 0, -2}, {0, 2, -2}, true, {100, 100}, {100, 0}},
      {"behind the eye", {0, 0, 1}, {1, 1, 2}, false, {}, {}},
      {"through the eye's plane: cut at the near plane",
       {0, -1, -1},
       {0, -1, 1},
       true,
       {100, 200},
       {100, 1100}},
  };
  for (const Case& c : cases) {
    app::ScreenLine out;
    const bool drawn =
        app::DebugOverlay::project({c.from, c.to, app::kCapsuleColor}, vp, kSize, kSize, out);
    EXPECT_EQ(drawn, c.drawn) << c.what;
    // A dropped line has no end points to compare, and a wrong answer has already been reported
    // above.
    if (!drawn || !c.drawn) continue;
    EXPECT_NEAR(out.from.x, c.screenFrom.x, 0.5f) << c.what;
    EXPECT_NEAR(out.from.y, c.screenFrom.y, 0.5f) << c.what;
    // The far end gets a wider tolerance because a cut end is very sensitive to depth: at 0.1002
    // instead of 0.1 the last case moves from 1100 to about 1098.
    EXPECT_NEAR(out.to.x, c.screenTo.x, 2.0f) << c.what;
    EXPECT_NEAR(out.to.y, c.screenTo.y, 2.0f) << c.what;
  }
}

}  // namespace
