// The demo's platform paths: where a path puts its object at each moment of its cycle, and a
// path that cannot move says so once and stays put.

#include <gtest/gtest.h>

#include "app/PlatformPath.h"
#include "support/EngineFixture.h"

namespace {

using app::PlatformPath;
using engine::Vec3;

class PlatformPathTest : public test::EngineFixture {
 protected:
  PlatformPath& path(std::vector<Vec3> waypoints, PlatformPath::Mode mode, float pause = 0) {
    emptyScene();
    auto& p = engine.scene()->createObject("Platform").addComponent<PlatformPath>();
    p.waypoints = std::move(waypoints);
    p.mode = mode;
    p.speed = 2;
    p.pause = pause;
    return p;
  }
};

TEST_F(PlatformPathTest, GoesAlongItsWaypointsAtItsSpeed) {
  struct Case {
    PlatformPath::Mode mode;
    double seconds;
    Vec3 expected;
  };
  using M = PlatformPath::Mode;
  // A 4 m leg up and a 2 m leg along: 3 s at 2 m/s; back and forth pauses 1 s at each end.
  const std::vector<Vec3> waypoints{{0, 0, 0}, {0, 4, 0}, {2, 4, 0}};
  for (Case k : {Case{M::BackAndForth, 0.5, {0, 0, 0}}, Case{M::BackAndForth, 2.0, {0, 2, 0}},
                 Case{M::BackAndForth, 3.5, {1, 4, 0}}, Case{M::BackAndForth, 4.5, {2, 4, 0}},
                 Case{M::BackAndForth, 5.5, {1, 4, 0}}, Case{M::BackAndForth, 7.5, {0, 1, 0}},
                 Case{M::BackAndForth, 8.5, {0, 0, 0}}, Case{M::Restart, 2.5, {1, 4, 0}},
                 Case{M::Restart, 3.5, {0, 1, 0}}, Case{M::Loop, 3.5, {2 - 0.4472f, 3.1056f, 0}},
                 Case{M::Loop, 3.0 + 0.25 * std::sqrt(20.0), {1, 2, 0}}}) {
    PlatformPath& p = path(waypoints, k.mode, 1);
    const Vec3 at = p.positionAt(k.seconds);
    EXPECT_NEAR(glm::length(at - k.expected), 0, 1e-3f)
        << static_cast<int>(k.mode) << " at " << k.seconds << " s: " << at.x << ", " << at.y;
  }
  // In the scene it follows its path from its first frame, at the frame's time.
  PlatformPath& p = path(waypoints, M::Restart);
  frames(65);  // 1 s after the first
  EXPECT_NEAR(p.transform().localPosition().y, 2, 1e-3f);
}

TEST_F(PlatformPathTest, APathThatCannotMoveSaysSoOnceAndStaysPut) {
  PlatformPath& p = path({{1, 2, 3}}, PlatformPath::Mode::Loop);
  p.transform().setLocalPosition({5, 5, 5});
  frames(10);
  EXPECT_EQ(p.transform().localPosition(), Vec3(5, 5, 5));
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("'Platform' stays put"), std::string::npos)
      << logged->errors()[0];
}

}  // namespace
