// Material files: their fields read like a component's, bad ones refused with the place, and the
// project's own loaded through the asset database as mesh renderers name them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"
#include "engine/render/Material.h"
#include "support/ProjectAssets.h"

namespace {

using ::testing::HasSubstr;

TEST(Material, FieldsAreReadAndBadFilesAreRefusedSayingWhere) {
  EXPECT_FALSE(engine::readMaterial("{}", "m")->ripple) << "the defaults";
  EXPECT_TRUE(engine::readMaterial("// water\n{\"ripple\": true}", "m")->ripple);

  struct Bad {
    const char* text;
    const char* says;
  };
  for (const Bad& bad : {Bad{"{\"ripple\": 3}", "ripple"}, Bad{"{\"rippel\": true}", "rippel"},
                         Bad{"[1]", "materials/x.material.json"},
                         Bad{"{\"ripple\": ", "materials/x.material.json"}}) {
    try {
      engine::readMaterial(bad.text, "materials/x.material.json");
      ADD_FAILURE() << bad.text << " was taken";
    } catch (const engine::ArgumentError& e) {
      EXPECT_THAT(e.what(), HasSubstr(bad.says)) << bad.text;
    }
  }
}

TEST(Material, TheProjectsWaterRipples) {
  engine::AssetDatabase assets(test::assetsRoot());
  EXPECT_TRUE(assets.load<engine::Material>("materials/water.material.json")->ripple);
}

}  // namespace
