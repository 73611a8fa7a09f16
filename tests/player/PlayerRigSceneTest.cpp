// The player rig as scene data, played by the headless runner with its script: the joystick
// walks, the run button runs, Ctrl crouches and stands, a steep slope slides, a drop from a
// block lands softly and Space jumps; footsteps, the jump sound, the bob and the kick follow.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/reflection/Registration.h"
#include "engine/runtime/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

TEST(PlayerRigScene, WalksRunsCrouchesSlidesLandsAndJumpsAsScripted) {
  engine::RunOptions options;
  const fs::path scenes = fs::path(UMBRAL_SOURCE_DIR) / "assets" / "scenes";
  options.scene = scenes / "player-rig.json";
  options.input = scenes / "player-rig-input.json";
  options.seconds = 10.0;
  options.watches = {"Player.position",
                     "Player:PlayerController.isRunning",
                     "Player:PlayerController.characterState",
                     "Player:PlayerController.sliding",
                     "Player:PlayerController.movementSpeed",
                     "Player:PlayerController.fallDistance",
                     "Player/CameraHolder/BaseKickback.localEulerAngles",
                     "Player/CameraHolder/BaseKickback/WeaponKickback/CameraBob.localPosition"};
  std::ostringstream trace, errors;
  ASSERT_EQ(engine::runHeadless(options, trace, errors), 0) << errors.str();

  std::vector<Json> frames;
  std::istringstream in(trace.str());
  for (std::string line; std::getline(in, line);)
    frames.push_back(Json::parse(line));
  ASSERT_EQ(frames.size(), 601u) << "frame 0, then 10 s of 1/60 s frames";
  auto at = [&](double seconds) -> const Json& {
    return frames[static_cast<size_t>(seconds * 60 + 0.5)]["values"];
  };
  auto z = [&](double seconds) { return at(seconds)["Player.position"][2].get<double>(); };
  for (const Json& f : frames)
    for (const Json& line : f["log"])
      EXPECT_NE(line["level"], "error") << line["text"];

  // The stick pushed fully forward from 0.5 s: walking speed, no smoothing on the stick.
  EXPECT_NEAR(z(2.0) - z(1.0), 3.0, 0.05) << "3 m/s walking";
  EXPECT_FALSE(at(1.5)["Player:PlayerController.isRunning"]);
  // The run button held from 2 s counts after its 0.25 s hold time; the speed rises at 8 m/s².
  EXPECT_FALSE(at(2.2)["Player:PlayerController.isRunning"]);
  EXPECT_TRUE(at(2.5)["Player:PlayerController.isRunning"]);
  EXPECT_NEAR(at(3.4)["Player:PlayerController.movementSpeed"].get<double>(), 7.0, 1e-4);
  // Both fingers lift at 3.5 s: it stops where it is.
  EXPECT_NEAR(z(3.9), z(3.6), 1e-4);
  EXPECT_EQ(at(4.5)["Player:PlayerController.characterState"], "Crouch");
  EXPECT_EQ(at(5.4)["Player:PlayerController.characterState"], "Stand");
  // Put on the 50 degree slope at 5.5 s, it slides down and comes to rest on the floor.
  bool slid = false;
  for (double t = 5.5; t < 6.5; t += 1.0 / 60)
    slid = slid || at(t)["Player:PlayerController.sliding"];
  EXPECT_TRUE(slid);
  EXPECT_LT(z(7.0), 20.0) << "back below the foot of the slope";
  EXPECT_NEAR(at(7.0)["Player.position"][1].get<double>(), 1.02, 0.01) << "standing on the floor";

  // Sounds by where they play: footsteps on the player, jumps on their own objects.
  auto played = [&](double from, double to, const std::string& prefix) {
    int n = 0;
    for (double t = from; t < to; t += 1.0 / 60)
      for (const Json& sound : frames[static_cast<size_t>(t * 60 + 0.5)]["sounds"])
        n += sound["clip"].get<std::string>().rfind(prefix, 0) == 0;
    return n;
  };
  EXPECT_EQ(played(1.0, 2.0, "sounds/footstep_"), 2) << "walking: a step every half second";
  EXPECT_EQ(played(5.5, 6.5, "sounds/slide_loop"), 1) << "the loop starts with the slide";
  // The walk bobs the camera by a few centimetres.
  double lowest = 0;
  for (double t = 1.0; t < 2.0; t += 1.0 / 60)
    lowest = std::min(lowest, at(t)["Player/CameraHolder/BaseKickback/WeaponKickback/"
                                    "CameraBob.localPosition"][1]
                                  .get<double>());
  EXPECT_LT(lowest, -0.02);
  // Off the 5 m block: a soft landing, its two steps and a kick of the view.
  EXPECT_NEAR(at(9.2)["Player:PlayerController.fallDistance"].get<double>(), 4.8, 0.3);
  double kick = 0;
  for (double t = 7.5; t < 9.2; t += 1.0 / 60)
    kick =
        std::max(kick, at(t)["Player/CameraHolder/BaseKickback.localEulerAngles"][0].get<double>());
  EXPECT_GT(kick, 3.0);
  EXPECT_LT(kick, 7.0);
  // Space jumps with one of the jump sounds, on an object of its own.
  EXPECT_EQ(played(9.3, 9.4, "sounds/jump_"), 1);
  EXPECT_GT(at(9.6)["Player.position"][1].get<double>(), 1.5) << "in the air";
}

}  // namespace
