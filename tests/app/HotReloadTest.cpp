// Hot reload: a changed scene file or asset loads the scene again with the player where it
// stood and looking where it looked; a refused file keeps the running scene and shows why on
// the canvas until a good one comes.

#include "app/HotReload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/MouseLook.h"
#include "engine/ui/Label.h"
#include "support/Runs.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;

// Replaces the file's whole contents. The stream is a temporary, so it is flushed and closed when
// the statement ends and the next poll finds the full text on disk; binary mode keeps the bytes as
// given.
void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The lines of the error panel, empty when there is none.
std::vector<std::string> shownError(engine::Scene& scene) {
  std::vector<std::string> lines;
  // The panel is looked up by path from the scene's root, one child to a line. A child's label is
  // read without a null check, so the children must all carry one.
  if (engine::GameObject* panel = scene.findByPath("HotReloadError"))
    for (engine::Transform* child : panel->transform().children())
      lines.push_back(child->gameObject().getComponent<engine::Label>()->text);
  return lines;
}

class HotReloadTest : public test::RuntimeFixture {
 protected:
  fs::path dir = test::tempDir("hot-reload-test");
};

TEST_F(HotReloadTest, AChangedSceneLoadsAgainWithThePlayerWhereItWasAndABadOneIsRefused) {
  const std::string rig =
      test::slurp(fs::path(UMBRAL_SOURCE_DIR) / "assets/scenes/player-rig.json");
  // Both edits search for exact spellings, spaces included, so the rig file must keep that
  // formatting. Each inserted piece ends in a comma because more of the list or object follows it.
  const std::string marked = [&] {
    std::string text = rig;
    const std::string objects = "\"objects\": [";
    text.insert(text.find(objects) + objects.size(), R"({"name": "Marker"},)");
    // The new file also turns the player: the pose kept is the one played, not the file's.
    const std::string player = R"("name": "Player",)";
    text.insert(text.find(player) + player.size(), R"("rotation": [0, 90, 0],)");
    return text;
  }();
  const fs::path file = dir / "rig.json";
  write(file, rig);
  engine::loadSceneFile(engine, file, assets);
  app::HotReload reload(engine, {.scene = file, .assetRoot = assets->root()}, *assets);

  // Somewhere else on the ground, looking aside and down.
  frames(30);
  // This reference belongs to the scene before the reload; the checks after it look the player up
  // again by path.
  engine::GameObject& player = object("Player");
  player.transform().setPosition(player.transform().position() + Vec3{1.0f, 0.0f, 1.5f});
  engine.scene()->findObjectOfType<Umbral::Player::MouseLook>()->SetRotation({40, -20});
  frames(30);
  const Vec3 position = object("Player").transform().position();
  const engine::Quat facing = object("Player").transform().rotation();
  const engine::Quat looking = object("Player/CameraHolder").transform().rotation();

  // The argument is the time in seconds. The look at 10.0 starts the wait, so 10.5 is too early
  // even though the file has changed, and 11.0 picks that change up.
  EXPECT_FALSE(reload.poll(10.0)) << "nothing changed";
  write(file, marked);
  EXPECT_FALSE(reload.poll(10.5)) << "looked again before a second had passed";
  ASSERT_TRUE(reload.poll(11.0)) << reload.error();
  EXPECT_NE(engine.scene()->findByPath("Marker"), nullptr) << "the new file's scene";
  frames(5);
  EXPECT_LT(glm::distance(object("Player").transform().position(), position), 0.01f);
  // A quaternion and its negative are the same rotation, hence the absolute value. 0.9999 allows
  // about 1.6 degrees; facings 90 degrees apart would give about 0.71.
  EXPECT_GT(std::abs(glm::dot(object("Player").transform().rotation(), facing)), 0.9999f);
  EXPECT_GT(std::abs(glm::dot(object("Player/CameraHolder").transform().rotation(), looking)),
            0.9999f);

  // Refused files: the running scene stays, and the reason shows until a good file comes.
  engine.scene()->createObject("MadeWhilePlaying");
  struct Bad {
    const char* what;
    std::string text;
    std::string reason;
  };
  // The first text breaks off where a value is due; the second parses as JSON and fails only on
  // its component type.
  const Bad bad[] = {
      {"malformed", R"({"objects": [{"name": )", "malformed JSON"},
      {"refused by the loader",
       R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})", "NoSuchType"},
  };
  double now = 12.0;
  for (const Bad& b : bad) {
    write(file, b.text);
    // Steps of a full second, 13.0 and then 14.0, keep the wait between looks from being the cause
    // of the refusal.
    EXPECT_FALSE(reload.poll(now += 1)) << b.what;
    ASSERT_NE(engine.scene(), nullptr) << b.what << ": the running scene went";
    // This object is in no file, so finding it shows that the scene is still the same one, and its
    // absence later shows that the scene was replaced.
    EXPECT_NE(engine.scene()->findByPath("MadeWhilePlaying"), nullptr) << b.what;
    EXPECT_NE(reload.error().find(b.reason), std::string::npos) << b.what << ": " << reload.error();
    EXPECT_NE(reload.error().find("rig.json"), std::string::npos) << reload.error();
    frames(1);  // the panel of the error before goes at the frame's end
    const std::vector<std::string> lines = shownError(*engine.scene());
    ASSERT_FALSE(lines.empty()) << b.what;
    EXPECT_EQ(lines[0].rfind("The scene was not reloaded: ", 0), 0u) << lines[0];
    // Wrapping may split a reason such as "malformed JSON" over two lines; joining them with
    // spaces makes it searchable again.
    std::string joined;
    for (const std::string& l : lines)
      joined += l + " ";
    EXPECT_NE(joined.find(b.reason), std::string::npos) << joined;
  }
  EXPECT_FALSE(reload.poll(now += 1)) << "the same bad file again is no change";
  write(file, marked);
  ASSERT_TRUE(reload.poll(now += 1)) << reload.error();
  EXPECT_TRUE(reload.error().empty());
  EXPECT_TRUE(shownError(*engine.scene()).empty());
  EXPECT_EQ(engine.scene()->findByPath("MadeWhilePlaying"), nullptr) << "the scene as loaded";
  EXPECT_NE(engine.scene()->findByPath("Marker"), nullptr);
}

TEST_F(HotReloadTest, AnAssetTheSceneUsesIsWatchedToo) {
  const fs::path root = dir / "assets";
  fs::create_directories(root / "sounds");
  fs::create_directories(root / "scenes");
  const fs::path sounds = fs::path(UMBRAL_SOURCE_DIR) / "assets/sounds";
  // Overwriting lets the copy succeed when a file of that name is already there, as it is for the
  // second copy below.
  fs::copy_file(sounds / "footstep_01.wav", root / "sounds/beep.wav",
                fs::copy_options::overwrite_existing);
  const fs::path file = root / "scenes/speaker.json";
  write(file, R"({"objects": [{"name": "Speaker", "components": [
      {"type": "AudioSource", "fields": {"clip": "sounds/beep.wav"}}]}]})");
  // A database rooted in the temporary directory lets the test break a sound without touching the
  // project's own assets.
  auto local = std::make_shared<engine::AssetDatabase>(root);
  engine::loadSceneFile(engine, file, local);
  app::HotReload reload(engine, {.scene = file, .assetRoot = root}, *local);
  const std::vector<fs::path> watched = reload.watchedFiles();
  EXPECT_NE(std::find(watched.begin(), watched.end(), root / "sounds/beep.wav"), watched.end());

  engine.scene()->createObject("MadeWhilePlaying");
  // The scene file stays as it was, so only the watch on the sound can notice this.
  write(root / "sounds/beep.wav", "not a sound");
  EXPECT_FALSE(reload.poll(1.0)) << "a broken asset is refused";
  EXPECT_NE(engine.scene()->findByPath("MadeWhilePlaying"), nullptr);
  EXPECT_NE(reload.error().find("beep.wav"), std::string::npos) << reload.error();

  // A different clip from the first.
  fs::copy_file(sounds / "jump_01.wav", root / "sounds/beep.wav",
                fs::copy_options::overwrite_existing);
  EXPECT_TRUE(reload.poll(2.0)) << reload.error();
  EXPECT_EQ(engine.scene()->findByPath("MadeWhilePlaying"), nullptr);
  EXPECT_NE(engine.scene()->findByPath("Speaker"), nullptr);
}

TEST(HotReloadText, ErrorsAreCutIntoLinesAtSpaces) {
  struct Case {
    std::string text;
    size_t width, lines;
    std::vector<std::string> expected;
  };
  // With width 9, "one two" fits but "three four" is 10 characters, so it breaks. A word longer
  // than the width is cut, text beyond the last line ends in "..." within the width (8 characters
  // here), and empty text gives no lines.
  const Case cases[] = {
      {"short", 10, 3, {"short"}},
      {"one two three four", 9, 3, {"one two", "three", "four"}},
      {"abcdefghijkl", 5, 4, {"abcde", "fghij", "kl"}},
      {"one two three four five", 9, 2, {"one two", "three..."}},
      {"", 10, 3, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::wrapText(c.text, c.width, c.lines), c.expected) << c.text;
}

}  // namespace
