// The player controller's rules by tables, without a scene: each row is a situation and what
// the rule makes of it.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/CharacterControl.h"
#include "player/PlayerRules.h"

namespace {

using engine::Vec3;
using Stance = PlayerController::CharacterState;
namespace R = PlayerRules;

// A power of two, so a frame's change such as 8 x 1/64 = 0.125 is exact in float and adds no
// rounding of its own.
constexpr float kDt = 1.0f / 64;

// With the stamina gate off the key alone decides. With it on, a new run needs stamina above 0,
// while a run already requested lasts as long as the key is held, even at 0.
TEST(PlayerRules, RunRequestThroughTheStaminaGate) {
  struct Case {
    bool key, runPressed, staminaOn;
    float stamina;
    bool expected;
  } cases[] = {
      {true, false, false, -5, true},  // without stamina the key is the request
      {false, true, false, 5, false},
      {true, false, true, 0.5f, true},   // a run starts with some stamina left...
      {true, false, true, 0, false},     // ...and not with none
      {true, true, true, 0, true},       // a run in progress goes on while the key is held
      {false, true, true, 0, false},     // a released key ends it
      {false, true, true, -0.1f, true},  // unless stamina has gone below zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::runRequest(c.key, c.runPressed, c.staminaOn, c.stamina), c.expected)
        << "key " << c.key << " running " << c.runPressed << " stamina " << c.staminaOn << " "
        << c.stamina;
}

// proneTimeStart carries a P press into the next frame: the second row returns it set, and feeding
// that back gives the third row, which asks for crouch and clears it. With consoleToProneTime at 0
// it comes back still set.
TEST(PlayerRules, StanceRequestsFirstMatchWins) {
  struct Case {
    bool ctrl, p, proneTimeStart;
    float consoleToProneTime;
    R::StanceRequests expected;
  } cases[] = {
      {true, true, true, 0.5f, {true, false, false}},    // Ctrl beats P
      {false, true, false, 0.5f, {false, true, true}},   // P asks for prone, crouch next frame
      {false, false, true, 0.5f, {true, false, false}},  // ...which is this frame
      {false, false, true, 0, {false, false, true}},     // no follow-up when the time is 0
      {false, false, false, 0.5f, {false, false, false}},
  };
  for (const Case& c : cases) {
    const R::StanceRequests r =
        R::stanceRequests(c.ctrl, c.p, c.proneTimeStart, c.consoleToProneTime);
    EXPECT_EQ(r.crouch, c.expected.crouch);
    EXPECT_EQ(r.prone, c.expected.prone);
    EXPECT_EQ(r.proneTimeStart, c.expected.proneTimeStart);
  }
}

TEST(PlayerRules, RunningNeedsStandingForwardInputAboveHalfAndNoZoom) {
  struct Case {
    Stance stance;
    bool inWater, controllable, runPressed;
    float inputY;
    bool zoom, expected;
  } cases[] = {
      {Stance::Stand, false, true, true, 0.51f, false, true},
      {Stance::Stand, false, true, true, 0.5f, false, false},  // exactly half does not run
      {Stance::Stand, false, true, true, 1, true, false},      // zoom
      {Stance::Crouch, false, true, true, 1, false, false},
      {Stance::Prone, false, true, true, 1, false, false},
      {Stance::Stand, true, true, true, 1, false, false},    // water
      {Stance::Stand, false, false, true, 1, false, false},  // no control
      {Stance::Stand, false, true, false, 1, false, false},  // no request
      {Stance::Stand, false, true, true, -1, false, false},  // backwards
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::isRunning(c.stance, c.inWater, c.controllable, c.runPressed, c.inputY, c.zoom),
              c.expected)
        << "stance " << static_cast<int>(c.stance) << " input " << c.inputY;
}

// Several rows set more than one condition to pin the order: prone and crouch come before zoom,
// water and running. Running alone builds on the previous speed; the other rows jump straight to a
// fixed one.
TEST(PlayerRules, GroundSpeedByStanceRisesIntoARunAndDropsToAWalk) {
  const PlayerController::BasicSettings s;  // walk 3, run 7, crouch 2, prone 1, water 2
  struct Case {
    Stance stance;
    bool zoom, inWater, running;
    float speed, expected;
  } cases[] = {
      {Stance::Prone, true, true, true, 5, 1},        {Stance::Crouch, true, true, true, 5, 2},
      {Stance::Stand, true, true, true, 5, 2},         // zoom before water and running
      {Stance::Stand, false, true, true, 5, 2},        // water before running
      {Stance::Stand, false, false, true, 3, 3.125f},  // +8 m/s² x 1/64 s
      {Stance::Stand, false, false, true, 6.99f, 7},   // and no further than runSpeed
      {Stance::Stand, false, false, false, 7, 3},      // back to a walk at once
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(R::groundSpeed(c.stance, c.zoom, c.inWater, c.running, c.speed, s, kDt),
                    c.expected)
        << "stance " << static_cast<int>(c.stance) << " from " << c.speed;
}

// Input and anti-bump part are both multiplied by the speed, so 0.75 at 3 m/s gives -2.25. Full
// diagonal input covers 4.24 m/s over the ground, not 3.
TEST(PlayerRules, GroundDirectionFollowsTheFacingWithTheAntiBumpPart) {
  EXPECT_EQ(R::groundDirection(engine::Quat{1, 0, 0, 0}, {1, 1}, 0.75f, 3), Vec3(3, -2.25f, 3))
      << "the input is not normalised";
  const Vec3 turned = R::groundDirection(engine::quatFromEuler({0, 90, 0}), {0, 1}, 0.75f, 2);
  EXPECT_NEAR(turned.x, 2, 1e-5f) << "turned right, forward is +x";
  EXPECT_NEAR(turned.y, -1.5f, 1e-5f);
  EXPECT_NEAR(turned.z, 0, 1e-5f);
}

// The ray's normal replaces the contact's when both are on the same object, and a ray that finds
// nothing leaves the contact's. A ray on another object gives neither: the normal is zero and
// nothing slides, although both normals in that row are steep.
TEST(PlayerRules, TheSlopeComesFromTheRayOnTheContactsObjectOrFromTheContact) {
  const Vec3 steep = glm::normalize(Vec3{0, 1, 1.2f});  // about 50 degrees
  const Vec3 flat{0, 1, 0};
  const float limit = 44.8f;
  struct Case {
    const char* what;
    bool hasContact;
    Vec3 contact;
    bool rayHit, rayOnContact;
    Vec3 ray;
    Vec3 normal;
    bool slides;
  } cases[] = {
      {"no contact yet", false, steep, true, true, steep, {0, 0, 0}, false},
      {"ray on the contact's object", true, flat, true, true, steep, steep, true},
      {"ray on another object", true, steep, true, false, steep, {0, 0, 0}, false},
      {"ray finds nothing", true, steep, false, false, flat, steep, true},
      {"flat ground", true, flat, true, true, flat, flat, false},
  };
  for (const Case& c : cases) {
    const R::Slope s =
        R::slopeFrom(c.hasContact, c.contact, c.rayHit, c.rayOnContact, c.ray, limit);
    EXPECT_EQ(s.normal, c.normal) << c.what;
    EXPECT_EQ(s.slides, c.slides) << c.what;
  }
  // At the limit itself the ground holds.
  const float a = limit * engine::kDegToRad;
  const Vec3 atLimit{0, std::cos(a), std::sin(a)};
  // Measured back from the vector because the trip through radians, cosine and sine may not return
  // exactly 44.8. Used as the limit, it makes angle and limit equal, which must not slide.
  const float measured = engine::angleBetween(atLimit, engine::kUp);
  EXPECT_FALSE(R::slopeFrom(true, atLimit, false, false, flat, measured).slides);
  EXPECT_TRUE(R::slopeFrom(true, atLimit, false, false, flat, measured - 0.01f).slides);
}

// The length of moveDirection is the starting speed, and the table compares lengths alone. The
// first row has 0.22 m/s, is raised to 1 and gains 5/64 to reach 1.078; the third has 9.22 and is
// cut to 6; the last goes from 3.162 to 3.240.
TEST(PlayerRules, ASlideStartsAtOneMetreASecondGainsSpeedAndIsCapped) {
  PlayerController::SlidingSettings s;
  s.maxSlideSpeed = 6;
  const Vec3 n = glm::normalize(Vec3{0, 1, 1});  // 45 degrees, downhill towards +z
  struct Case {
    Vec3 moveDirection;
    float inputX;
    float speed;
  } cases[] = {
      {{0, -0.1f, 0.2f}, 0, 1 + 5 * kDt},           // below 1 m/s starts at 1, then gains 5 m/s²
      {{0, 0.5f, 0.2f}, 0, 1},                      // moving up: no gain
      {{0, -2, 9}, 0, 6},                           // never above the cap
      {{0, -1, 3}, 1, std::sqrt(10.0f) + 5 * kDt},  // steering turns, it does not speed up
  };
  for (const Case& c : cases) {
    const Vec3 v = R::slideVelocity(c.moveDirection, n, c.inputX, s, kDt);
    EXPECT_NEAR(glm::length(v), c.speed, 1e-5f);
  }
  // Pushed downhill: from rest the slide runs towards +z, and steering adds world z.
  EXPECT_GT(R::slideVelocity({0, 0, 0}, n, 0, s, kDt).z, 0);
  // With steering off and a flat normal there is nothing to make a direction from. Normalising a
  // zero vector would give NaN, which the exact comparison with zero would reject.
  s.slideControl = false;
  EXPECT_EQ(R::slideVelocity({0, 0, 0}, {0, 1, 0}, 1, s, kDt), Vec3(0, 0, 0))
      << "no push on flat ground, no steering: no direction";
}

// Each frame takes off 100/64 = 1.5625 m/s. Twelve frames leave 20 - 18.75 = 1.25, still above the
// limit of 1, and the thirteenth goes under it.
TEST(PlayerRules, TheRunOutBrakesInAStraightLine) {
  const PlayerController::SlidingSettings s;  // ends at 1 m/s, brakes at 100 m/s²
  Vec3 v{0, 0, -20};
  int frames = 0;
  while (R::runningOut(v, s)) {
    v = R::runOutVelocity(v, s, kDt);
    ++frames;
  }
  EXPECT_EQ(frames, 13) << "20 m/s runs out in about 0.2 s";
  EXPECT_EQ(v.x, 0);
  // maxAdditionalFriction is compared with a speed: it is the 1 m/s at or below which the run-out
  // has ended.
  EXPECT_LE(glm::length(v), s.maxAdditionalFriction);
  EXPECT_FALSE(R::runningOut({0, 0, 1}, s)) << "exactly the limit has run out";
}

// The speed kept depends on how squarely the wall is hit. Head-on, 10 m/s comes back as 10 x 0.2 =
// 2; a glancing hit keeps about 99% along the wall. A ceiling's normal has no horizontal part to
// reflect in, so x and z pass unchanged.
TEST(PlayerRules, AirborneWallsRicochetAndCeilingsLeaveTheHorizontalVelocity) {
  struct Case {
    const char* what;
    Vec3 v, normal;
    Vec3 expected;
  } cases[] = {
      {"head-on into a wall", {0, 1, 10}, {0, 0, -1}, {0, 1, -2}},
      {"a ceiling while rising", {3, 8, 1}, {0, -1, 0}, {3, 8, 1}},
      {"glancing", {10, -2, 0.1f}, {0, 0, -1}, {9.9f * 1.0f, -2, -0.1f}},
  };
  for (const Case& c : cases) {
    const Vec3 r = R::ricochet(c.v, c.normal, 0.2f);
    EXPECT_NEAR(r.x, c.expected.x, 0.02f) << c.what;
    EXPECT_EQ(r.y, c.v.y) << c.what << ": the vertical part is the handler's to leave";
    EXPECT_NEAR(r.z, c.expected.z, 0.02f) << c.what;
  }
  EXPECT_TRUE(R::ricochets({0, 0, -1}, false, true));
  EXPECT_TRUE(R::ricochets({0, -1, 0}, false, true)) << "ceilings count";
  EXPECT_FALSE(R::ricochets({0, 0, -1}, true, true)) << "never on the ground";
  EXPECT_FALSE(R::ricochets({0, 0, -1}, false, false)) << "switched off";
  // Normalised, y is 0.196: a face leaning back by about 11 degrees is already a slope and not a
  // wall.
  EXPECT_FALSE(R::ricochets(glm::normalize(Vec3{0, 0.2f, -1}), false, true)) << "a slope";
}

// The collision flags are a bit mask. Contact from below alone is standing, but a side bit set
// beside it makes the object pushable.
TEST(PlayerRules, PushesWhatThePlayerDoesNotOnlyStandOn) {
  using engine::kCollidedBelow;
  using engine::kCollidedSides;
  EXPECT_FALSE(R::pushes(kCollidedBelow, true, false)) << "standing on it";
  EXPECT_TRUE(R::pushes(kCollidedBelow | kCollidedSides, true, false));
  EXPECT_TRUE(R::pushes(kCollidedSides, true, false));
  EXPECT_FALSE(R::pushes(kCollidedSides, true, true)) << "kinematic";
  EXPECT_FALSE(R::pushes(kCollidedSides, false, false)) << "no body";
  // The downward part is dropped and the rest is not stretched back to full length: 0.707 x 2 =
  // 1.414 along x, where a level move would give 2.
  const Vec3 push = R::pushVelocity(glm::normalize(Vec3{1, -1, 0}), 2);
  EXPECT_NEAR(push.x, std::sqrt(2.0f), 1e-5f) << "less than pushSpeed when the move went down";
  EXPECT_EQ(push.y, 0) << "horizontal only";
}

// Both requests toggle with standing, except that a crouch request from prone goes to crouch. Room
// is needed for each change but those that end prone, so even standing to crouch asks for it.
TEST(PlayerRules, StanceRequestsAndShapes) {
  struct Change {
    Stance from;
    bool prone;
    Stance to;
    bool needsRoom;
  } changes[] = {
      {Stance::Stand, false, Stance::Crouch, true}, {Stance::Crouch, false, Stance::Stand, true},
      {Stance::Prone, false, Stance::Crouch, true}, {Stance::Stand, true, Stance::Prone, false},
      {Stance::Crouch, true, Stance::Prone, false}, {Stance::Prone, true, Stance::Stand, true},
  };
  for (const Change& c : changes) {
    const R::StanceChange r = c.prone ? R::proneRequest(c.from) : R::crouchRequest(c.from);
    EXPECT_EQ(r.to, c.to);
    EXPECT_EQ(r.needsRoom, c.needsRoom);
  }
  const PlayerController::ControllerAdjustments a;
  const PlayerController::ControllerSettings s;
  // Height and centre belong together: centre minus half the height is -1 in all three stances (0
  // - 1, -0.3 - 0.7, -0.7 - 0.3), so the bottom of the shape stays put. A new height needs its
  // centre moved by half the difference.
  struct Shape {
    Stance stance;
    float height;
    Vec3 center;
    float camera, threshold;
  } shapes[] = {
      {Stance::Stand, 2, {0, 0, 0}, 0.9f, 8},
      {Stance::Crouch, 1.4f, {0, -0.3f, 0}, 0.2f, 4},
      {Stance::Prone, 0.6f, {0, -0.7f, 0}, -0.4f, 4},  // prone uses the crouch threshold
  };
  for (const Shape& e : shapes) {
    const R::StanceShape r = R::stanceShape(e.stance, a, s);
    EXPECT_FLOAT_EQ(r.height, e.height);
    EXPECT_EQ(r.center, e.center);
    EXPECT_FLOAT_EQ(r.cameraHeight, e.camera);
    EXPECT_FLOAT_EQ(r.fallDamageThreshold, e.threshold);
  }
}

// The last three rows each differ from the first in one input, so each of the three blocks the
// jump by itself.
TEST(PlayerRules, TheJumpKeyJumpsStandingAndStandsUpOtherwise) {
  using J = R::JumpAction;
  struct Case {
    bool controllable, pressed, ladder;
    Stance stance;
    J expected;
  } cases[] = {
      {true, true, false, Stance::Stand, J::Jump},
      {true, true, false, Stance::Crouch, J::StandUp},
      {true, true, false, Stance::Prone, J::StandUp},
      {false, true, false, Stance::Stand, J::None},
      {true, false, false, Stance::Stand, J::None},
      {true, true, true, Stance::Stand, J::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::jumpAction(c.controllable, c.pressed, c.ladder, c.stance), c.expected)
        << "stance " << static_cast<int>(c.stance);
}

// The formula is run backwards: a body leaving the ground at v rises v²/(2|g|). For 1.2 m, v is
// the root of 2 x 1.2 x 19.62 = 47.09, about 6.86 m/s.
TEST(PlayerRules, TheTakeOffSpeedPeaksAtTheJumpHeight) {
  const float g = -19.62f;
  for (float height : {0.5f, 1.2f, 7.0f}) {
    const float v = R::jumpSpeed(height, g);
    EXPECT_NEAR(v * v / (2 * -g), height, 1e-5f) << "v² = 2 h |g|";
  }
  EXPECT_EQ(R::jumpSpeed(1.2f, 19.62f), 0) << "gravity pulling up: no jump, not NaN";
  EXPECT_EQ(R::jumpSpeed(0, g), 0);
}

// highest is carried between frames, so the first airborne frame must ignore it: the first row
// still holds 9, and keeping that would add 6 m to a fall that starts at 3. Later, y above lastY
// means rising.
TEST(PlayerRules, AFallIsMeasuredFromTheTopOfTheArcOrWhereTheGroundWasLeft) {
  struct Case {
    const char* what;
    bool wasFalling;
    float highest, y, lastY, expected;
  } cases[] = {
      {"the first airborne frame starts the fall", false, 9, 3, 5, 3},
      {"still rising, the top moves up", true, 3, 3.2f, 3.1f, 3.2f},
      {"falling, the top stays", true, 3.2f, 3.0f, 3.1f, 3.2f},
      {"level, the top stays", true, 3.2f, 3.0f, 3.0f, 3.2f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::fallStart(c.wasFalling, c.highest, c.y, c.lastY), c.expected) << c.what;
}

// Both bounds are strict, and a fall equal to the threshold is neither hard nor soft. The same 5 m
// is soft against 8 but hard against 4, the threshold for crouch and prone. A negative fall is a
// landing above the start.
TEST(PlayerRules, LandingsAreHardAboveTheThresholdAndSoftAboveTheShortestFall) {
  using L = R::Landing;
  struct Case {
    float fall, threshold;
    L expected;
  } cases[] = {
      {10, 8, L::Hard},   {5, 8, L::Soft},
      {5, 4, L::Hard},    {8, 8, L::None},  // exactly: none
      {0.5f, 8, L::None}, {0.51f, 8, L::Soft},
      {0.2f, 8, L::None}, {-3, 8, L::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::landing(c.fall, c.threshold, 0.5f), c.expected)
        << c.fall << " m against " << c.threshold;
  // What each landing gives: the kick, its random turn's range, and the landing steps.
  const R::Kick soft = R::landingKick(L::Soft, 0.5f), hard = R::landingKick(L::Hard, -1.5f);
  // The second argument passes through as the offset's y, while x and the time are fixed by the
  // kind of landing. The turns used here stay within the ranges checked below.
  EXPECT_EQ(soft.offset, Vec3(7, 0.5f, 0));
  EXPECT_FLOAT_EQ(soft.time, 0.15f);
  EXPECT_EQ(hard.offset, Vec3(12, -1.5f, 0));
  EXPECT_FLOAT_EQ(hard.time, 0.1f);
  EXPECT_EQ(R::kickTurnRange(L::Soft), 1);
  EXPECT_EQ(R::kickTurnRange(L::Hard), 2);
  EXPECT_TRUE(R::landingSteps(L::Soft, Stance::Prone));
  EXPECT_TRUE(R::landingSteps(L::Hard, Stance::Crouch));
  EXPECT_FALSE(R::landingSteps(L::Hard, Stance::Prone)) << "a hard landing prone only kicks";
  EXPECT_FALSE(R::landingSteps(L::None, Stance::Stand));
}

TEST(PlayerRules, AirControlSteersAtTheGroundSpeedInThePlayersFrame) {
  const Vec3 v = R::airVelocity(engine::quatFromEuler({0, 90, 0}), {9, -4, 9}, 0, 1, 3);
  EXPECT_NEAR(v.x, 3, 1e-5f) << "forward of a player turned right is +x";
  EXPECT_NEAR(v.y, -4, 1e-5f) << "the fall goes on";
  EXPECT_NEAR(v.z, 0, 1e-5f) << "the take-off velocity is replaced";
}

TEST(PlayerRules, FlightKeepsTheLastSteeringAndSinksSlowly) {
  const engine::Quat facing{1, 0, 0, 0};
  const float dt = 1.0f / 60;
  R::Flight f{};
  // Ten seconds, long enough for both easings to settle. Each step's modifier and velocity must go
  // back into the next, or nothing would build up.
  for (int i = 0; i < 600; ++i)
    f = R::flightStep(f.modifier, 1, 0, facing, f.velocity, dt);
  EXPECT_NEAR(f.modifier.x, 1, 1e-3f) << "the steering follows the input";
  EXPECT_NEAR(f.velocity.x, 2, 1e-2f) << "the velocity eases to twice the steering";
  // The two opposite pulls settle the vertical steering at -t / (2 - t).
  const float t = 1.5f * dt;
  // With t = 0.025 this is about -0.0127, and the velocity settles at twice that. Another frame
  // time settles at another sink.
  EXPECT_NEAR(f.modifier.y, -t / (2 - t), 1e-5f);
  EXPECT_NEAR(f.velocity.y, -0.025f, 1e-3f) << "about -0.025 m/s at 60 frames per second";
  for (int i = 0; i < 60; ++i)
    f = R::flightStep(f.modifier, 0, 0, facing, f.velocity, dt);
  EXPECT_NEAR(f.modifier.x, 1, 1e-3f) << "released input keeps the last steering";
  EXPECT_NEAR(f.velocity.x, 2, 1e-2f) << "and the drift";
  // One frame is enough because direction follows the facing at once, while velocity eases.
  // Steering of 1 to the right points to -z when the player faces +x, and doubled it is -2.
  f = R::flightStep(f.modifier, 0, 0, engine::quatFromEuler({0, 90, 0}), f.velocity, dt);
  EXPECT_NEAR(f.direction.z, -2, 1e-3f) << "the steering is in the player's frame";

  const R::FlightSwitch off = R::flightSwitch(true, {1, 2, 3});
  EXPECT_FALSE(off.flyControl);
  EXPECT_EQ(off.flyDirection, Vec3(0, 0, 0)) << "touching the ground ends the flight";
  const R::FlightSwitch on = R::flightSwitch(false, {1, 2, 3});
  EXPECT_TRUE(on.flyControl);
  EXPECT_EQ(on.flyDirection, Vec3(1, 2, 3));
}

// Keep is what the other rules leave over: running above the crouch speed of 2 and up to the
// walking speed of 3, and walking at exactly 2. There the clip already playing goes on.
TEST(PlayerRules, HeadBobFirstMatchWins) {
  using B = R::Bob;
  struct Case {
    const char* what;
    bool steady, running;
    float speed;
    B expected;
  } cases[] = {
      {"held steady beats everything", true, true, 6, B::Idle},
      {"running faster than a walk", false, true, 3.01f, B::Run},
      {"walking faster than a crouch", false, false, 3, B::Walk},
      {"walking, even fast", false, false, 6, B::Walk},
      {"slower than a crouch", false, false, 1.99f, B::Breath},
      {"standing still", false, false, 0, B::Breath},
      {"running slowly keeps the clips", false, true, 2.5f, B::Keep},
      {"running at walking speed keeps them", false, true, 3, B::Keep},
      {"exactly the crouch speed keeps them", false, false, 2, B::Keep},
      {"running very slowly breathes", false, true, 1, B::Breath},
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::groundBob(c.steady, c.running, c.speed, 3, 2), c.expected) << c.what;
}

// Each draining frame sets the wait back to 2 s, so the countdown begins once draining ends. If
// less is left than a frame takes, 1/128 against 1/64, stamina stops at 0 and the run request is
// cleared. Refilling begins when the wait is over.
TEST(PlayerRules, StaminaDrainsWhileRunningOnLandWaitsThenRefills) {
  PlayerController::PlayerStamina s;  // max 1, 1 a second each way, wait 2 s
  struct Case {
    const char* what;
    bool running, inWater, runPressed;
    float stamina, wait;
    R::Stamina expected;
  } cases[] = {
      {"running drains and restarts the wait",
       true,
       false,
       true,
       0.5f,
       0.3f,
       {0.5f - kDt, 2, true}},
      {"the last of it ends the run request", true, false, true, kDt / 2, 0, {0, 2, false}},
      {"at 0 the request stays off", true, false, false, 0, 2, {0, 2, false}},
      {"walking, the wait counts down", false, false, true, 0.2f, 1, {0.2f, 1 - kDt, true}},
      {"then it refills", false, false, false, 0.2f, 0, {0.2f + kDt, 0, false}},
      {"a negative wait ends at 0", false, false, false, 0.2f, -0.5f, {0.2f + kDt, 0, false}},
      {"never past the maximum", false, false, false, 1 - kDt / 2, 0, {1, 0, false}},
      {"in water it refills even while running", true, true, true, 0.2f, 0, {0.2f + kDt, 0, true}},
  };
  for (const Case& c : cases) {
    const R::Stamina r =
        R::staminaStep(c.running, c.inWater, c.runPressed, c.stamina, c.wait, s, kDt);
    EXPECT_FLOAT_EQ(r.stamina, c.expected.stamina) << c.what;
    EXPECT_FLOAT_EQ(r.regenWait, c.expected.regenWait) << c.what;
    EXPECT_EQ(r.runPressed, c.expected.runPressed) << c.what;
  }
  // Without regeneration nothing stops the countdown at 0. Switching it on again later meets a
  // negative wait, the case in the table above, and the first refilling frame sets it to 0.
  s.autoRegenerate = false;
  const R::Stamina off = R::staminaStep(false, false, false, 0.2f, 0, s, kDt);
  EXPECT_FLOAT_EQ(off.stamina, 0.2f) << "no regeneration by itself";
  EXPECT_FLOAT_EQ(off.regenWait, -kDt) << "the wait counts on below 0";
}

// The cost is cut off rather than refused: 0.1 - 0.3 gives 0, and the wait restarts at 2 s even
// when there was nothing left to take.
TEST(PlayerRules, AJumpCostsItsExhaustionDownToZeroAndRestartsTheWait) {
  PlayerController::PlayerStamina s;
  s.jumpExhaustion = 0.3f;
  s.waterJumpExhaustion = 0.5f;
  EXPECT_FLOAT_EQ(R::jumpCost(false, 1, s).stamina, 0.7f);
  EXPECT_FLOAT_EQ(R::jumpCost(true, 1, s).stamina, 0.5f);
  EXPECT_FLOAT_EQ(R::jumpCost(false, 0.1f, s).stamina, 0) << "never below 0";
  EXPECT_FLOAT_EQ(R::jumpCost(false, 0, s).regenWait, 2);
  EXPECT_FLOAT_EQ(R::restoredStamina(0.2f, 50, 1), 0.7f) << "hundredths";
  EXPECT_FLOAT_EQ(R::restoredStamina(0.2f, 100, 1), 1) << "up to the maximum";
}

// Input size matters just for the dead zone: 0.11 gives a full 1, and 0.1 itself is still inside.
TEST(PlayerRules, ClimbingNeedsMoreThanATenthOfInputAndTheFoamFollowsTheSwimmer) {
  EXPECT_EQ(R::climbDirection(0.1f), 0);
  EXPECT_EQ(R::climbDirection(-0.1f), 0);
  EXPECT_EQ(R::climbDirection(0.11f), 1);
  EXPECT_EQ(R::climbDirection(-0.11f), -1);
  using F = R::Foam;
  // Leaving the water or being on a ladder removes the foam whatever the speed. Otherwise the
  // current state counts: Play is given when foam is not yet playing and Stop when it is, so
  // neither is repeated every frame.
  struct Case {
    bool inWater, ladder;
    float speed;
    bool playing;
    F expected;
  } cases[] = {
      {false, false, 3, true, F::Remove},  {true, true, 3, true, F::Remove},
      {true, false, 3, false, F::Play},    {true, false, 3, true, F::Keep},
      {true, false, 0.01f, true, F::Stop}, {true, false, 0, false, F::Keep},
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::foamStep(c.inWater, c.ladder, c.speed, c.playing), c.expected)
        << c.inWater << c.ladder << " " << c.speed << " " << c.playing;
}

}  // namespace
