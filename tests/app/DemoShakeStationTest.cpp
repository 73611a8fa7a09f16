// The demo's camera-shake station: stepping on a pad shakes the view with its preset, the head
// bob stands aside meanwhile, and the camera comes back to rest when the shake has run out.

#include <gtest/gtest.h>

#include <filesystem>

#include "camera/CameraShaker.h"
#include "engine/animation/ClipPlayer.h"
#include "player/PlayerController.h"
#include "support/RuntimeFixture.h"

namespace {

using Umbral::Player::CameraShaker;

class DemoShakeStation : public test::RuntimeFixture {
 protected:
  void SetUp() override {
    engine::loadSceneFile(
        engine, std::filesystem::path(UMBRAL_SOURCE_DIR) / "assets/scenes/demo.json", assets);
  }
  engine::GameObject& cameraBob() {
    return object("Player/CameraHolder/BaseKickback/WeaponKickback/CameraBob");
  }
};

TEST_F(DemoShakeStation, APadShakesTheViewUntilItsPresetRunsOut) {
  frames(30);  // landed, standing still
  CameraShaker* shaker = cameraBob().getComponent<CameraShaker>();
  ASSERT_EQ(CameraShaker::Instance.get(), shaker);
  EXPECT_FALSE(shaker->IsShaking());

  object("Player").transform().setPosition({13.7f, 1.1f, 9});  // onto the explosion's pad
  frames(4);
  EXPECT_TRUE(shaker->IsShaking());
  EXPECT_TRUE(object("Player").getComponent<PlayerController>()->shakeCamera);
  EXPECT_FALSE(cameraBob().getComponent<engine::ClipPlayer>()->enabled()) << "the bob stands aside";
  EXPECT_GT(glm::length(cameraBob().transform().localPosition()), 1e-3f) << "the view moves";

  object("Player").transform().setPosition({0, 1.1f, 0});  // off the pad, back at the start
  frames(64);  // the explosion's fade-out: 1.5 s, stepped twice a frame
  EXPECT_FALSE(shaker->IsShaking());
  EXPECT_FALSE(object("Player").getComponent<PlayerController>()->shakeCamera);
  EXPECT_TRUE(cameraBob().getComponent<engine::ClipPlayer>()->enabled());
  for (const std::string& error : logged->errors())
    ADD_FAILURE() << error;
}

}  // namespace
