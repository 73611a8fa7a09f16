// Camera shake: the fades and states of one shake, the presets, and a shaker on a holder that
// sums its shakes, names itself for scripts and hands the head bob over while it shakes.
// Fixed step of 1/64 s.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/CameraShakePresets.h"
#include "camera/CameraShaker.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/Random.h"
#include "player/PlayerController.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::Vec3;
using Umbral::Player::CameraShakeInstance;
using Umbral::Player::CameraShakePresets;
using Umbral::Player::CameraShaker;
using State = Umbral::Player::CameraShakeState;

class Shake : public test::RuntimeFixture {
 protected:
  CameraShaker* shaker = nullptr;
  engine::Transform* holder = nullptr;

  // A holder with a shaker and (unless `bob` is false) a bob clip player, and the player whose
  // head bob the shaker stands in for.
  void build(const char* shakerFields = "{}", bool bob = true) {
    const std::string clips = bob ? R"(,
        {"type": "ClipPlayer", "fields": {
           "clips": ["animation/bob/CameraWalk.clip.json"],
           "clip": "animation/bob/CameraWalk.clip.json"}})"
                                  : "";
    loadText(std::string(R"({"objects": [
      {"name": "Systems", "components": [{"type": "ScriptManager"}]},
      {"name": "Player", "components": [{"type": "CharacterControl"},
                                        {"type": "PlayerController"}]},
      {"name": "Holder", "components": [
        {"type": "CameraShaker", "fields": )") +
             shakerFields + "}" + clips + "]}]}");
    shaker = object("Holder").getComponent<CameraShaker>();
    holder = &object("Holder").transform();
  }
  PlayerController& player() { return *object("Player").getComponent<PlayerController>(); }
  // Steps a shake as its shaker does, twice a frame, until it is inactive; the frames taken.
  int framesUntilInactive(CameraShakeInstance& s, int limit = 10000) {
    int n = 0;
    while (s.CurrentState() != State::Inactive && n < limit) {
      engine.step();
      s.UpdateShake();
      s.UpdateShake();
      ++n;
    }
    return n;
  }
};

TEST_F(Shake, FadesRunTwiceAFrameInTheShaker) {
  emptyScene();
  // Fade in over 0.5 s and out over 1 s, sampled twice a frame: a quarter and a half second.
  CameraShakeInstance s(1, 1, 0.5f, 1);
  EXPECT_EQ(s.CurrentState(), State::FadingIn);
  int in = 0;
  while (s.CurrentState() == State::FadingIn) {
    engine.step();
    s.UpdateShake();
    s.UpdateShake();
    ++in;
  }
  EXPECT_EQ(in, 16);
  EXPECT_EQ(s.CurrentState(), State::Sustained) << "at full level until the next step";
  EXPECT_EQ(framesUntilInactive(s), 32);
  EXPECT_FALSE(s.IsShaking());
}

TEST_F(Shake, SustainedShakesHoldUntilFadedOut) {
  emptyScene();
  CameraShakeInstance silent(1, 1);  // waits for a fade-in
  EXPECT_EQ(silent.CurrentState(), State::Sustained);
  EXPECT_EQ(silent.UpdateShake(), Vec3(0, 0, 0)) << "silent until StartFadeIn";
  silent.StartFadeIn(0);
  EXPECT_EQ(silent.NormalizedFadeTime(), 1) << "a fade-in of 0 is full at once";
  for (int i = 0; i < 640; ++i)
    silent.UpdateShake();
  EXPECT_EQ(silent.CurrentState(), State::Sustained) << "never ends on its own";
  silent.StartFadeOut(0);
  EXPECT_EQ(silent.CurrentState(), State::Inactive) << "a fade-out of 0 is silent at once";

  CameraShakeInstance inOnly(1, 1, 0.25f, 0);  // a fade-in and no fade-out
  EXPECT_EQ(framesUntilInactive(inOnly, 200), 200);
  EXPECT_EQ(inOnly.CurrentState(), State::Sustained);
}

TEST_F(Shake, AShakeWithoutFadesEndsAtOnceInsteadOfDividingByZero) {
  build();
  auto s = shaker->ShakeOnce(2, 3, 0, 0);
  frames(1);
  const Vec3 p = holder->localPosition();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_EQ(s->CurrentState(), State::Inactive);
  frames(1);
  EXPECT_FALSE(shaker->IsShaking()) << "removed from the list";
}

TEST_F(Shake, PresetsAreTheirValues) {
  emptyScene();
  struct Case {
    const char* name;
    CameraShakePresets::Preset shake;
    float magnitude, roughness;
    Vec3 position, rotation;
    State state;
  } cases[] = {
      {"Scare", CameraShakePresets::Scare(), 3, 3, {0.15f, 0.15f, 0}, {1, 1, 1}, State::FadingIn},
      {"Bump",
       CameraShakePresets::Bump(),
       2.5f,
       4,
       {0.15f, 0.15f, 0.15f},
       {1, 1, 1},
       State::FadingIn},
      {"Explosion",
       CameraShakePresets::Explosion(),
       5,
       10,
       {0.25f, 0.25f, 0.25f},
       {4, 1, 1},
       State::FadingOut},
      {"Earthquake",
       CameraShakePresets::Earthquake(),
       0.6f,
       3.5f,
       {0.25f, 0.25f, 0.25f},
       {1, 1, 4},
       State::FadingIn},
      {"BadTrip",
       CameraShakePresets::BadTrip(),
       10,
       0.15f,
       {0, 0, 0.15f},
       {2, 1, 4},
       State::FadingIn},
      {"HandheldCamera",
       CameraShakePresets::HandheldCamera(),
       1,
       0.25f,
       {0, 0, 0},
       {1, 0.5f, 0.5f},
       State::FadingIn},
      {"Vibration",
       CameraShakePresets::Vibration(),
       0.4f,
       20,
       {0, 0.15f, 0},
       {1.25f, 0, 4},
       State::FadingIn},
      {"RoughDriving",
       CameraShakePresets::RoughDriving(),
       1,
       2,
       {0, 0, 0},
       {1, 1, 1},
       State::FadingIn},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.shake->Magnitude, c.magnitude) << c.name;
    EXPECT_FLOAT_EQ(c.shake->Roughness, c.roughness) << c.name;
    EXPECT_EQ(c.shake->PositionInfluence, c.position) << c.name;
    EXPECT_EQ(c.shake->RotationInfluence, c.rotation) << c.name;
    EXPECT_EQ(c.shake->CurrentState(), c.state) << c.name;
  }
  // Explosion starts at full level and, stepped twice a frame, is silent after about 0.75 s.
  auto explosion = CameraShakePresets::Explosion();
  EXPECT_NEAR(framesUntilInactive(*explosion), 48, 1);
}

TEST_F(Shake, TheShakerStepsEachShakeTwiceAFrame) {
  build("{}", false);
  shaker->Shake(CameraShakePresets::Explosion());  // a 1.5 s fade-out
  frames(45);
  EXPECT_TRUE(shaker->IsShaking());
  frames(6);  // about 0.75 s in all, and one more frame to leave the list
  EXPECT_FALSE(shaker->IsShaking());
}

TEST_F(Shake, TheHolderTakesTheSumOfTheShakesOnItsRestPose) {
  // Two identical shakes (the same noise start) move the holder twice as far as one.
  Vec3 single, twice;
  for (int count : {1, 2}) {
    build(R"({"ResetPositionOffset": [0, 1, 0]})");
    for (int i = 0; i < count; ++i) {
      engine::random().seed(7);
      shaker->ShakeOnce(1, 4, 0, 2, {1, 1, 1}, {0, 0, 0});
    }
    frames(5);
    (count == 1 ? single : twice) = holder->localPosition() - Vec3{0, 1, 0};
  }
  EXPECT_GT(glm::length(single), 1e-4f);
  EXPECT_NEAR(twice.x, 2 * single.x, 1e-5f);
  EXPECT_NEAR(twice.y, 2 * single.y, 1e-5f);
  EXPECT_NEAR(twice.z, 2 * single.z, 1e-5f);

  build("{}", false);
  frames(3);
  EXPECT_EQ(holder->localPosition(), Vec3(0, 0, 0)) << "no shake: the rest pose";
  EXPECT_LT(engine::angleBetween(holder->localRotation(), engine::kIdentity), 1e-4f);
}

TEST_F(Shake, WhileShakingThePlayerBobStandsAsideAndComesBack) {
  build();
  auto* bob = object("Holder").getComponent<engine::ClipPlayer>();
  frames(2);
  EXPECT_FALSE(player().shakeCamera);
  auto s = shaker->ShakeOnce(1, 4, 0.1f, 0.2f);
  frames(1);
  EXPECT_TRUE(player().shakeCamera);
  EXPECT_FALSE(bob->enabled());
  frames(40);  // the fades last half their times, twice sampled
  EXPECT_FALSE(shaker->IsShaking());
  EXPECT_FALSE(player().shakeCamera);
  EXPECT_TRUE(bob->enabled());

  // A shake that is not deleted when inactive keeps the shaker shaking.
  auto kept = shaker->ShakeOnce(1, 4, 0, 0.1f);
  kept->DeleteOnInactive = false;
  frames(20);
  EXPECT_EQ(kept->CurrentState(), State::Inactive);
  EXPECT_TRUE(shaker->IsShaking());
  EXPECT_TRUE(player().shakeCamera);
}

TEST_F(Shake, ShakersAreFoundByNameAndNeverOnceDestroyed) {
  build();
  EXPECT_EQ(CameraShaker::GetInstance("Holder"), shaker);
  EXPECT_EQ(CameraShaker::Instance.get(), shaker);
  EXPECT_EQ(CameraShaker::GetInstance("Nobody"), nullptr);
  EXPECT_EQ(logged->errors().back(), "CameraShake Nobody not found!");

  // A second shaker of the same name: the name still finds the first.
  auto& second = engine.scene()->createObject("Holder").addComponent<CameraShaker>();
  EXPECT_EQ(CameraShaker::Instance.get(), &second) << "the one created last";
  EXPECT_NE(logged->errors().back().find("another shaker is registered"), std::string::npos);
  EXPECT_EQ(CameraShaker::GetInstance("Holder"), shaker);

  engine.scene()->destroy(second.gameObject());
  frames(1);
  EXPECT_EQ(CameraShaker::GetInstance("Holder"), shaker) << "the second's end leaves the first";
  engine.scene()->destroy(object("Holder"));
  frames(1);
  EXPECT_EQ(CameraShaker::GetInstance("Holder"), nullptr);
  EXPECT_FALSE(CameraShaker::Instance) << "a destroyed shaker is not the instance";
}

}  // namespace
