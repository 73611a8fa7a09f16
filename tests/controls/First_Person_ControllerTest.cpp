// The joystick input monitor's log lines, at frame steps of 0.1 s.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/First_Person_Controller.h"
#include "engine/ui/UiFixture.h"

namespace {

using engine::Vec2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The monitor logs one info line a frame with its smoothed input. At a smoothing of 5 per second
// and steps of 0.1 s each axis moves by at most 0.5 a frame, which is where the expected lines
// come from.
class InputMonitorTest : public test::UiFixture {
 protected:
  InputMonitorTest() : UiFixture(0.1) {}

  engine::Joystick* stick = nullptr;
  First_Person_Controller* monitor = nullptr;
  Vec2 center{0, 0};
  static constexpr float kRim = 100.0f;  // pixels: half the 200-unit base at scale 1

  void SetUp() override {
    load([&](engine::Scene& s) {
      auto& base = widget(s, "Joystick", {200, 200}, {200, 200});
      stick = &base.gameObject().addComponent<engine::Joystick>();
      monitor = &s.createObject("Monitor").addComponent<First_Person_Controller>();
      monitor->joystick = stick;
      center = centerOf(base);
    });
  }

  // The info lines of the next `n` frames.
  std::vector<std::string> linesOver(int n) {
    // Drops the lines of loading and of earlier calls, so the result holds one entry for each of
    // these frames and ElementsAre can check their number as well.
    logged->clear();
    frames(n);
    std::vector<std::string> out;
    for (const auto& l : logged->lines())
      if (l.level == engine::LogLevel::Info) out.push_back(l.text);
    return out;
  }
};

TEST_F(InputMonitorTest, SmoothsTowardsTheStickAtFivePerSecond) {
  EXPECT_EQ(monitor->inputSmoothing, 5.0f);
  input().touchBegan(0, center + Vec2(0, kRim));  // fully up
  EXPECT_THAT(linesOver(3), ElementsAre("(0.00, 0.50)", "(0.00, 1.00)", "(0.00, 1.00)"));
  // The way back is smoothed too: from 1.00 to 0.50 to 0.00, where it stays without going below
  // zero.
  input().touchEnded(0);
  EXPECT_THAT(linesOver(3), ElementsAre("(0.00, 0.50)", "(0.00, 0.00)", "(0.00, 0.00)"));

  input().touchBegan(1, center + Vec2(-kRim * 0.3f, -kRim * 0.2f));
  EXPECT_THAT(linesOver(2), ElementsAre("(-0.30, -0.20)", "(-0.30, -0.20)"))
      << "within one step of the stick: there at once";
  // Both axes now aim at -1 from where they stand: -0.30 - 0.5 = -0.80 and -0.20 - 0.5 = -0.70.
  // The next step would pass -1 and stops there. Each axis has its own 0.5; a shared step along
  // the diagonal would give smaller moves.
  stick->snapHorizontal = stick->snapVertical = true;
  EXPECT_THAT(linesOver(2), ElementsAre("(-0.80, -0.70)", "(-1.00, -1.00)"))
      << "the snapped values, as the stick reports them";
  EXPECT_THAT(logged->errors(), IsEmpty());
}

TEST_F(InputMonitorTest, NotControllableLogsZeroWhateverTheStickDoes) {
  monitor->isControllable = false;
  // The touch is at the corner of the base, beyond the rim, so the stick shortens it to length 1:
  // about 0.707 on each axis, hence the 0.7 below.
  input().touchBegan(0, center + Vec2(kRim, kRim));
  EXPECT_THAT(linesOver(3), ElementsAre("(0.00, 0.00)", "(0.00, 0.00)", "(0.00, 0.00)"));
  EXPECT_EQ(stick->horizontal(), stick->vertical()) << "the stick itself is pushed";
  EXPECT_GT(stick->horizontal(), 0.7f);

  monitor->isControllable = true;
  // One step of 0.5 towards 0.707. Had the smoothing followed the stick unseen during the three
  // frames above, this line would already show 0.71.
  EXPECT_THAT(linesOver(1), ElementsAre("(0.50, 0.50)")) << "and rises from zero when allowed";
}

}  // namespace
