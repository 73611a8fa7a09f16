// The body animator: its pure rules by tables, and the rig from scene data: a player with its
// capsule and health, a camera holder with the script manager, the look control and the main
// camera, and a body whose model carries the animator and a ragdoll of three linked parts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/BodyAnimator.h"
#include "camera/BodyRules.h"
#include "camera/MouseLook.h"
#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterControl.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "feedback/HealthManager.h"
#include "player/PlayerController.h"
#include "support/BodyRig.h"
#include "support/RuntimeFixture.h"

// Checks the body animator on two levels. Table tests call the pure rules with hand-worked
// numbers, and rig tests load a player from scene text, run fixed frames and read back what the
// animator did to the model, the ragdoll, the mesh and the camera holder. A rig test calls build
// first, since that loads the scene and refreshes the cached component pointers, then changes an
// input, a player state or the health flag and steps frames before it looks. The access struct
// opens the private death flag and ragdoll list to those checks.
struct BodyAnimatorTestAccess {
  static bool death(const Umbral::Player::BodyAnimator& b) { return b.death; }
  static size_t parts(const Umbral::Player::BodyAnimator& b) { return b.ragdollParts.size(); }
};

namespace {

using engine::Vec2;
using engine::Vec3;
using Umbral::Player::BodyAnimator;
namespace rules = Umbral::Player::BodyRules;

TEST(BodyRules, InputAnglesAndMagnitudes) {
  struct Case {
    float x, y, widening, angle;
  };
  // The angle is measured from forward, positive to the right, and backward input is folded by
  // half a turn: (1, -1) points at 135, which becomes -45. A widening of 30 moves the fold
  // outwards, so 101.3 stays as it is, while 135 still folds to -45 and goes 30 further to -75.
  for (const Case& c : std::vector<Case>{{0, 1, 0, 0},
                                         {1, 0, 0, 90},
                                         {0, -1, 0, 0},
                                         {1, -1, 0, -45},
                                         {-1, -1, 0, 45},
                                         {-1, 0, 0, -90},
                                         {1, -0.2f, 30, 101.3099f},
                                         {1, -1, 30, -75}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " widened by " << c.widening);
    EXPECT_NEAR(rules::inputToAngle(c.x, c.y, c.widening), c.angle, 1e-3f);
  }
  struct Magnitude {
    float x, y, signedValue, clamped;
  };
  // Backward input makes the first result negative, but -0.005 is too small to count as backward
  // and stays positive. The diagonal (1, 1) has a length of about 1.41 and is cut to 1, and the
  // clamped variant drops the sign.
  for (const Magnitude& m : std::vector<Magnitude>{{0, -1, -1, 1},
                                                   {0, -0.005f, 0.005f, 0.005f},
                                                   {1, 1, 1, 1},
                                                   {0.3f, 0.4f, 0.5f, 0.5f},
                                                   {0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << m.x << ", " << m.y);
    EXPECT_NEAR(rules::inputMagnitude(m.x, m.y), m.signedValue, 1e-6f);
    EXPECT_NEAR(rules::inputMagnitudeClamped(m.x, m.y), m.clamped, 1e-6f);
  }
}

TEST(BodyRules, OffsetTargetsByState) {
  // The z of each offset is its own index, so one number tells which offset was chosen: 0
  // standing, 1 running, 2 crouched, 3 in the air, 4 prone, 5 sideways.
  const rules::Offsets o{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}};
  using S = rules::Stance;
  struct Case {
    const char* name;
    rules::OffsetState state;
    std::optional<float> z;  // of the target, none: keep
  };
  // Several states apply at once in these rows, which pins their priority: prone beats running,
  // running forward beats being in the air, and the air beats the crouch. Backward input gives the
  // standing offset even with the run flag set. A speed of 0.1 under the threshold of 0.2 yields
  // no target for the forward run and the sideways step.
  const std::vector<Case> cases = {
      {"standing", {S::Stand, false, true, {0, 0}, 0, 0.2f}, 0},
      {"running forward", {S::Stand, true, true, {0, 1}, 5, 0.2f}, 1},
      {"running forward, too slow", {S::Stand, true, true, {0, 1}, 0.1f, 0.2f}, std::nullopt},
      {"running, in the air", {S::Stand, true, false, {0, 1}, 5, 0.2f}, 1},
      {"in the air", {S::Stand, false, false, {0, 1}, 5, 0.2f}, 3},
      {"crouched in the air", {S::Crouch, false, false, {0, 0}, 0, 0.2f}, 3},
      {"prone", {S::Prone, true, true, {0, 1}, 5, 0.2f}, 4},
      {"crouched", {S::Crouch, false, true, {0, 0}, 0, 0.2f}, 2},
      {"sideways", {S::Stand, false, true, {0.5f, 0}, 1, 0.2f}, 5},
      {"sideways, too slow", {S::Stand, false, true, {-0.5f, 0}, 0.1f, 0.2f}, std::nullopt},
      {"backwards", {S::Stand, true, true, {0, -1}, 5, 0.2f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = rules::offsetTarget(c.state, o);
    // This has to be an ASSERT: with a target where none is expected, the code below would read an
    // empty optional.
    ASSERT_EQ(target.has_value(), c.z.has_value());
    if (target) {
      EXPECT_EQ(target->z, *c.z);
    }
  }
  EXPECT_EQ(rules::stanceOffset(S::Crouch, o).z, 2);
  EXPECT_EQ(rules::stanceOffset(S::Prone, o).z, 4);
  EXPECT_EQ(rules::stanceOffset(S::Stand, o).z, 0);
}

TEST(BodyRules, AnimationSpeeds) {
  // The four speeds differ, so a result names its branch: 1.0 standing, 0.7 crouched, 1.5 for the
  // second flag and 0.5 for the first. The 9 passed as the last argument is none of them and shows
  // when the previous value is handed back.
  const rules::AnimationSpeeds s{1.0f, 0.7f, 1.5f, 0.5f};
  using S = rules::Stance;
  EXPECT_EQ(rules::animationSpeed({true, true, S::Stand}, s, 9), 0.5f) << "water first";
  EXPECT_EQ(rules::animationSpeed({false, true, S::Crouch}, s, 9), 1.5f);
  EXPECT_EQ(rules::animationSpeed({false, false, S::Crouch}, s, 9), 0.7f);
  EXPECT_EQ(rules::animationSpeed({false, false, S::Stand}, s, 9), 1.0f);
  EXPECT_EQ(rules::animationSpeed({false, false, S::Prone}, s, 9), 9) << "prone keeps the last";
  // The parameter with the speed: 0 at rest, never above the stance's value.
  for (float speed : {0.0f, 0.4f, 1.0f, 7.0f}) {
    const float p = rules::animationSpeedParameter(1.0f, speed, true);
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 1.0f);
    // Without the speed option the stance's value comes back whatever the speed, even at rest.
    EXPECT_EQ(rules::animationSpeedParameter(1.0f, speed, false), 1.0f);
  }
  EXPECT_EQ(rules::animationSpeedParameter(1.0f, 0.4f, true), 0.4f);
  EXPECT_EQ(rules::animationSpeedParameter(-1.0f, 3.0f, true), 0) << "no inverted range";
}

TEST(BodyRules, SpineAndAngledTurns) {
  // The direction (1, 0, 1) lies 45 to the right and fits the limits. The two below lie at 135 and
  // -135 and are cut to 60 and -60.
  EXPECT_NEAR(rules::spineAngle({1, 0, 1}, {-60, 60}), 45, 1e-4f);
  EXPECT_EQ(rules::spineAngle({1, 0, -1}, {-60, 60}), 60);
  EXPECT_EQ(rules::spineAngle({-1, 0, -1}, {-60, 60}), -60);
  using T = rules::AngledTurn;
  // Inner limits -30..30, outer -60..60.
  struct Case {
    float spine;
    T turn;
  };
  // The limits belong to the outer side: 29 stays, exactly 30 already follows, and exactly 60
  // already jumps.
  for (const Case& c : std::vector<Case>{{0, T::Stay},
                                         {29, T::Stay},
                                         {30, T::Follow},
                                         {-45, T::Follow},
                                         {60, T::Jump},
                                         {-70, T::Jump}}) {
    SCOPED_TRACE(c.spine);
    EXPECT_EQ(rules::angledTurn(c.spine, -30, 30, -60, 60), c.turn);
  }
  // The body faces 40 (the view at 100, 60 to its right): it turns 30 towards the view.
  EXPECT_EQ(rules::jumpedBodyYaw(100, 60, 60, 30), 70);
  // The mirrored case: the view is 60 to the left of a body facing 160, so turning 30 towards it
  // ends at 130, with 30 left between them.
  EXPECT_EQ(rules::jumpedBodyYaw(100, -60, 60, 30), 130);
  EXPECT_FLOAT_EQ(rules::spineBendFraction(1, 0.2f, 0.6f, 0.5f), 0.4f);
  EXPECT_EQ(rules::spineBendFraction(5, 0.2f, 0.6f, 1), 1) << "clamped";
}

// --- The rig ---

class Body : public test::RuntimeFixture {
 protected:
  // These point into the scene of the latest build. Another build or loadText replaces that scene,
  // so they must be fetched again before use.
  BodyAnimator* body = nullptr;
  engine::Animator* anim = nullptr;
  PlayerController* player = nullptr;
  Umbral::Player::HealthManager* health = nullptr;

  void TearDown() override {
    // The device type is process-wide: leave the default (Mobile) for the tests that follow.
    loadText(R"({"objects": [{"name": "S", "components": [
        {"type": "First_Person_Controller_Manager"}]}]})");
    RuntimeFixture::TearDown();
  }

  void build(const test::BodyRig& rig) {
    loadText(test::bodyRigText(rig));
    body = object("Player/Body").getComponent<BodyAnimator>();
    anim = object("Player/Body/Model").getComponent<engine::Animator>();
    player = object("Player").getComponent<PlayerController>();
    health = object("Player").getComponent<Umbral::Player::HealthManager>();
  }
};

TEST_F(Body, CreationChecksStopAtTheFirstMissingReference) {
  struct Case {
    test::BodyRig rig;
    const char* message;
  };
  // Four of the six rigs lack a second reference besides the expected one, so the expected message
  // has to win over another candidate. This fixes the order of the checks and not just their
  // texts.
  const std::vector<Case> cases = {
      {{.player = false, .health = false}, "Could not find Player Controller reference!"},
      {{.scripts = false}, "Could not find Script Manager reference!"},
      {{.health = false, .look = false},
       "Could not find Health Manager component in Player object!"},
      {{.look = false, .camera = false}, "Could not find Mouse Look component!"},
      {{.camera = false, .animator = false},
       "Script Manager does not have a Main Camera assigned!"},
      {{.animator = false}, "Could not find Animator component!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    logged->clear();
    build(c.rig);
    // Three frames, so that a check repeated in each update would be counted more than once.
    frames(3);
    const auto errors = logged->errors();
    const std::string expected = std::string("NullReferenceError: ") + c.message;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1) << "once, and nothing after";
    for (const std::string& e : errors)
      EXPECT_EQ(e.find("Ragdoll"), std::string::npos) << e;
  }
}

TEST_F(Body, ParametersFollowTheController) {
  build({.bodyFields = R"("AdjustSmooth": 10, "TurnSmooth": 10, "crouchOffset": [0, -0.5, -0.2],
                          "animWalkSpeed": 1.2)"});
  frames(16);
  for (const std::string& e : logged->errors())
    ADD_FAILURE() << e;
  EXPECT_EQ(BodyAnimatorTestAccess::parts(*body), 3u);
  EXPECT_TRUE(anim->getBool("Idle"));
  EXPECT_EQ(anim->getFloat("AnimationSpeed"), 0) << "at rest with the speed";
  for (const char* name : {"Jump", "Run", "Crouch", "ClimbLadder"})
    EXPECT_FALSE(anim->getBool(name)) << name;
  for (auto* b : {object("Player/Body/Model/Hips").getComponent<engine::RigidBody>()})
    EXPECT_TRUE(b->isKinematic) << "the ragdoll waits";

  // The override holds the axis in the following frames until it is replaced or cleared with
  // nullopt.
  engine.input().setAxisOverride("Vertical", 1);
  frames(64);
  EXPECT_FALSE(anim->getBool("Idle")) << "walking";
  EXPECT_NEAR(anim->getFloat("Movement"), 1, 1e-4f);
  EXPECT_GT(anim->getFloat("AnimationSpeed"), 0.5f);
  EXPECT_LE(anim->getFloat("AnimationSpeed"), 1.2f) << "never above the stance's speed";
  engine.input().setAxisOverride("Vertical", -1);
  frames(64);
  EXPECT_NEAR(anim->getFloat("Movement"), -1, 1e-4f) << "backwards";
  // Released before the crouch, so the offset is judged with the player at rest and not while
  // walking backwards.
  engine.input().setAxisOverride("Vertical", std::nullopt);

  player->SetPlayerState(PlayerController::CharacterState::Crouch);
  frames(64);
  EXPECT_TRUE(anim->getBool("Crouch"));
  const Vec3 at = body->transform().localPosition();
  // Easing approaches the target without having to land on it, hence the tolerance of 0.02 around
  // the -0.5 given in the fields.
  EXPECT_NEAR(at.y, -0.5f, 0.02f) << "eased to the crouch offset";
  EXPECT_NEAR(at.z, -0.2f, 0.02f);
}

TEST_F(Body, DeathDropsTheRagdollOnceWithTheCameraOnIt) {
  // The holder starts directly below the player, and the new parent is the last link of the
  // ragdoll chain, so a moved holder can be told apart by its path.
  build({.bodyFields = R"("ragdollDeath": true, "CameraRoot": "Player/Holder",
                          "NewDeathCamParent": "Player/Body/Model/Hips/Spine/Head")"});
  frames(8);
  for (const std::string& e : logged->errors())
    ADD_FAILURE() << e;
  health->isDead = true;
  frames(1);
  EXPECT_TRUE(BodyAnimatorTestAccess::death(*body));
  EXPECT_FALSE(anim->enabled());
  EXPECT_FALSE(player->CharacterControl().enabled());
  // The lookup is itself a check: this path exists only once death has moved the holder below the
  // head.
  engine::Transform& holder = object("Player/Body/Model/Hips/Spine/Head/Holder").transform();
  EXPECT_EQ(holder.localPosition(), Vec3(0, 0, 0)) << "the camera rig sits on the head";

  health->isDead = false;  // no coming back
  // Three seconds at 64 frames each let the parts fall and settle before their height and speed
  // are read.
  frames(3 * 64);
  EXPECT_TRUE(BodyAnimatorTestAccess::death(*body));
  EXPECT_FALSE(anim->enabled());
  for (const char* path : {"Player/Body/Model/Hips", "Player/Body/Model/Hips/Spine",
                           "Player/Body/Model/Hips/Spine/Head"}) {
    SCOPED_TRACE(path);
    auto* part = object(path).getComponent<engine::RigidBody>();
    EXPECT_FALSE(part->isKinematic);
    const float y = part->transform().position().y;
    EXPECT_LT(y, 0.3f) << "fell";
    // The lower bound catches a part that sank into the floor or fell through it, which the upper
    // bound alone would accept.
    EXPECT_GT(y, 0.05f) << "and lies on the floor";
    EXPECT_LT(glm::length(part->velocity()), 0.1f) << "at rest";
  }
  // The controller still holds the camera holder at its stance height, now above the head.
  engine::Transform& head = object("Player/Body/Model/Hips/Spine/Head").transform();
  EXPECT_EQ(holder.parent(), &head);
  EXPECT_LT(holder.position().y, 1.2f) << "the camera came down with the head";
  // The streamed text is evaluated only when the check fails, so the index never meets an empty
  // list.
  EXPECT_TRUE(logged->errors().empty()) << logged->errors()[0];
}

TEST_F(Body, TheMeshesBelowFollowTheShadowVisibilityAndProneSwitches) {
  build({.bodyFields = R"("enableShadows": false, "visibleToCamera": false, "InvisibleLayer": 11,
                          "proneDisableBody": true, "proneOffset": [0, -0.8, -0.5],
                          "AdjustSmooth": 20, "ragdollDeath": true)",
         .skin = true});
  auto* skin = object("Player/Body/Model/Skin").getComponent<engine::SkinnedMeshRenderer>();
  frames(2);
  EXPECT_FALSE(skin->castShadows);
  EXPECT_EQ(skin->gameObject().layer(), 11);
  EXPECT_TRUE(skin->enabled());
  player->SetPlayerState(PlayerController::CharacterState::Prone);
  frames(64);
  EXPECT_FALSE(skin->enabled()) << "settled into the prone offset";
  player->SetPlayerState(PlayerController::CharacterState::Stand);
  frames(64);
  // The mesh must be back on before the death check below, which reads the height of a skinned
  // vertex.
  EXPECT_TRUE(skin->enabled());
  // The mesh follows the ragdoll's parts once the body dies.
  const engine::Vec3 top = skin->skinnedVertices()[2];
  health->isDead = true;
  frames(2 * 64);
  EXPECT_LT(skin->skinnedVertices()[2].y, top.y - 0.5f) << "the head's vertex came down";
}

TEST_F(Body, TheAngledBodyStaysInsideItsBandAndFollowsTheViewBeyond) {
  // The body 0.3 m behind the camera: turning the view moves the camera round it.
  build({.bodyFields = R"("angledBody": true, "minAngleBody": -30, "maxAngleBody": 30,
                          "minBodyMaxDeadzone": -60, "maxBodyMaxDeadzone": 60,
                          "spineMaxRotation": [-90, 90], "rotateBodySpeed": 4)",
         .bodyZ = -0.3f});
  auto* look = object("Player/Holder").getComponent<Umbral::Player::MouseLook>();
  // Gives the yaw as a signed angle around 0, so a reading of 359.9 counts as -0.1 and the
  // tolerances work on both sides.
  const auto bodyYaw = [&] { return engine::deltaAngle(0, body->transform().eulerAngles().y); };
  frames(8);
  EXPECT_NEAR(bodyYaw(), 0, 0.5f);
  for (float view : {10.0f, 20.0f, -25.0f}) {
    SCOPED_TRACE(view);
    look->SetRotation({view, 0});
    frames(32);
    EXPECT_NEAR(bodyYaw(), 0, 0.5f) << "inside the band the body keeps its yaw";
  }
  // 45 lies between the inner limit of 30 and the outer one of 60, so this is the following turn
  // and not the jump.
  look->SetRotation({45, 0});
  frames(64);
  EXPECT_NEAR(bodyYaw(), 45, 2) << "past the inner limit it follows the view";
  // Both views pass the outer limit of 60. From a body near 45, 120 is about 75 away. That turn
  // leaves the body within 31 of 120, so -40 is then at least 129 away.
  for (float view : {120.0f, -40.0f}) {
    SCOPED_TRACE(view);
    look->SetRotation({view, 0});
    frames(2 * 64);
    EXPECT_LT(std::abs(engine::deltaAngle(view, bodyYaw())), 31)
        << "a turn past the outer limit brings the body back within the band";
  }
}

// The counterpart of the ragdoll death: here death switches off the animator alone, while the
// character control stays enabled and the hips stay kinematic.
TEST_F(Body, DeathWithoutTheRagdollStillStopsTheAnimator) {
  build({});
  frames(4);
  health->isDead = true;
  frames(32);
  EXPECT_TRUE(BodyAnimatorTestAccess::death(*body));
  EXPECT_FALSE(anim->enabled());
  EXPECT_TRUE(player->CharacterControl().enabled()) << "the ragdoll ran again with false";
  EXPECT_TRUE(object("Player/Body/Model/Hips").getComponent<engine::RigidBody>()->isKinematic);
}

}  // namespace
