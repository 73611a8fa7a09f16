// The demo level and its scripted tour: the level loads cleanly and every collider can be seen;
// the tour reaches each station at its moment, in the stance that station needs; the ledges
// give falls of their heights; the loose crates move and the kinematic block does not; and in
// the Mobile configuration a drag on the left half of the screen walks, one on the right half
// turns the view; the walkway and the elevator carry the player.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/reflection/LayerNames.h"
#include "engine/reflection/Registration.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/scene/InputScript.h"
#include "engine/terrain/Terrain.h"
#include "support/RuntimeFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using engine::Vec3;

const fs::path kScenes = fs::path(UMBRAL_SOURCE_DIR) / "assets" / "scenes";

// Heights of the player's centre standing on each surface: the capsule's bottom is 1 m below
// its centre and keeps a 2 cm skin.
constexpr float kOnFloor = 1.02f;
constexpr float kOnLedge5 = 6.02f;
constexpr float kOnLedge10 = 11.02f;
constexpr float kOnPlatform = 1.17f;   // the walkway's plates and pallets, the elevator's floor
constexpr double kGravity = 2 * 9.81;  // the controller's pull, twice the base gravity

// The tour played once, as `umbral play` plays it headless, and kept for every test below.
class DemoTour : public ::testing::Test {
 protected:
  static constexpr double kSeconds = 70.0;

  static void SetUpTestSuite() {
    engine::RunOptions options;
    options.scene = kScenes / "demo.json";
    options.input = kScenes / "demo-tour.json";
    options.seconds = kSeconds;
    options.watches = {"Player.position",
                       "Player:PlayerController.characterState",
                       "Player:PlayerController.sliding",
                       "Player:PlayerController.isGrounded",
                       "Player:CharacterControl.velocity",
                       "Player.eulerAngles",
                       "Player/CameraHolder.localEulerAngles",
                       "Level/Boxes/Crate1.position",
                       "Level/Boxes/Kinematic.position",
                       "Player:PlayerController.fallDistance",
                       "Player/CameraHolder/BaseKickback.localEulerAngles",
                       "Level/Platforms/Elevator.position"};
    std::ostringstream trace, errors;
    status_ = engine::runHeadless(options, trace, errors);
    errors_ = errors.str();
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);)
      frames_.push_back(Json::parse(line));
  }
  static void TearDownTestSuite() { frames_.clear(); }

  void SetUp() override {
    ASSERT_EQ(status_, 0) << errors_;
    // 60 frames a second of play, and more while the app-open ad pauses the game.
    ASSERT_GT(frames_.size(), static_cast<size_t>(kSeconds * 60) + 1);
    ASSERT_NEAR(frames_.back()["time"].get<double>(), kSeconds, 1e-6);
  }

  // The first frame at `seconds` of game time (the one that paused, during a pause).
  static size_t frameAt(double seconds) {
    const auto it = std::partition_point(frames_.begin(), frames_.end(), [&](const Json& f) {
      return f["time"].get<double>() < seconds - 1e-6;
    });
    return static_cast<size_t>(
        std::min(it - frames_.begin(), static_cast<std::ptrdiff_t>(frames_.size()) - 1));
  }
  static const Json& at(double seconds) { return frames_.at(frameAt(seconds))["values"]; }
  // The frame whose log has a line starting with `text`, or the end.
  static size_t frameLogging(const std::string& text) {
    for (size_t i = 0; i < frames_.size(); ++i)
      for (const Json& line : frames_[i]["log"])
        if (line["text"].get<std::string>().rfind(text, 0) == 0) return i;
    return frames_.size();
  }
  static Vec3 vec(const Json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }
  static Vec3 position(double seconds) { return vec(at(seconds)["Player.position"]); }

  static inline int status_ = -1;
  static inline std::string errors_;
  static inline std::vector<Json> frames_;
};

TEST_F(DemoTour, RunsWithoutAnErrorFromLoadToEnd) {
  for (const Json& frame : frames_)
    for (const Json& line : frame["log"])
      EXPECT_NE(line["level"], "error") << "frame " << frame["frame"] << ": " << line["text"];
}

TEST_F(DemoTour, TheLoadingScreenEndsWithTheAppOpenAdWhichPausesTheGameUntilClosed) {
  const size_t shown = frameLogging("Showing app open ad.");
  const size_t closed = frameLogging("App open ad full screen content closed.");
  ASSERT_LT(shown, frames_.size());
  ASSERT_LT(closed, frames_.size());
  EXPECT_NEAR(frames_[shown]["time"].get<double>(), 10.0, 0.05) << "after the 10 s delay";
  EXPECT_LT(frameLogging("Creating banner view"), shown + 1) << "the banner comes with it";
  // Nothing moves while the ad covers the game, and game time stands still.
  for (size_t i = shown + 1; i < closed; ++i) {
    ASSERT_EQ(frames_[i]["time"], frames_[shown]["time"]) << "frame " << i;
    ASSERT_EQ(frames_[i]["values"]["Player.position"], frames_[shown]["values"]["Player.position"]);
  }
  EXPECT_GT(closed - shown, 180u) << "its close button comes after 3 s";
  EXPECT_LT(frameLogging("Banner view loaded an ad"), frames_.size());
}

TEST_F(DemoTour, ReachesEveryStationInItsStance) {
  struct Checkpoint {
    double time;
    const char* where;
    float height;  // of the player's centre
    float zMin, zMax;
    const char* stance;
  };
  // The stations lie along +z at x = 0 (docs/SCENES.md, "The demo level").
  const Checkpoint checkpoints[] = {
      {0.0, "at the start", kOnFloor, -0.01f, 0.01f, "Stand"},
      {4.5, "up the stairs, on the 5 m ledge", kOnLedge5, 14.0f, 20.0f, "Stand"},
      {7.0, "below the 5 m ledge", kOnFloor, 20.0f, 28.0f, "Stand"},
      {9.8, "up the ramp, on the hilltop", kOnLedge5, 36.7f, 39.6f, "Stand"},
      {12.0, "slid down the 50 degree slope", kOnFloor, 43.9f, 50.0f, "Stand"},
      {16.0, "in the low passage", kOnFloor, 50.0f, 58.0f, "Crouch"},
      {18.6, "past the passage", kOnFloor, 58.0f, 63.0f, "Stand"},
      {22.5, "in the crawl space", kOnFloor, 63.0f, 67.0f, "Prone"},
      {26.0, "past the crawl space", kOnFloor, 67.0f, 73.0f, "Stand"},
      {30.0, "up the tower's ramp, on the 10 m ledge", kOnLedge10, 90.4f, 95.8f, "Stand"},
      {32.0, "below the 10 m ledge", kOnFloor, 96.0f, 104.0f, "Stand"},
  };
  for (const Checkpoint& c : checkpoints) {
    SCOPED_TRACE(c.where);
    const Vec3 p = position(c.time);
    EXPECT_NEAR(p.x, 0.0f, 0.05f);
    EXPECT_NEAR(p.y, c.height, 0.05f);
    EXPECT_GE(p.z, c.zMin);
    EXPECT_LE(p.z, c.zMax);
    EXPECT_EQ(at(c.time)["Player:PlayerController.characterState"], c.stance);
  }
}

TEST_F(DemoTour, SlidesOnlyOnTheSteepSlope) {
  for (const Json& frame : frames_) {
    if (!frame["values"]["Player:PlayerController.sliding"].get<bool>()) continue;
    // The slope's face spans z 39.66..43.86; the capsule's centre is over it while sliding.
    const Vec3 p = vec(frame["values"]["Player.position"]);
    EXPECT_GT(p.z, 39.0f) << "frame " << frame["frame"];
    EXPECT_LT(p.z, 44.5f) << "frame " << frame["frame"];
  }
  bool slid = false;
  for (double t = 10.3; t < 12.0; t += 1.0 / 60)
    slid = slid || at(t)["Player:PlayerController.sliding"].get<bool>();
  EXPECT_TRUE(slid);
}

TEST_F(DemoTour, LedgesGiveFallsOfTheirHeights) {
  struct Drop {
    const char* ledge;
    double from, to;  // s: a window holding the whole fall
    double height;    // m
  };
  const Drop drops[] = {{"5 m", 5.5, 7.5, 5.0}, {"10 m", 30.0, 32.0, 10.0}};
  for (const Drop& d : drops) {
    SCOPED_TRACE(d.ledge);
    float lowest = 0;
    int airborne = 0;
    for (double t = d.from; t <= d.to; t += 1.0 / 60) {
      lowest = std::min(lowest, vec(at(t)["Player:CharacterControl.velocity"]).y);
      airborne += !at(t)["Player:PlayerController.isGrounded"].get<bool>();
    }
    const double impact = std::sqrt(2 * kGravity * d.height);  // m/s, falling from rest
    EXPECT_NEAR(-lowest, impact, 0.1 * impact);
    // The walk's downward push starts the fall a little faster than from rest.
    const double fromRest = std::sqrt(2 * d.height / kGravity);
    EXPECT_GT(airborne / 60.0, 0.75 * fromRest);
    EXPECT_LT(airborne / 60.0, 1.05 * fromRest);
    EXPECT_TRUE(at(d.to)["Player:PlayerController.isGrounded"].get<bool>()) << "landed";
  }
}

TEST_F(DemoTour, TheFiveMetreLedgeLandsSoftlyAndTheTenMetreOneHard) {
  struct Drop {
    const char* ledge;
    double from, to;  // s: a window holding the fall and the kick
    float fall;       // m, measured to the last airborne frame
    float most;       // degrees: the kick's full pitch, 7 soft or 12 hard
  };
  const Drop drops[] = {{"5 m", 5.5, 7.5, 5, 7}, {"10 m", 30.0, 32.0, 10, 12}};
  for (const Drop& d : drops) {
    SCOPED_TRACE(d.ledge);
    EXPECT_NEAR(at(d.to)["Player:PlayerController.fallDistance"].get<float>(), d.fall, 0.4f);
    float most = 0;
    size_t landing = 0;  // the frame of the landing check
    for (double t = d.from; t <= d.to; t += 1.0 / 60) {
      const size_t frame = frameAt(t);
      float pitch = vec(at(t)["Player/CameraHolder/BaseKickback.localEulerAngles"]).x;
      most = std::max(most, pitch > 180 ? pitch - 360 : pitch);
      if (!landing && frames_[frame]["values"]["Player:PlayerController.fallDistance"] !=
                          frames_[frame - 1]["values"]["Player:PlayerController.fallDistance"])
        landing = frame;
    }
    ASSERT_GT(landing, 0u);
    // The landing's two steps, 0.075 s apart: the fifth frame after at 60 frames a second.
    EXPECT_EQ(frames_[landing]["sounds"].size(), 1u);
    EXPECT_EQ(frames_[landing + 5]["sounds"].size(), 1u);
    EXPECT_NE(frames_[landing]["sounds"], frames_[landing + 5]["sounds"]) << "two clips";
    // The stabiliser pulls the kick back while it rises, so it peaks below its full pitch.
    EXPECT_LT(most, d.most);
    EXPECT_GT(most, d.most - 4);
  }
}

TEST_F(DemoTour, PushesTheCrateButNotTheKinematicBlock) {
  const Vec3 crateStart = vec(at(0)["Level/Boxes/Crate1.position"]);
  const Vec3 crateEnd = vec(at(kSeconds)["Level/Boxes/Crate1.position"]);
  EXPECT_GT(crateEnd.z - crateStart.z, 2.0f) << "pushed along the walk";
  EXPECT_NEAR(crateEnd.y, crateStart.y, 0.01f) << "still on the floor";

  // The player walked into the block at x = 2.5 and stopped against its face (z 110.25).
  const Vec3 against = position(37.5);
  EXPECT_NEAR(against.x, 2.7f, 0.1f);
  EXPECT_NEAR(against.z, 110.25f - 0.3f, 0.05f);
  EXPECT_EQ(at(kSeconds)["Level/Boxes/Kinematic.position"],
            at(0)["Level/Boxes/Kinematic.position"]);
}

TEST_F(DemoTour, OnlyTheLookFingerMovesTheView) {
  // The run button lies on the right half of the screen, where a finger turns the view; held
  // still, it must not. The tour never turns the player.
  for (const Json& frame : frames_)
    ASSERT_EQ(vec(frame["values"]["Player.eulerAngles"]), Vec3(0, 0, 0))
        << "frame " << frame["frame"];
  // A third finger tilts the view down to watch the crate, and back up.
  auto pitch = [](double t) { return vec(at(t)["Player/CameraHolder.localEulerAngles"]).x; };
  EXPECT_NEAR(pitch(31.5), 0.0f, 1e-3f);
  EXPECT_NEAR(pitch(33.0), 25.0f, 0.5f) << "down";
  const float end = pitch(kSeconds);
  EXPECT_NEAR(end > 180 ? end - 360 : end, 0.0f, 1e-3f) << "level again";
}

TEST_F(DemoTour, StopsBeforeTheFarWall) {
  const Vec3 stop = position(43.0);
  EXPECT_NEAR(stop.x, -1.0f, 0.05f);
  EXPECT_NEAR(stop.y, kOnFloor, 0.01f);
  EXPECT_NEAR(stop.z, 116.1f, 0.2f);
  EXPECT_EQ(position(42.0), stop) << "at rest once the finger is up";
}

TEST_F(DemoTour, TheWalkwayAndTheElevatorCarryThePlayer) {
  // With the stick let go on the walkway (47.0-51.9 s), the pallets carry it along -x at their
  // 1.5 m/s; the player itself stands still on them.
  const Vec3 a = position(48.5), b = position(51.5);
  EXPECT_NEAR(a.x, -9.6f, 0.5f) << "on the pallets";
  EXPECT_NEAR((a.x - b.x) / 3.0f, 1.5f, 0.02f);
  EXPECT_NEAR(b.z, a.z, 1e-3f);
  for (double t = 48.5; t <= 51.5; t += 1.0 / 60) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(position(t).y, kOnPlatform, 0.01f);
    EXPECT_NEAR(glm::length(vec(at(t)["Player:CharacterControl.velocity"])), 0.0f, 0.05f);
    EXPECT_TRUE(at(t)["Player:PlayerController.isGrounded"].get<bool>());
  }
  // On the elevator from 53.1 s: it waits, rises 4 m (55.5-59.5 s), waits, comes down
  // (62.5-66.5 s), and the player goes with it all the way. The elevator moves in the frame's
  // updates and the physics step of the next frame carries the player: a frame behind it.
  auto elevator = [](double t) { return vec(at(t)["Level/Platforms/Elevator.position"]); };
  EXPECT_NEAR(elevator(54.0).y, 0.0f, 1e-3f);
  EXPECT_NEAR(elevator(61.0).y, 4.0f, 1e-3f);
  for (double t = 53.5; t <= 66.9; t += 1.0 / 60) {
    SCOPED_TRACE(t);
    const Vec3 p = position(t);
    EXPECT_NEAR(p.y - elevator(t - 1.0 / 60).y, kOnPlatform, 0.005f);
    EXPECT_NEAR(p.x, -18.2f, 0.05f);
    EXPECT_NEAR(p.z, 120.0f, 0.05f);
  }
  // Stepped off onto the walkway's end plate, at rest there.
  const Vec3 end = position(kSeconds);
  EXPECT_NEAR(end.x, -16.1f, 0.2f);
  EXPECT_NEAR(end.y, kOnPlatform, 0.01f);
  EXPECT_EQ(position(kSeconds - 1), end);
}

// ----------------------------------------------------------------------------------------------
// The level as loaded, and the on-screen controls
// ----------------------------------------------------------------------------------------------

class DemoLevel : public test::RuntimeFixture {
 protected:
  void SetUp() override { load(); }
  void TearDown() override {
    stopScript();
    RuntimeFixture::TearDown();
  }

  // The level afresh, with no script playing.
  void load() {
    stopScript();
    engine::loadSceneFile(engine, kScenes / "demo.json", assets);
  }
  void stopScript() {
    if (script) engine.removeInputSource(*script);
    script.reset();
  }

  // Plays `events` (input script events, with times from now) for `seconds`.
  void play(Json events, double seconds) {
    const double now = engine.time().time();
    for (Json& e : events)
      e["time"] = now + e["time"].get<double>();
    stopScript();
    script =
        engine::InputScript::read(Json{{"events", events}}, "drag.json", *engine.scene(), assets);
    engine.addInputSource(*script);
    frames(static_cast<int>(std::lround(seconds / kStep)));
  }

  engine::GameObject& player() { return object("Player"); }
  float yaw() { return player().transform().eulerAngles().y; }

  std::unique_ptr<engine::InputScript> script;
};

TEST_F(DemoLevel, LoadsWithoutAnError) {
  frames(2);
  for (const std::string& error : logged->errors())
    ADD_FAILURE() << error;
}

TEST_F(DemoLevel, EveryColliderIsDrawn) {
  std::vector<engine::Collider*> colliders, found;
  for (engine::GameObject* root : engine.scene()->roots()) {
    root->getComponentsInChildren(found, /*includeInactive=*/true);
    colliders.insert(colliders.end(), found.begin(), found.end());
  }
  ASSERT_GT(colliders.size(), 50u);
  for (engine::Collider* collider : colliders) {
    if (collider->isMover()) continue;  // the player's capsule, shown by its body's boxes
    if (collider->isTrigger)
      continue;  // volumes (water, ladders, hazards, the ad station) block nothing
    if (!collider->enabled()) continue;  // the body's ragdoll parts, until it falls
    const engine::GameObject& o = collider->gameObject();
    EXPECT_TRUE(o.getComponent<engine::MeshRenderer>() || o.getComponent<engine::Terrain>())
        << collider->gameObject().path() << " would be an invisible obstacle";
  }
}

TEST_F(DemoLevel, TheMainCameraSeesTheBodyButNeitherTheArmsNorTheHeadItIsIn) {
  engine::Camera* main = engine::Camera::main();
  ASSERT_NE(main, nullptr);
  engine::Camera* arms =
      object("Player/CameraHolder/BaseKickback/WeaponKickback/CameraBob/ArmsCamera")
          .getComponent<engine::Camera>();
  ASSERT_NE(arms, nullptr);
  EXPECT_GT(arms->depth, main->depth) << "the arms draw over the world";
  const int armsLayer = *engine::projectLayers().find("Arms");
  EXPECT_EQ(arms->cullingMask, 1u << armsLayer);

  // The first-person arms are the only mesh renderers on the player: the body is skinned.
  std::vector<engine::MeshRenderer*> own;
  player().getComponentsInChildren(own, /*includeInactive=*/true);
  ASSERT_GE(own.size(), 6u) << "the first-person arms";
  for (engine::MeshRenderer* mesh : own) {
    SCOPED_TRACE(mesh->gameObject().path());
    EXPECT_EQ(main->cullingMask & (1u << mesh->gameObject().layer()), 0u)
        << "the arms are the arms camera's";
  }
  const auto shown = [&](const char* path) {
    const auto* skin = object(path).getComponent<engine::SkinnedMeshRenderer>();
    EXPECT_TRUE(skin && skin->bound()) << path << " is bound to its bones";
    return (main->cullingMask & (1u << object(path).layer())) != 0;
  };
  EXPECT_TRUE(shown("Player/Body/Model/Skin")) << "looking down shows the body";
  EXPECT_FALSE(shown("Player/Body/Model/HeadSkin")) << "the camera is inside the head";
  EXPECT_FALSE(shown("Player/Body/Model/ArmsSkin"))
      << "the first-person arms stand for the body's own";
  // Seen or not, the whole body casts its shadow.
  const auto* sun = object("Environment/Sun").getComponent<engine::DirectionalLight>();
  ASSERT_NE(sun, nullptr);
  for (const char* path :
       {"Player/Body/Model/Skin", "Player/Body/Model/HeadSkin", "Player/Body/Model/ArmsSkin"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(object(path).getComponent<engine::SkinnedMeshRenderer>()->castShadows);
    EXPECT_NE(sun->shadowMask & (1u << object(path).layer()), 0u) << "the sun's shadow casters";
  }
  EXPECT_NE(main->cullingMask & (1u << *engine::projectLayers().find("Ground")), 0u);
}

// The modelled body and its arms lie on the demo's skeleton as it stands (each vertex near the
// bone it follows most, or that bone's first child below it), and walking forward swings its
// feet back and forth in turn.
TEST_F(DemoLevel, TheBodysSkinLiesOnItsSkeletonAndItsFeetWalk) {
  frames(2);
  // The bone each vertex follows most.
  const auto mainBones = [](const engine::SkinnedMeshRenderer& skin) {
    std::vector<size_t> main(skin.bindPositions().size());
    for (size_t v = 0; v < main.size(); ++v) {
      const engine::Vec4 w = skin.weights()[v];
      int k = 0;
      for (int i = 1; i < 4; ++i)
        if (w[i] > w[k]) k = i;
      main[v] = static_cast<size_t>(skin.vertexBones()[4 * v + static_cast<size_t>(k)]);
    }
    return main;
  };
  for (const char* path : {"Player/Body/Model/Skin", "Player/Body/Model/ArmsSkin"}) {
    SCOPED_TRACE(path);
    const auto& skin = *object(path).getComponent<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(skin.bound());
    const std::vector<std::string>& paths = skin.model->bones;
    const std::span<const engine::Ref<engine::Transform>> bones = skin.boundBones();
    const engine::Mat4& toWorld = skin.transform().localToWorldMatrix();
    const std::vector<size_t> main = mainBones(skin);
    ASSERT_FALSE(main.empty());
    for (size_t v = 0; v < main.size(); ++v) {
      const Vec3 p = Vec3(toWorld * engine::Vec4(skin.bindPositions()[v], 1.0f));
      const Vec3 head = bones[main[v]]->position();
      Vec3 end = head;
      for (size_t b = 0; b < paths.size(); ++b)
        if (paths[b].starts_with(paths[main[v]] + "/")) {
          end = bones[b]->position();
          break;
        }
      const Vec3 along = end - head;
      const float t =
          glm::dot(along, along) > 0
              ? std::clamp(glm::dot(p - head, along) / glm::dot(along, along), 0.0f, 1.0f)
              : 0.0f;
      ASSERT_LT(glm::distance(p, head + t * along), 0.3f)
          << "vertex " << v << " on " << paths[main[v]];
    }
  }

  // The feet: the mean place of the vertices that follow each foot most, in the body's space.
  const auto& skin = *object("Player/Body/Model/Skin").getComponent<engine::SkinnedMeshRenderer>();
  const std::vector<std::string>& paths = skin.model->bones;
  const std::vector<size_t> main = mainBones(skin);
  const auto foot = [&](const char* name) {
    Vec3 sum{0.0f};
    int n = 0;
    for (size_t v = 0; v < main.size(); ++v)
      if (paths[main[v]].ends_with(name)) {
        sum += skin.skinnedVertices()[v];
        ++n;
      }
    return sum / static_cast<float>(std::max(n, 1));
  };
  play(Json::array({Json{{"time", 0}, {"touchBegin", 0}, {"position", {200, 200}}},
                    Json{{"time", 0.1}, {"touchMove", 0}, {"position", {200, 320}}}}),
       0.5);
  float leftAhead = -1e9f, leftBehind = 1e9f;
  for (int f = 0; f < 90; ++f) {
    frames(1);
    const float left = foot("LeftFoot").z, right = foot("RightFoot").z;
    leftAhead = std::max(leftAhead, left - right);
    leftBehind = std::min(leftBehind, left - right);
  }
  EXPECT_GT(leftAhead, 0.15f) << "the left foot steps ahead of the right";
  EXPECT_LT(leftBehind, -0.15f) << "and then behind it";
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(DemoLevel, TheJoystickOnTheLeftHalfWalksThePlayer) {
  // The stick's base is centred at (160, 160) px; 120 px off centre is a full push.
  struct Drag {
    const char* way;
    float x, y;  // px, where the finger is dragged to
    Vec3 moved;  // m after one second at the walking speed
  };
  const Drag drags[] = {{"forward", 160, 280, {0, 0, 3}},
                        {"right", 280, 160, {3, 0, 0}},
                        {"back and left", 75, 75, {-2.12f, 0, -2.12f}}};
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.way);
    load();
    frames(2);
    const Vec3 start = player().transform().position();
    Json events = Json::array({Json{{"time", 0}, {"touchBegin", 0}, {"position", {160, 160}}},
                               Json{{"time", 0.2}, {"touchMove", 0}, {"position", {d.x, d.y}}},
                               Json{{"time", 1.2}, {"touchEnd", 0}}});
    play(events, 1.5);
    const Vec3 moved = player().transform().position() - start;
    EXPECT_NEAR(moved.x, d.moved.x, 0.1f);
    EXPECT_NEAR(moved.y, 0.0f, 0.01f);
    EXPECT_NEAR(moved.z, d.moved.z, 0.1f);
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f) << "the left half does not turn the view";
  }
}

TEST_F(DemoLevel, ADragOnTheRightHalfTurnsTheViewAndTheStickFollowsIt) {
  frames(2);
  const Vec3 start = player().transform().position();
  // A finger dragged 180 px to the right on the right half of the screen.
  play(Json::parse(R"([{"time": 0, "touchBegin": 0, "position": [900, 400]},
                       {"time": 0.1, "touchMove": 0, "position": [960, 400]},
                       {"time": 0.2, "touchMove": 0, "position": [1020, 400]},
                       {"time": 0.3, "touchMove": 0, "position": [1080, 400]},
                       {"time": 0.4, "touchEnd": 0}])"),
       0.6);
  const float turned = yaw();
  EXPECT_GT(turned, 30.0f) << "a drag to the right turns right";
  EXPECT_LT(turned, 180.0f);
  EXPECT_EQ(player().transform().position(), start) << "turning does not move";

  // The stick pushed forward now walks where the view looks.
  play(Json::parse(R"([{"time": 0, "touchBegin": 1, "position": [160, 160]},
                       {"time": 0.1, "touchMove": 1, "position": [160, 280]},
                       {"time": 1.1, "touchEnd": 1}])"),
       1.3);
  const Vec3 moved = player().transform().position() - start;
  const float rad = glm::radians(turned);
  EXPECT_NEAR(moved.x, 3 * std::sin(rad), 0.1f);
  EXPECT_NEAR(moved.z, 3 * std::cos(rad), 0.1f);
  EXPECT_NEAR(yaw(), turned, 1e-3f) << "the joystick's finger does not turn the view";
}

}  // namespace
