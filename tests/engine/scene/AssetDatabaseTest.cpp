// The asset database: paths stay inside the root, loaders per type, one load per asset.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonDocument.h"
#include "engine/core/Files.h"
#include "support/TempDir.h"

namespace {

// An asset type of the test's own, so that its loads can be counted and its failures provoked.
struct Tone {
  int hertz = 0;
};

// Shared by the whole process, so a test that counts loads must reset it first. It rises before
// the header is checked, which means a failed load counts too.
int gToneLoads = 0;

// The initialiser runs before main, so the loader is known before the first test. The name "tone"
// comes back in the message "is not a usable tone".
[[maybe_unused]] const bool kToneLoader = engine::registerAssetLoader<Tone>(
    "tone", [](const engine::AssetFile& file) -> std::shared_ptr<const Tone> {
      ++gToneLoads;
      // rfind with position 0 matches only at the start. The header is 5 characters long, so "TONE
      // 440" leaves "440" for the number, while "WAVE" is refused.
      if (file.bytes.rfind("TONE ", 0) != 0) throw engine::ArgumentError("no TONE header");
      return std::make_shared<Tone>(Tone{std::stoi(file.bytes.substr(5))});
    });

// Has no loader on purpose, to reach the refusal for an unregistered type.
struct Unloadable {};

class Assets : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object is built, so root_ is set when db is initialised
  // from it. Clearing the folder first keeps files of an earlier run out of the tests.
  static void SetUpTestSuite() {
    root_ = test::tempDir("umbral-asset-test");
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sounds" / "folder");
    std::ofstream(root_ / "sounds" / "a.tone") << "TONE 440";
    std::ofstream(root_ / "sounds" / "bad.tone") << "WAVE";
    std::ofstream(root_ / "clip.json") << R"({"frames": [1, 2]})";
  }
  static std::filesystem::path root_;
  // Made anew for each test, so no asset loaded by one test is already held in the next, although
  // the folder is shared.
  engine::AssetDatabase db{root_};
};
std::filesystem::path Assets::root_;

TEST_F(Assets, PathsAreNormalisedAndMayNotLeaveTheRoot) {
  struct Case {
    std::string path;
    const char* normal;  // null: refused
    const char* why;
  };
  // "sounds/../../outside.json" is refused because the first ".." only returns to the root and the
  // second leaves it. The NUL case gives its length, 8 + 1 + 5 = 14, since a plain literal would
  // be cut at the NUL and become "sounds/a".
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
      {std::string("sounds/a\0.tone", 14), nullptr,
       "Asset path 'sounds/a\\0.tone' holds a NUL character"},
  };
  for (const Case& c : cases) {
    const std::string& path = c.path;
    SCOPED_TRACE(engine::printable(path));
    if (c.normal) {
      EXPECT_EQ(engine::AssetDatabase::normalise(path), c.normal);
      continue;
    }
    try {
      engine::AssetDatabase::normalise(path);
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
  // Compares the pointers, so a second object with an equal pitch would fail.
  EXPECT_EQ(db.load<Tone>("sounds/folder/../a.tone"), a) << "one asset per normal path";
  EXPECT_EQ(gToneLoads, 1);
  EXPECT_EQ(db.pathOf(a.get()), "sounds/a.tone");

  struct Case {
    std::function<void()> load;
    const char* message;
  };
  // The last case uses a file that exists, which leaves the missing loader as the only reason to
  // refuse it.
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

TEST_F(Assets, LinksMayNotLeadOutOfTheRootAndOnlyRegularFilesAreRead) {
  namespace fs = std::filesystem;
  const fs::path outside = test::tempDir("umbral-asset-outside");
  std::ofstream(outside / "secret.json") << "secret-token";
  std::ofstream(outside / "a.tone") << "TONE 880";
  // create_symlink and mkfifo fail on a name that exists, so old entries go first. fs::remove
  // deletes a link itself, not its target, and accepts a missing name.
  fs::remove(root_ / "leak.json");
  fs::remove(root_ / "out");
  fs::remove(root_ / "sounds" / "inner.tone");
  fs::remove(root_ / "sounds" / "pipe.tone");
  fs::create_symlink(outside / "secret.json", root_ / "leak.json");
  fs::create_directory_symlink(outside, root_ / "out");
  fs::create_symlink(root_ / "sounds" / "a.tone", root_ / "sounds" / "inner.tone");
  // Opening a pipe for reading normally blocks until a writer comes, so the kind of file must be
  // checked before it is opened or the test would hang.
  ASSERT_EQ(::mkfifo((root_ / "sounds" / "pipe.tone").c_str(), 0600), 0);

  EXPECT_EQ(db.load<Tone>("sounds/inner.tone")->hertz, 440) << "a link inside the root is fine";
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"leak.json", "Asset 'leak.json' leads out of the asset folder through a link"},
      {"out/a.tone", "Asset 'out/a.tone' leads out of the asset folder through a link"},
      {"sounds/pipe.tone", "Asset 'sounds/pipe.tone' is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      db.load<engine::JsonDocument>(c.path);
      ADD_FAILURE() << "loaded";
    } catch (const engine::ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // "secret" is part of both the linked file's name and its text, so this catches a message
      // that gives away either one.
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
  }
}

TEST_F(Assets, AFileThatIsNotJsonIsRefusedWithoutQuotingItsText) {
  std::ofstream(root_ / "notes.json") << "\n\n  secret-token and more";
  try {
    db.load<engine::JsonDocument>("notes.json");
    ADD_FAILURE() << "loaded";
  } catch (const engine::ArgumentError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("Asset 'notes.json' is not a usable JSON document: not valid JSON: line 3, "
                        "column 3: malformed JSON: syntax error"),
              std::string::npos)
        << what;
    EXPECT_EQ(what.find("secret"), std::string::npos) << what;
    // Not even the single character at which parsing stopped may be quoted.
    EXPECT_EQ(what.find("'s'"), std::string::npos) << what;
  }
}

TEST_F(Assets, JsonDocumentsAndFontsHaveTheEnginesOwnLoaders) {
  EXPECT_EQ(db.load<engine::JsonDocument>("clip.json")->document["frames"][1], 2);
  // The font loader hands over the bytes as they are; a tone file shows that it does not inspect
  // them.
  EXPECT_EQ(db.load<engine::FontData>("sounds/a.tone")->bytes, "TONE 440");
}

}  // namespace
