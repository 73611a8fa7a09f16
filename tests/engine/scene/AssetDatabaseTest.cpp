// The asset database: paths stay inside the root, loaders per type, one load per asset.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonDocument.h"
#include "support/TempDir.h"

namespace {

struct Tone {
  int hertz = 0;
};

int gToneLoads = 0;

[[maybe_unused]] const bool kToneLoader = engine::registerAssetLoader<Tone>(
    "tone", [](const engine::AssetFile& file) -> std::shared_ptr<const Tone> {
      ++gToneLoads;
      if (file.bytes.rfind("TONE ", 0) != 0) throw engine::ArgumentError("no TONE header");
      return std::make_shared<Tone>(Tone{std::stoi(file.bytes.substr(5))});
    });

struct Unloadable {};

class Assets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = test::tempDir("umbral-asset-test");
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sounds" / "folder");
    std::ofstream(root_ / "sounds" / "a.tone") << "TONE 440";
    std::ofstream(root_ / "sounds" / "bad.tone") << "WAVE";
    std::ofstream(root_ / "clip.json") << R"({"frames": [1, 2]})";
  }
  static std::filesystem::path root_;
  engine::AssetDatabase db{root_};
};
std::filesystem::path Assets::root_;

TEST_F(Assets, PathsAreNormalisedAndMayNotLeaveTheRoot) {
  struct Case {
    const char* path;
    const char* normal;  // null: refused
    const char* why;
  };
  const Case cases[] = {
      {"sounds/a.tone", "sounds/a.tone", ""},
      {"sounds/./folder/../a.tone", "sounds/a.tone", ""},
      {"", nullptr, "may not be empty"},
      {"/etc/passwd", nullptr, "is absolute"},
      {"../outside.json", nullptr, "climbs out"},
      {"sounds/../../outside.json", nullptr, "climbs out"},
      {"sounds\\a.tone", nullptr, "must use '/'"},
      {"sounds/", nullptr, "names a folder"},
      {".", nullptr, "names a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.normal) {
      EXPECT_EQ(engine::AssetDatabase::normalise(c.path), c.normal);
      continue;
    }
    try {
      engine::AssetDatabase::normalise(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

TEST_F(Assets, ARegisteredLoaderBuildsEachAssetOnceAndItsFailuresNameThePath) {
  gToneLoads = 0;
  const auto a = db.load<Tone>("sounds/a.tone");
  EXPECT_EQ(a->hertz, 440);
  EXPECT_EQ(db.load<Tone>("sounds/folder/../a.tone"), a) << "one asset per normal path";
  EXPECT_EQ(gToneLoads, 1);
  EXPECT_EQ(db.pathOf(a.get()), "sounds/a.tone");

  struct Case {
    std::function<void()> load;
    const char* message;
  };
  const Case cases[] = {
      {[&] { db.load<Tone>("sounds/bad.tone"); },
       "Asset 'sounds/bad.tone' is not a usable tone: no TONE header"},
      {[&] { db.load<Tone>("sounds/none.tone"); }, "Asset 'sounds/none.tone' does not exist"},
      {[&] { db.load<Tone>("sounds/folder"); }, "Asset 'sounds/folder' is not a file"},
      {[&] { db.load<Unloadable>("clip.json"); }, "No loader is registered for assets of type"},
  };
  for (const Case& c : cases) {
    try {
      c.load();
      ADD_FAILURE() << "loaded; expected: " << c.message;
    } catch (const engine::ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(Assets, JsonDocumentsAndFontsHaveTheEnginesOwnLoaders) {
  EXPECT_EQ(db.load<engine::JsonDocument>("clip.json")->document["frames"][1], 2);
  EXPECT_EQ(db.load<engine::FontData>("sounds/a.tone")->bytes, "TONE 440");
}

}  // namespace
