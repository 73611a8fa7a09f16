#pragma once
// The camera shaker: sums any number of running shakes and writes the offsets into its
// holder's local position and rotation every frame. Shakers register by their object's name,
// so a scene script finds one with GetInstance. While it shakes, the player's head bob stands
// aside (the player controller's `shakeCamera`).
//
// Contents: designer fields; the shaker registry; public operations; hooks; private state.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraShakeInstance.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
struct ComponentType;
class ClipPlayer;
}  // namespace engine

namespace Umbral::Player {

class CameraShaker : public engine::Component {
 public:
  using ShakeHandle = std::shared_ptr<CameraShakeInstance>;

  // --- Designer fields ---
  bool debugShake = false;  // a press of the left mouse button starts the default shake
  float magnitude = 0;      // the default shake
  float roughness = 0;
  float startTime = 0;                                 // s: its fade-in
  float durationTime = 0;                              // s: its fade-out
  engine::Vec3 MaxPositionShake{0.15f, 0.15f, 0.15f};  // influences of shakes without their own
  engine::Vec3 MaxRotationShake{1, 1, 1};
  engine::Vec3 ResetPositionOffset{0, 0, 0};  // the holder's rest pose (local position and
  engine::Vec3 ResetRotationOffset{0, 0, 0};  // Euler degrees)

  // --- The shakers, by their object's name ---
  // The shaker created last; empty once it is destroyed.
  static engine::Ref<CameraShaker> Instance;
  // The shaker registered under `name`; logs "CameraShake <name> not found!" and returns null
  // when there is none.
  static CameraShaker* GetInstance(const std::string& name);

  // --- Public operations: each new shake joins the list and is returned ---
  ShakeHandle Shake();                   // the default shake
  ShakeHandle Shake(ShakeHandle shake);  // as it is
  ShakeHandle ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  ShakeHandle ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                        engine::Vec3 posInfluence, engine::Vec3 rotInfluence);
  // A sustained shake that fades in and holds until its StartFadeOut.
  ShakeHandle StartShake(float magnitude, float roughness, float fadeInTime);
  ShakeHandle StartShake(float magnitude, float roughness, float fadeInTime,
                         engine::Vec3 posInfluence, engine::Vec3 rotInfluence);
  bool IsShaking() const { return !cameraShakeInstances.empty(); }
  // A copy of the running shakes.
  std::vector<ShakeHandle> ShakeInstances() const { return cameraShakeInstances; }

  // --- Hooks ---
  void onCreate() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void debugPress();      // 2: the left mouse button starts the default shake
  void sumShakes();       // 3: every running shake's position and rotation offsets
  void applyToHolder();   // 4: rest pose plus the offsets
  void handOverTheBob();  // 5: the clip player and the player's bob give way while shaking

  // --- Private state ---
  static std::map<std::string, engine::Ref<CameraShaker>>& instanceList();
  engine::Ref<engine::ClipPlayer> CamAnimations;  // a clip player on this object, if any
  bool pressed = false;
  engine::Vec3 posAddShake{0, 0, 0};
  engine::Vec3 rotAddShake{0, 0, 0};
  std::vector<ShakeHandle> cameraShakeInstances;  // in start order

  // In the class so that traces and scripts can watch the private state.
  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::Player
