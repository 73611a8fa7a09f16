// The kickback holders: their return to rest after every frame's updates, their own kick, and
// the player's landing kick turning both holders, which their stabilisers then bring back.

#include <gtest/gtest.h>

#include <cmath>

#include "camera/StabilizeKickback.h"
#include "engine/core/Scene.h"
#include "support/PlayerFixture.h"

namespace {

using engine::Quat;
using engine::Vec3;
using Umbral::Player::StabilizeKickback;

constexpr float kDt = 1.0f / 64;

float angle(const engine::Transform& t) {
  return engine::angleBetween(t.localRotation(), engine::kIdentity);
}
float pitch(const engine::Transform& t) {
  const float x = engine::eulerFromQuat(t.localRotation()).x;
  return x > 180 ? x - 360 : x;
}

class Kickback : public test::Player {
 protected:
  StabilizeKickback& holder(float returnSpeed) {
    auto& k = scene().createObject("Holder").addComponent<StabilizeKickback>();
    k.returnSpeed = returnSpeed;
    return k;
  }
  size_t routines() { return scene().routines().count(); }
};

TEST_F(Kickback, ATurnedHolderEasesBackToRestByAShareEachFrame) {
  struct Case {
    float returnSpeed;
    float shrink;  // the share of the angle left after each frame
  };
  for (Case c : {Case{2, 1 - 2 * kDt}, Case{8, 1 - 8 * kDt}, Case{64, 0}, Case{100, 0}}) {
    reset();
    StabilizeKickback& k = holder(c.returnSpeed);
    k.transform().setLocalRotation(engine::quatFromEuler({30, 10, 0}));
    float before = angle(k.transform());
    for (int i = 0; i < 5; ++i) {
      frames(1);
      const float now = angle(k.transform());
      EXPECT_NEAR(now, before * c.shrink, 1e-3f) << "return speed " << c.returnSpeed;
      before = now;
    }
  }
}

TEST_F(Kickback, ItsOwnKickTurnsAwayByTheNegatedOffsetAndEndsAtTheNextResume) {
  StabilizeKickback& k = holder(0);  // no return: the kick alone
  frames(1);                         // a frame time for the step inside the call
  k.ApplyKickback({10, 0, 0}, 0.1f, 0);
  EXPECT_EQ(k.returnSpeed, 0);
  // t grows by 1/64 / 0.1 a step: the seventh step (the first ran inside the call) reaches 1.
  for (int frame = 1; frame <= 6; ++frame) {
    EXPECT_LT(std::abs(pitch(k.transform())), 10 - 1e-3f) << "frame " << frame;
    frames(1);
  }
  EXPECT_NEAR(pitch(k.transform()), -10, 1e-3f) << "the end rotation, exactly";
  EXPECT_EQ(routines(), 1u) << "it ends at the next resume";
  frames(1);
  EXPECT_EQ(routines(), 0u);
  // The call stores the return speed for the return to rest.
  k.ApplyKickback({0, 0, 0}, 0.1f, 64);
  frames(1);
  EXPECT_NEAR(angle(k.transform()), 0, 1e-3f);
}

TEST_F(Kickback, AKickWhileAnotherIsStillGoingStartsFromThePartlyKickedPose) {
  StabilizeKickback& k = holder(0);
  k.ApplyKickback({10, 0, 0}, 0.25f, 0);
  frames(4);
  const float partly = pitch(k.transform());
  ASSERT_LT(partly, -1);
  ASSERT_GT(partly, -9);
  k.ApplyKickback({10, 0, 0}, 0.25f, 0);
  frames(40);
  EXPECT_NEAR(pitch(k.transform()), partly - 10, 1e-2f)
      << "the later kick, resumed last, ends 10 degrees past where it began";
}

TEST_F(Kickback, AKickOfNoTimeReachesItsEndAtOnce) {
  StabilizeKickback& k = holder(0);
  k.ApplyKickback({5, 0, 0}, 0, 0);
  EXPECT_NEAR(pitch(k.transform()), -5, 1e-3f);
  k.ApplyKickback({5, 0, 0}, -1, 0);
  EXPECT_NEAR(pitch(k.transform()), -10, 1e-3f);
  frames(2);
  EXPECT_TRUE(std::isfinite(k.transform().localRotation().w));
  EXPECT_EQ(routines(), 0u);
}

TEST_F(Kickback, ThePlayersKickTurnsBothHoldersToTheBasesEndInAboutItsTime) {
  spawn({0, 0.02f, 0});
  rig<test::StillHolder>();
  settle();
  // The weapon holder starts elsewhere: both still end at the base holder's end rotation.
  weaponHolder->setLocalRotation(engine::quatFromEuler({0, 0, 20}));
  const Quat end = baseHolder->localRotation() * engine::quatFromEuler({12, 1.5f, 0});
  player->startRoutine(player->ApplyKickback({12, 1.5f, 0}, 0.1f));
  int frames_ = 1;  // the first step ran inside the start
  while (engine::angleBetween(baseHolder->localRotation(), end) > 1e-3f && frames_ < 20) {
    frames(1);
    ++frames_;
  }
  EXPECT_EQ(frames_, 7) << "0.1 s at 1/64 s a step";
  EXPECT_LT(engine::angleBetween(weaponHolder->localRotation(), end), 1e-3f);
  EXPECT_EQ(routines(), 1u);
  frames(1);
  EXPECT_EQ(routines(), 0u) << "ended at the next resume";
}

TEST_F(Kickback, AfterALandingKickTheStabilisersBringBothHoldersBackToRest) {
  box("Ledge", {0, 2.5f, -1.25f}, {6, 5, 3.5f});  // top at 5 m, edge at z = 0.5
  spawn({0, 5.02f, 0});
  rig<StabilizeKickback>();
  settle();
  engine.input().keyDown(engine::Key::W);
  float most = 0;
  for (int i = 0; i < 200; ++i) {
    frames(1);
    most = std::max(most, angle(*baseHolder));
  }
  // The kick rises towards 7 degrees while the return pulls back at 2 per second.
  EXPECT_GT(most, 4);
  EXPECT_LT(most, 7.5f);
  frames(256);
  EXPECT_LT(angle(*baseHolder), 0.01f);
  EXPECT_LT(angle(*weaponHolder), 0.01f);
}

}  // namespace
