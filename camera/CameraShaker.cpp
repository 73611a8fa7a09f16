/*
 * Keeps a list of running shakes and, once a frame, turns their samples into one local pose for
 * the object it sits on. ShakeOnce and StartShake build an instance and pass it to Shake, which
 * appends it; the update then samples the list, drops finished entries and writes the pose.
 * Handles are shared, so a caller can still steer a shake after starting it. A static map keyed by
 * object name lets other code find a shaker.
 */
#include "camera/CameraShaker.h"

#include "camera/CameraUtilities.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"
#include "player/PlayerController.h"

namespace Umbral::Player {

using engine::Vec3;

namespace {
// Room for this many shakes at once before the list grows.
constexpr size_t kUsualShakes = 8;
}  // namespace

const engine::ComponentType* const CameraShaker::kRegistration =
    engine::registerComponent<CameraShaker>("CameraShaker", [](auto& t) {
      t.doc("Sums running camera shakes into its object's local pose; ShakeOnce starts one.");

      using C = CameraShaker;
      t.field("debugShake", &C::debugShake);
      t.field("magnitude", &C::magnitude);
      t.field("roughness", &C::roughness);
      t.field("startTime", &C::startTime).range(0, 1.0e6).unit("s");
      t.field("durationTime", &C::durationTime).range(0, 1.0e6).unit("s");
      t.field("MaxPositionShake", &C::MaxPositionShake).unit("m");
      t.field("MaxRotationShake", &C::MaxRotationShake).unit("deg");
      t.field("ResetPositionOffset", &C::ResetPositionOffset).unit("m");
      t.field("ResetRotationOffset", &C::ResetRotationOffset).unit("deg");
      // Run-time state, for watch paths and scripts.
      t.field("posAddShake", &C::posAddShake).runtimeOnly();
      t.field("rotAddShake", &C::rotAddShake).runtimeOnly();
      // Data calls the plain forms; the ones with influences are for code.
      t.operation("Shake", static_cast<ShakeHandle (C::*)()>(&C::Shake));
      t.operation("ShakeOnce",
                  static_cast<ShakeHandle (C::*)(float, float, float, float)>(&C::ShakeOnce));
      t.operation("StartShake",
                  static_cast<ShakeHandle (C::*)(float, float, float)>(&C::StartShake));
    });

engine::Ref<CameraShaker> CameraShaker::Instance;

// A function-local static is built on first use, so the map exists however early it is needed.
std::map<std::string, engine::Ref<CameraShaker>>& CameraShaker::instanceList() {
  static std::map<std::string, engine::Ref<CameraShaker>> shakers;
  return shakers;
}

CameraShaker* CameraShaker::GetInstance(const std::string& name) {
  const auto it = instanceList().find(name);
  // An entry can outlive its shaker; its reference then yields null and is reported like a missing
  // name.
  if (it != instanceList().end())
    if (CameraShaker* shaker = it->second.get()) return shaker;
  engine::log().error("CameraShake {0} not found!", name);
  return nullptr;
}

void CameraShaker::onCreate() {
  // Set before the name check, so a shaker that is refused its name still becomes Instance.
  Instance = this;
  // Names must be unique. A second shaker of a name keeps the first's entry, unless that one
  // is gone: a destroyed shaker is never what the name finds.
  engine::Ref<CameraShaker>& entry = instanceList()[gameObject().name()];
  // The lookup above inserts an empty reference for an unused name, so new names and names of
  // destroyed shakers both reach the else branch.
  if (entry && entry.get() != this)
    engine::log().error(
        "ArgumentError: CameraShaker on '{0}': another shaker is registered "
        "under the name '{1}'; GetInstance keeps finding that one",
        gameObject().path(), gameObject().name());
  else
    entry = this;
  CamAnimations = getComponent<engine::ClipPlayer>();
  cameraShakeInstances.reserve(kUsualShakes);
}

void CameraShaker::onDestroy() {
  const auto it = instanceList().find(gameObject().name());
  // The identity test keeps a shaker that was refused its name from erasing the first one's entry.
  if (it != instanceList().end() && it->second.get() == this) instanceList().erase(it);
}

CameraShaker::ShakeHandle CameraShaker::Shake() {
  return ShakeOnce(magnitude, roughness, startTime, durationTime);
}

CameraShaker::ShakeHandle CameraShaker::Shake(ShakeHandle shake) {
  // The handle must not be null, because sumShakes dereferences it. A handle passed twice is
  // sampled twice as often, so its fades run faster.
  cameraShakeInstances.push_back(shake);
  return shake;
}

CameraShaker::ShakeHandle CameraShaker::ShakeOnce(float magnitude_, float roughness_,
                                                  float fadeInTime, float fadeOutTime) {
  return ShakeOnce(magnitude_, roughness_, fadeInTime, fadeOutTime, MaxPositionShake,
                   MaxRotationShake);
}

CameraShaker::ShakeHandle CameraShaker::ShakeOnce(float magnitude_, float roughness_,
                                                  float fadeInTime, float fadeOutTime,
                                                  Vec3 posInfluence, Vec3 rotInfluence) {
  auto shake =
      std::make_shared<CameraShakeInstance>(magnitude_, roughness_, fadeInTime, fadeOutTime);
  shake->PositionInfluence = posInfluence;
  shake->RotationInfluence = rotInfluence;
  return Shake(std::move(shake));
}

CameraShaker::ShakeHandle CameraShaker::StartShake(float magnitude_, float roughness_,
                                                   float fadeInTime) {
  return StartShake(magnitude_, roughness_, fadeInTime, MaxPositionShake, MaxRotationShake);
}

CameraShaker::ShakeHandle CameraShaker::StartShake(float magnitude_, float roughness_,
                                                   float fadeInTime, Vec3 posInfluence,
                                                   Vec3 rotInfluence) {
  auto shake = std::make_shared<CameraShakeInstance>(magnitude_, roughness_);
  shake->PositionInfluence = posInfluence;
  shake->RotationInfluence = rotInfluence;
  shake->StartFadeIn(fadeInTime);
  return Shake(std::move(shake));
}

void CameraShaker::onUpdate() {
  // The order matters: sumShakes only adds, so the sums must start at zero; a debug shake must
  // join before the summing to show in this frame; and the bob is decided last, once finished
  // shakes have left the list.
  posAddShake = rotAddShake = {0, 0, 0};  // 1
  if (debugShake) debugPress();           // 2
  sumShakes();                            // 3
  applyToHolder();                        // 4
  if (CamAnimations) handOverTheBob();    // 5
}

// A button reported down in successive frames starts a shake in every second one, as the frame
// after a start only clears the latch.
void CameraShaker::debugPress() {
  if (engine::input().getMouseButtonDown(0) && !pressed) {
    Shake();
    pressed = true;
  } else {
    pressed = false;
  }
}

void CameraShaker::sumShakes() {
  for (size_t i = 0; i < cameraShakeInstances.size();) {
    CameraShakeInstance& shake = *cameraShakeInstances[i];
    // The state is read before sampling, so a shake that runs out during this frame's samples is
    // removed in the next frame, and IsShaking stays true until then.
    const CameraShakeState state = shake.CurrentState();
    if (state == CameraShakeState::Inactive && shake.DeleteOnInactive) {
      cameraShakeInstances.erase(cameraShakeInstances.begin() + static_cast<ptrdiff_t>(i));
      continue;  // the next shake takes its place in this pass
    }
    // An inactive shake with DeleteOnInactive off stays listed and adds nothing, yet IsShaking
    // still counts it.
    if (state != CameraShakeState::Inactive) {
      // Position and rotation take two successive samples, so the fades run twice a frame.
      posAddShake +=
          Tools::CameraUtilities::MultiplyVectors(shake.UpdateShake(), shake.PositionInfluence);
      rotAddShake +=
          Tools::CameraUtilities::MultiplyVectors(shake.UpdateShake(), shake.RotationInfluence);
    }
    ++i;
  }
}

void CameraShaker::applyToHolder() {
  // The pose is replaced, not added to, so offsets cannot pile up over frames: a rest height of
  // 1.6 and a summed offset of 0.15 give 1.75, however long the shake runs.
  transform().setLocalPosition(posAddShake + ResetPositionOffset);
  transform().setLocalEulerAngles(rotAddShake + ResetRotationOffset);
}

// Called only when there is a clip player, so the dereference below is valid and a shaker without
// one leaves the player's flag alone.
void CameraShaker::handOverTheBob() {
  PlayerController& player = PlayerController::Instance();
  engine::ClipPlayer& bob = *CamAnimations;
  if (IsShaking()) {
    player.shakeCamera = true;
    bob.stop();
    bob.setEnabled(false);
  } else {
    transform().setLocalPosition(ResetPositionOffset);
    transform().setLocalEulerAngles(ResetRotationOffset);
    player.shakeCamera = false;
    bob.setEnabled(true);
  }
}

}  // namespace Umbral::Player
