// The pause menu: what pausing stops and keeps, how it composes with another party's pause,
// and what its lines change.

#include "app/PauseMenu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"
#include "support/Runs.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using app::PauseMenu;
using engine::Key;
using Row = PauseMenu::Row;
using DeviceType = PauseMenu::DeviceType;

// Loads a small scene and puts a pause menu over it, one probe object for each thing a pause may
// touch: Ball falls, so its height shows whether game time runs; Keys logs the P key if it reaches
// the game; Head carries look sensitivities of 2 and 3 for the settings to scale.
class PauseMenuTest : public test::RuntimeFixture {
 protected:
  void SetUp() override {
    loadText(R"({"objects": [
      {"name": "Ball", "position": [0, 50, 0], "components": [{"type": "Faller"}]},
      {"name": "Keys", "components": [{"type": "InputProbe", "fields": {"keys": ["P"]}}]},
      {"name": "Head", "components": [
        {"type": "MouseLook", "fields": {"sensitivityX": 2, "sensitivityY": 3}}]}]})");
    // Built after the scene is loaded, with default settings and PC as the running device type,
    // which is what later configuration changes are measured against.
    menu.emplace(engine, systems, app::PlaySettings{}, settingsFile, DeviceType::PC);
  }
  void TearDown() override {
    // The menu was built from the engine and systems, so it goes before the base fixture takes
    // those down.
    menu.reset();
    RuntimeFixture::TearDown();
  }
  // Runs two frames, one with the key down and one with it released, so the same key can be
  // pressed again afterwards. Tests that count time steps have to allow for both frames.
  void press(Key key) {
    engine.input().keyDown(key);
    frames(1);
    engine.input().keyUp(key);
    frames(1);
  }
  float ballHeight() { return object("Ball").transform().position().y; }

  fs::path settingsFile = test::tempDir("umbral-pause-menu") / "settings.json";
  std::optional<PauseMenu> menu;
};

TEST_F(PauseMenuTest, PausingStopsTimeAndKeepsInputFromTheGameAndResumingGoesOnWhereItStopped) {
  frames(10);
  engine.input().keyDown(Key::Escape);
  frames(1);  // the menu opens; the game is paused from the next frame
  EXPECT_TRUE(menu->isOpen());
  engine.input().keyUp(Key::Escape);
  // Time is sampled only after this second frame, because the frame that opens the menu is not yet
  // paused itself.
  frames(1);
  const double stoppedAt = engine.time().time();
  const float height = ballHeight();
  // Drops what was logged before the pause, so the check below sees only what the 22 paused frames
  // (two from the press, then 20) produce.
  logged->clear();
  press(Key::P);
  frames(20);
  EXPECT_TRUE(engine.paused());
  EXPECT_EQ(engine.time().time(), stoppedAt);
  EXPECT_EQ(ballHeight(), height);
  EXPECT_FALSE(logged->contains("InputProbe")) << "no key reached the game";

  press(Key::Escape);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_FALSE(engine.paused());
  // The press ran two frames but time moved by one step: the frame that closes the menu is still
  // paused, and the key-up frame is the first to run again.
  EXPECT_DOUBLE_EQ(engine.time().time(), stoppedAt + kStep) << "one step on, no jump";
  EXPECT_LT(ballHeight(), height);
}

// Pauses from the menu and from other code overlap here in both orders; the game may run again
// only when neither is left.
TEST_F(PauseMenuTest, TheMenusPauseAndAnotherPartysPauseEachEndOnlyTheirOwn) {
  engine.pause();  // a full-screen ad, say
  frames(1);
  press(Key::Escape);
  EXPECT_FALSE(menu->isOpen()) << "the menu does not open under another party's pause";
  engine.resume();
  frames(1);

  press(Key::Escape);
  ASSERT_TRUE(menu->isOpen());
  engine.pause();  // an ad comes and goes while the menu is open
  frames(2);
  engine.resume();
  frames(2);
  EXPECT_TRUE(engine.paused()) << "the ad's end does not resume the player's pause";

  engine.pause();  // and the player resumes while the other party still pauses
  frames(1);
  // Escape still closes the menu under a foreign pause, though it could not open it under one.
  // Closing drops the menu's own pause only, so the engine stays paused until the resume below.
  press(Key::Escape);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_TRUE(engine.paused());
  engine.resume();
  frames(1);
  EXPECT_FALSE(engine.paused());
}

TEST_F(PauseMenuTest, ItsLinesChangeTheSettingsAndTheGameAndClosingKeepsThem) {
  auto* look = object("Head").getComponent<Umbral::Player::MouseLook>();
  press(Key::Escape);
  press(Key::DownArrow);  // look sensitivity, horizontal
  EXPECT_EQ(menu->selected(), Row::LookHorizontal);
  press(Key::RightArrow);
  // Each press adds 0.1, so two take the setting to 1.2, and the scene's 2 becomes 2 * 1.2 = 2.4.
  press(Key::RightArrow);
  EXPECT_FLOAT_EQ(menu->settings().lookHorizontal, 1.2f);
  EXPECT_FLOAT_EQ(look->sensitivityX, 2.4f) << "the scene's own sensitivity times the setting";
  press(Key::DownArrow);
  // The first of these two presses passes over the vertical sensitivity line, which stays
  // unchanged; that is why inverting gives exactly -3 from the scene's 3.
  press(Key::DownArrow);  // invert vertical look
  press(Key::Return);
  EXPECT_FLOAT_EQ(look->sensitivityY, -3.0f);
  press(Key::DownArrow);  // master volume
  press(Key::LeftArrow);
  EXPECT_FLOAT_EQ(systems.audio().masterVolume(), 0.9f);
  EXPECT_FALSE(fs::exists(settingsFile)) << "nothing is written while the menu is open";

  // A press on the right end of the configuration line changes it.
  engine.input().setScreenSize(1280, 720);
  const engine::GameObject& line = object("PauseMenu/Panel/Configuration");
  // The rectangle is asked of the canvas, so the click follows the line wherever the layout puts
  // it: 5 pixels in from its right end, at mid height.
  const engine::Rect rect =
      engine::Canvas::current()->pixelRect(*line.getComponent<engine::Widget>());
  engine.input().mouseMovedTo({rect.max.x - 5, rect.center().y});
  engine.input().mouseButtonDown(0);
  frames(1);
  engine.input().mouseButtonUp(0);
  frames(1);
  EXPECT_EQ(menu->selected(), Row::Configuration);
  EXPECT_EQ(menu->settings().configuration, DeviceType::Mobile);

  press(Key::Escape);
  EXPECT_EQ(menu->takeRestart(), DeviceType::Mobile) << "a new configuration restarts the level";
  // Taking the restart request also clears it, so a caller that asks every frame restarts the
  // level once.
  EXPECT_EQ(menu->takeRestart(), std::nullopt);
  EXPECT_EQ(app::readSettings(settingsFile).settings, menu->settings());
}

TEST(PauseMenuRules, StepsStayOnTheirGridAndInTheirRange) {
  app::PlaySettings s;
  // Far more steps than the range holds. The one step up that follows must land on 0.2 at once,
  // which shows that steps past the minimum are not stored up.
  for (int i = 0; i < 100; ++i)
    s = PauseMenu::adjusted(s, Row::LookVertical, -1, DeviceType::PC);
  EXPECT_FLOAT_EQ(s.lookVertical, app::PlaySettings::kMinSensitivity);
  s = PauseMenu::adjusted(s, Row::LookVertical, +1, DeviceType::PC);
  EXPECT_FLOAT_EQ(s.lookVertical, 0.2f);
  for (int i = 0; i < 20; ++i)
    s = PauseMenu::adjusted(s, Row::MasterVolume, +1, DeviceType::PC);
  EXPECT_FLOAT_EQ(s.masterVolume, 1.0f);
  EXPECT_EQ(PauseMenu::rowText(s, Row::MasterVolume, DeviceType::PC), "Master volume   < 100% >");
  EXPECT_EQ(PauseMenu::rowText(s, Row::Configuration, DeviceType::PC), "Configuration   < PC >");
  // A direction of 0 switches the configuration too. The text compares the choice with the running
  // device type passed in, so Mobile over a running PC gains the restart note, while the PC line
  // above had none.
  s = PauseMenu::adjusted(s, Row::Configuration, 0, DeviceType::PC);
  EXPECT_EQ(PauseMenu::rowText(s, Row::Configuration, DeviceType::PC),
            "Configuration   < Mobile > (restarts the level)");
}

}  // namespace
