// The demo's terrain station: the player stands on painted ground, and the sign says which
// texture is under foot.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/TerrainReadout.h"
#include "engine/render/TextMesh.h"
#include "support/RuntimeFixture.h"

namespace {

class DemoTerrain : public test::RuntimeFixture {
 protected:
  void SetUp() override {
    engine::loadSceneFile(
        engine, std::filesystem::path(UMBRAL_SOURCE_DIR) / "assets/scenes/demo.json", assets);
  }
  // The sign's text once the player has been put down at (x, z) and has landed.
  std::string signAfterStandingAt(float x, float z) {
    object("Player").transform().setPosition({x, 1.6f, z});
    frames(40);
    return object("Level/Reserved/TerrainPatch/Sign/Text").getComponent<engine::TextMesh>()->text;
  }
};

TEST_F(DemoTerrain, TheSignNamesTheTextureUnderFoot) {
  const struct {
    float x, z;
    const char* text;
    float height;  // of the capsule's centre: on the mound or near its foot
  } stops[] = {
      {12, 100, "TERRAIN\nstep onto the patch", 1.02f},
      {12, 109.5f, "TERRAIN\nunder foot: sand", 1.41f},
      {15, 114, "TERRAIN\nunder foot: stone", 1.04f},
      {9, 106, "TERRAIN\nunder foot: grass", 1.04f},
  };
  for (const auto& stop : stops) {
    EXPECT_EQ(signAfterStandingAt(stop.x, stop.z), stop.text) << stop.x << ", " << stop.z;
    EXPECT_NEAR(object("Player").transform().position().y, stop.height, 0.02f)
        << "the player stands on the terrain's heights";
  }
  for (const std::string& error : logged->errors())
    ADD_FAILURE() << error;
}

}  // namespace
