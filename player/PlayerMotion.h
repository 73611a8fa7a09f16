#pragma once
// The player controller's moving state in one copyable struct: saving, replaying or rolling
// back the player's motion is an assignment. The controller's published state (stance,
// running, speeds, the flags other components read) stays on the controller itself.

#include "engine/math/Math.h"

struct PlayerMotion {
  engine::Vec3 moveDirection{0, 0, 0};   // m/s: the world velocity of this frame's move
  engine::Vec3 slideDirection{0, 0, 0};  // m/s: the last slide's velocity, run out after it
  engine::Vec3 slopeNormal{0, 0, 0};     // the slope test's ground normal; zero when none
  engine::Vec3 currPosition{0, 0, 0};    // the player's position, sampled in airborne frames
  engine::Vec3 lastPosition{0, 0, 0};    // currPosition as the previous frame left it
  engine::Vec3 flyDirection{0, 0, 0};    // m/s: the flight's target velocity
  engine::Vec3 flyModifier{0, 0, 0};     // the flight's smoothed steering; kept between flights
  float highestPoint = 0;                // m: the height the current fall is measured from
  float fallDamageThreshold = 0;         // m: a longer fall lands hard; follows the stance
  float fallDistance = 0;                // m: the height of the last fall
  float currentStamina = 0;              // set to the maximum on the first frame
  float staminaRegenWait = 0;            // s before stamina may regenerate
  bool isGrounded = false;               // the last move touched something below
  bool isSliding = false;   // this frame's slope test found ground too steep to stand on
  bool isFalling = false;   // airborne since the last landing
  bool flyControl = false;  // flight mode is on
  bool onLadder = false;    // attached to a ladder: vertical input climbs
};
