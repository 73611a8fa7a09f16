// Material files: their fields read like a component's, bad ones refused with the place, and the
// project's own loaded through the asset database as mesh renderers name them; model files and
// their refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "support/ProjectAssets.h"

namespace {

using ::testing::HasSubstr;

// Reads material text directly, with no asset database, which works as long as the text names no
// texture. The second argument is the name the file goes by in refusals.
TEST(Material, FieldsAreReadAndBadFilesAreRefusedSayingWhere) {
  EXPECT_FALSE(engine::readMaterial("{}", "m")->ripple) << "the defaults";
  // A comment line ahead of the object has to be accepted, so the text is not held to strict JSON.
  EXPECT_TRUE(engine::readMaterial("// water\n{\"ripple\": true}", "m")->ripple);

  struct Bad {
    const char* text;
    const char* says;
  };
  // The first two cases fault a single field, by a wrong value type and by an unknown name, so the
  // message must name that field. The last two, a list and a text cut short, have no field to
  // point at, so the file's name is looked for instead.
  for (const Bad& bad : {Bad{"{\"ripple\": 3}", "ripple"}, Bad{"{\"rippel\": true}", "rippel"},
                         Bad{"[1]", "materials/x.material.json"},
                         Bad{"{\"ripple\": ", "materials/x.material.json"}}) {
    try {
      engine::readMaterial(bad.text, "materials/x.material.json");
      // Reached only when nothing was thrown. ADD_FAILURE records the failure without leaving the
      // test, so the remaining cases still run.
      ADD_FAILURE() << bad.text << " was taken";
    } catch (const engine::ArgumentError& e) {
      EXPECT_THAT(e.what(), HasSubstr(bad.says)) << bad.text;
    }
  }
}

// The project's materials load with their generated textures; a texture needs the asset
// database to come from.
TEST(Material, TheProjectsMaterialsLoadTheirTexturesAndWaterRipples) {
  engine::AssetDatabase assets(test::assetsRoot());
  const engine::MaterialPtr water = assets.load<engine::Material>("materials/water.material.json");
  EXPECT_TRUE(water->ripple);
  const engine::MaterialPtr grid = assets.load<engine::Material>("materials/grid.material.json");
  // ASSERT rather than EXPECT, because the next lines read through this pointer.
  ASSERT_NE(grid->texture, nullptr);
  EXPECT_GT(grid->texture->width, 0);
  EXPECT_EQ(grid->texture->width, grid->texture->height) << "square, so it tiles evenly";
  EXPECT_FALSE(grid->ripple);

  EXPECT_THROW(engine::readMaterial(R"({"texture": "textures/grid.png"})", "m"),
               engine::ArgumentError);
}

// Positions are a flat list of numbers in the file but are counted per vertex once read: nine
// numbers become 3 positions. Indices stay one entry per number.
TEST(Model, AModelIsReadAndBadOnesAreRefusedSayingWhat) {
  const engine::ModelPtr model = engine::readModel(
      R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1],
          "colors": [1,0,0, 1,0,0, 1,0,0], "indices": [0, 1, 2]})",
      "models/x.model.json");
  EXPECT_EQ(model->positions.size(), 3u);
  EXPECT_EQ(model->indices.size(), 3u);

  struct Bad {
    const char* text;
    const char* says;
  };
  // The message tells which check refused the text. For example, the case with 2 positions and 3
  // normals keeps its indices at 0 and 1, in range for both counts, so only the mismatch is left
  // to report. Index 3 is just past the end of three vertices, whose valid indices are 0 to 2.
  for (const Bad& bad : {
           Bad{"[]", "JSON object"},
           Bad{"{\"positions\": [0, 0]", "x.model.json"},
           Bad{"{\"positions\": [0,0,0, 1,0,0, 0,1]}", "three per vertex"},
           Bad{"{\"positions\": [0,0,0, 1,0,0], \"normals\": [0,0,1, 0,0,1, 0,0,1], "
               "\"colors\": [1,0,0, 1,0,0, 1,0,0], \"indices\": [0, 1, 0]}",
               "2 positions but 3 normals"},
           Bad{R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,0, 0,0,1, 0,0,1],
                  "colors": [1,0,0, 1,0,0, 1,0,0], "indices": [0, 1, 2]})",
               "normal 0 has no length"},
           Bad{R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1],
                  "colors": [1,0,0, 1,0,0, 1,0,0], "indices": [0, 1, 3]})",
               "not one of the 3 vertices"},
           Bad{R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1],
                  "colors": [1,0,0, 1,0,0, 1,0,0], "indices": [0, 1]})",
               "three indices per triangle"},
       }) {
    try {
      engine::readModel(bad.text, "models/x.model.json");
      ADD_FAILURE() << bad.text << " was taken";
    } catch (const engine::ArgumentError& e) {
      EXPECT_THAT(e.what(), HasSubstr(bad.says)) << bad.text;
    }
  }
}

}  // namespace
