// The player's settings file: what a bad one gives, that it is left alone, and whole writes.

#include "app/PlaySettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/Runs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using DeviceType = First_Person_Controller_Manager::DeviceType;

// Each case writes its text to a file of its own, reads it, and looks for a fragment of the
// warning. The rejection covers the whole file: the unknown and repeated key cases hold a valid
// masterVolume of 0.5, yet the result must equal the defaults.
TEST(PlaySettingsFile, ABadFileGivesTheDefaultsAWarningLineAndIsLeftAsItWas) {
  const fs::path dir = test::tempDir("umbral-settings-bad");
  struct Case {
    const char* what;
    // Kept apart from an empty string because a missing file and an empty one get different
    // warnings.
    std::optional<std::string> text;  // none: no file
    const char* warning;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "there is no settings file"},
      {"empty", "", "(it is empty)"},
      {"blank", " \n\t", "(it is empty)"},
      {"malformed", "{\"masterVolume\": 0.5,", "malformed JSON"},
      {"not an object", "[1, 2]", "(it is not a JSON object)"},
      {"unknown key", R"({"masterVolume": 0.5, "fov": 90})",
       "a key this game does not know ('fov')"},
      {"repeated key", R"({"masterVolume": 0.5, "masterVolume": 0.2})", "given twice"},
      {"wrong kind", R"({"invertVerticalLook": "yes"})",
       "'invertVerticalLook' is not true or false"},
      {"bad choice", R"({"configuration": "Tablet"})", "'configuration' is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / (std::string(c.what) + ".json");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before it is read.
    if (c.text) std::ofstream(file) << *c.text;
    const app::SettingsRead read = app::readSettings(file);
    EXPECT_EQ(read.settings, app::PlaySettings{});
    EXPECT_NE(read.warning.find(c.warning), std::string::npos) << read.warning;
    // Must hold even for the blank case, whose text contains a newline itself.
    EXPECT_EQ(read.warning.find('\n'), std::string::npos) << "one line";
    if (c.text)
      EXPECT_EQ(test::slurp(file), *c.text) << "the file is left as it was";
    else
      EXPECT_FALSE(fs::exists(file));
  }
}

TEST(PlaySettingsFile, ValuesAreReadClampedIntoRangeAndWrittenWhole) {
  const fs::path dir = test::tempDir("umbral-settings-good");
  // The test does not create the umbral folder itself; the write has to make it.
  const fs::path file = dir / "umbral" / "settings.json";
  app::PlaySettings mine;
  mine.lookHorizontal = 1.5f;
  mine.lookVertical = 0.5f;
  mine.invertVertical = true;
  mine.masterVolume = 0.25f;
  mine.configuration = DeviceType::PC;
  mine.showFrameRate = true;
  std::string problem;
  ASSERT_TRUE(app::writeSettings(file, mine, problem)) << problem;
  const app::SettingsRead back = app::readSettings(file);
  EXPECT_EQ(back.settings, mine);
  EXPECT_EQ(back.warning, "");
  // Counts what lies in the settings folder after the write; the one entry expected is
  // settings.json.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path()))
    ++files;
  EXPECT_EQ(files, 1u) << "no temporary file left beside it";

  // Numbers out of range do not reject the file as a wrong kind does: 99 comes back as the maximum
  // sensitivity, -3 as the minimum and 1.5 as full volume, with a warning. A null configuration is
  // accepted and means none is chosen.
  std::ofstream(file) << R"({"lookSensitivityHorizontal": 99, "lookSensitivityVertical": -3,
                             "masterVolume": 1.5, "configuration": null})";
  const app::SettingsRead wild = app::readSettings(file);
  EXPECT_FLOAT_EQ(wild.settings.lookHorizontal, app::PlaySettings::kMaxSensitivity);
  EXPECT_FLOAT_EQ(wild.settings.lookVertical, app::PlaySettings::kMinSensitivity);
  EXPECT_FLOAT_EQ(wild.settings.masterVolume, 1.0f);
  EXPECT_EQ(wild.settings.configuration, std::nullopt);
  EXPECT_NE(wild.warning.find("brought into it"), std::string::npos) << wild.warning;

  // A folder that cannot be made: a refusal with its reason, and nothing else happens.
  std::ofstream(dir / "plain") << "x";
  // Here plain is a regular file, so it cannot serve as the parent folder. The call reports this
  // through its return value and the problem text.
  EXPECT_FALSE(app::writeSettings(dir / "plain" / "settings.json", mine, problem));
  EXPECT_FALSE(problem.empty());
}

}  // namespace
