/*
 * Steps a ClipPlayer through engine frames and reads the outcome from the transform it animates.
 * The fixture loads a one-object scene and keeps pointers to the player and its holder; tests
 * start clips by name, advance time with frames(n) at 1/64 s per frame, and compare x. The clips'
 * x curves are simple enough that x alone tells the blend weight or the clip time, so expected
 * values are plain fractions of 64 or 16.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace {

using engine::ClipPlayer;
using engine::Vec3;
using engine::WrapMode;

engine::AnimationClipPtr clip(const char* text) {
  return engine::loadAnimationClip(std::string_view(text), "test");
}

// The holder of a camera bob: clips on its own transform (path "").
class ClipPlayerScene : public test::EngineFixture {
 protected:
  // Built on the base fixture's engine, so it is constructed after that engine and destroyed
  // before it.
  engine::AnimationSystem animation{engine};
  ClipPlayer* player = nullptr;
  engine::Transform* holder = nullptr;

  // Left holds x = -1 and turns a quarter about y; Right holds x = +1 and does not turn;
  // Sweep moves x from 0 to 1 over its 1 s.
  const engine::AnimationClipPtr left = clip(R"({"name": "Left", "loop": true, "length": 1,
      "curves": [{"path": "", "property": "position", "keys": [[0, -1, 0, 0]]},
                 {"path": "", "property": "rotation", "keys": [[0, 0, 90, 0]]}]})");
  // Has no rotation curve, so a fade from Left to Right also covers a property that only one of
  // the two clips drives.
  const engine::AnimationClipPtr right = clip(R"({"name": "Right", "loop": true, "length": 0.5,
      "curves": [{"path": "", "property": "position", "keys": [[0, 1, 0, 0]]}]})");
  const engine::AnimationClipPtr sweep = clip(R"({"name": "Sweep", "loop": true, "length": 1,
      "curves": [{"path": "", "property": "position", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}]})");

  void SetUp() override {
    load([&](engine::Scene& s) {
      auto& o = s.createObject("Holder");
      holder = &o.transform();
      player = &o.addComponent<ClipPlayer>();
      player->clips = {left, right, sweep};
    });
  }
  float x() const { return holder->localPosition().x; }
};

// With weight w on Right, x is -1 * (1 - w) + 1 * w. At k = 4, w is 0.25 and x is -0.5.
TEST_F(ClipPlayerScene, CrossFadeBlendsOverTheFadeTimeAndEndsAtTheTarget) {
  player->play("Left");
  frames(4);
  ASSERT_FLOAT_EQ(x(), -1.0f);
  // 0.25 s is 16 frames; asked again in every frame, as the head bob does.
  for (int k = 1; k <= 16; ++k) {
    player->crossFade("Right", 0.25f);
    frames(1);
    EXPECT_FLOAT_EQ(player->weight("Right"), k / 16.0f) << k;
    EXPECT_FLOAT_EQ(x(), -1.0f + 2.0f * k / 16.0f) << k;
  }
  // A restart on each call would leave the time at 1/64. The 0.25 s is also below Right's length
  // of 0.5 s, so no wrap hides a wrong value.
  EXPECT_FLOAT_EQ(player->time("Right"), 16.0f / 64.0f) << "asking again did not restart it";
  EXPECT_FALSE(player->isPlaying("Left"));
  EXPECT_TRUE(player->isPlaying("Right"));
  // The turn only Left made is gone exactly, not left at its last step of the fade.
  EXPECT_FLOAT_EQ(std::abs(holder->localRotation().w), 1.0f);
}

TEST_F(ClipPlayerScene, FadingInFromSilenceRisesFromTheRestPose) {
  holder->setLocalPosition({0, 0, 0});
  player->defaultFadeLength = 0.25f;
  player->crossFade("Left");  // the player's default fade time
  frames(8);
  EXPECT_FLOAT_EQ(x(), -0.5f);
  frames(8);
  EXPECT_FLOAT_EQ(x(), -1.0f);
}

// Sweep's x equals its clip time, so 16 frames give 0.25 * speed. At speed 4 the clip time reaches
// the full length of 1 s, and looping brings x back to 0 instead of holding 1.
TEST_F(ClipPlayerScene, PerClipSpeedChangesTheClipsPeriod) {
  player->setWrapMode(WrapMode::Loop);
  struct Case {
    float speed;
    float xAfterQuarterSecond;
  };
  for (Case c : {Case{0.5f, 0.125f}, Case{1.0f, 0.25f}, Case{2.0f, 0.5f}, Case{4.0f, 0.0f}}) {
    // The expected values count from clip time 0, so each round ends the previous playback first.
    player->stop();
    player->setSpeed("Sweep", c.speed);
    player->play("Sweep");
    frames(16);
    EXPECT_FLOAT_EQ(x(), c.xAfterQuarterSecond) << "speed " << c.speed;
  }
  EXPECT_FLOAT_EQ(player->speed("Sweep"), 4.0f);
  EXPECT_FLOAT_EQ(player->speed("Right"), 1.0f) << "speed is per clip";
}

TEST_F(ClipPlayerScene, WrapModeOnceStopsAtTheEndPose) {
  // The clip itself is marked as looping; the player's wrap mode has to win over that.
  player->setWrapMode(WrapMode::Once);
  player->play("Sweep");
  frames(63);
  EXPECT_TRUE(player->isPlaying("Sweep"));
  frames(1);
  EXPECT_FALSE(player->isPlaying("Sweep"));
  EXPECT_FLOAT_EQ(x(), 1.0f);
  frames(10);
  EXPECT_FLOAT_EQ(x(), 1.0f);
}

TEST_F(ClipPlayerScene, StoppedOrDisabledThePlayerLeavesTheTransformToOthers) {
  player->play("Sweep");
  frames(8);
  player->stop();
  EXPECT_FALSE(player->isPlaying());
  holder->setLocalPosition({5, 0, 0});  // a camera shake takes over the holder
  frames(8);
  EXPECT_FLOAT_EQ(x(), 5.0f);

  player->play("Sweep");
  // Disabled before a single frame has run, so the clip time is still 0. Had it run on through the
  // 8 disabled frames, the last check would see 9/64.
  player->setEnabled(false);
  holder->setLocalPosition({6, 0, 0});
  frames(8);
  EXPECT_FLOAT_EQ(x(), 6.0f);
  player->setEnabled(true);
  frames(1);
  EXPECT_FLOAT_EQ(x(), 1.0f / 64.0f) << "time did not run while disabled";
}

TEST_F(ClipPlayerScene, UnknownClipNamesAreOneErrorLineEach) {
  for (int i = 0; i < 3; ++i) {
    player->crossFade("CameraRun");
    player->setSpeed("CameraRun", 2.0f);
  }
  // Six calls through two methods leave one line, from the first call: a name already reported by
  // crossFade is not reported again by setSpeed.
  EXPECT_EQ(logged->errors(),
            (std::vector<std::string>{
                "ArgumentError: ClipPlayer on 'Holder' has no clip 'CameraRun' (crossFade)"}));
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerScene, TheDefaultClipPlaysOnCreation) {
  load([&](engine::Scene& s) {
    auto& o = s.createObject("Arms");
    holder = &o.transform();
    player = &o.addComponent<ClipPlayer>();
    // Assigned after addComponent, yet the clip is playing before any frame runs, so the start
    // comes after the setup callback has filled in the fields.
    player->clip = right;
  });
  EXPECT_TRUE(player->isPlaying("Right"));
  frames(1);
  EXPECT_FLOAT_EQ(x(), 1.0f);
}

}  // namespace
