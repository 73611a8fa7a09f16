/*
 * Leans and zooms the main camera from keyboard and mouse input. Each frame two readers turn the
 * input into flags, the lean step picks a direction from them after a ray test against walls, and
 * the zoom step eases the fields of view. The readers must run first, because the later steps act
 * on the flags they have just written. Each ease starts from where the main camera is now, so the
 * camera itself carries the motion from frame to frame.
 */
#include "camera/PlayerFunctions.h"

#include "controls/First_Person_Controller_Manager.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/reflection/Registration.h"
#include "engine/render/Camera.h"
#include "shell/ScriptManager.h"

namespace Umbral::Player {

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;
using engine::Key;
using engine::Vec3;

[[maybe_unused]] const bool kDirections = engine::registerEnum<PlayerFunctions::LeanDirections>(
    "LeanDirections", {{"Normal", PlayerFunctions::LeanDirections::Normal},
                       {"Left", PlayerFunctions::LeanDirections::Left},
                       {"Right", PlayerFunctions::LeanDirections::Right}});

}  // namespace

const engine::ComponentType* const PlayerFunctions::kRegistration =
    engine::registerComponent<PlayerFunctions>("PlayerFunctions", [](auto& t) {
      t.doc("Lean (keys 1 and 3) and zoom (right mouse button) of the main camera.");
      using P = PlayerFunctions;
      t.needs(typeid(Umbral::Systems::ScriptManager),
              "it names the cameras that lean and zoom move");
      t.field("LeanMask", &P::LeanMask).layerMask();
      t.field("LeanRay", &P::LeanRay).range(0, 1000).unit("m");
      t.field("LeanAngle", &P::LeanAngle).range(-180, 180).unit("deg");
      t.field("LeanPos", &P::LeanPos).unit("m");
      t.field("LeanSpeed", &P::LeanSpeed).range(0, 1000).unit("1/s");
      t.field("LeanBackSpeed", &P::LeanBackSpeed).range(0, 1000).unit("1/s");
      t.field("LeanBackDistance", &P::LeanBackDistance).range(0, 1000).unit("m");
      t.field("ZoomSmooth", &P::ZoomSmooth).range(0, 1000);
      t.field("UnzoomSmooth", &P::UnzoomSmooth).range(0, 1000);
      t.field("NormalFOV", &P::NormalFOV).range(0, 179).unit("deg");
      t.field("ZoomFOV", &P::ZoomFOV).range(0, 179).unit("deg");
      t.field("zoomEnabled", &P::zoomEnabled);
      t.field("inventoryDropPos", &P::inventoryDropPos);
      // Run-time state, for watch paths and scripts.
      t.field("wallHit", &P::wallHit).runtimeOnly();
      t.field("ZoomKey", &P::ZoomKey).runtimeOnly();
      t.field("LeanLeft", &P::LeanLeft).runtimeOnly();
      t.field("LeanRight", &P::LeanRight).runtimeOnly();
      t.operation("ResetDefaults", &P::ResetDefaults);
    });

void PlayerFunctions::onCreate() {
  // ResetDefaults can return only to what is stored here, so these copies must be taken before
  // anything alters the four public fields.
  defaultFOV = NormalFOV;
  defaultZoomFOV = ZoomFOV;
  defaultZoomSmooth = ZoomSmooth;
  defaultUnzoomSmooth = UnzoomSmooth;
}

void PlayerFunctions::onStart() {
  // Beside the script manager, which names both cameras.
  const auto* scripts = getComponent<Umbral::Systems::ScriptManager>();
  if (!scripts) return;
  MainCamera = scripts->MainCamera;
  WeaponCamera = scripts->ArmsCamera;
}

// The camera itself is not touched: zoom() eases it to the restored values over the next frames.
// The lean fields and zoomEnabled keep what they hold.
void PlayerFunctions::ResetDefaults() {
  ZoomSmooth = defaultZoomSmooth;
  UnzoomSmooth = defaultUnzoomSmooth;
  NormalFOV = defaultFOV;
  ZoomFOV = defaultZoomFOV;
}

void PlayerFunctions::onUpdate() {
  readLeanKeys();  // 1: which way the player asks to lean
  readZoomKey();   // 2: whether the zoom is held (PC)
  LeanUpdate();    // 3: lean that way unless a wall is too close
  zoom();          // 4: ease both fields of view
}

void PlayerFunctions::readLeanKeys() {
  const engine::Input& in = engine::input();
  const bool keyboard = in.keyboardPresent();
  LeanLeft = keyboard && in.getKey(Key::Alpha1);
  // Both keys lean left.
  LeanRight = !LeanLeft && keyboard && in.getKey(Key::Alpha3);
}

void PlayerFunctions::readZoomKey() {
  if (First_Person_Controller_Manager::Get_CurrentDeviceType() != DeviceType::PC) return;
  const engine::Input& in = engine::input();
  if (!in.mousePresent()) return;
  // The flag stays set between frames until the release. The release is tested second, so it wins
  // if both tests hold in one frame.
  if (in.getMouseButton(1)) ZoomKey = true;
  if (in.getMouseButtonUp(1)) ZoomKey = false;
}

bool PlayerFunctions::roomToLean(float side) const {
  const engine::Transform* parent = MainCamera->transform().parent();
  if (!parent) return true;  // a camera at the root leans without a wall test
  // Measured from the parent, not the camera, so the camera's own shift during a lean does not
  // change the result.
  const Vec3 origin = parent->position();
  engine::RaycastHit hit;
  // A wall farther off than LeanRay is not found and counts as room, so LeanBackDistance has no
  // effect beyond the length of the ray.
  if (!engine::physics::raycast(origin, parent->transformDirection({side, 0, 0}), hit, LeanRay,
                                LeanMask))
    return true;
  // With LeanBackDistance 0.5, a hit 0.6 away leaves room, while hits at 0.5 or 0.4 block the
  // lean.
  return engine::distance(hit.point, origin) > LeanBackDistance;
}

void PlayerFunctions::LeanUpdate() {
  // A blocked lean becomes Normal, not a freeze, so a wall that comes too near during a lean sends
  // the camera back to rest.
  if (LeanRight)
    Lean(roomToLean(+1) ? LeanDirections::Right : LeanDirections::Normal);
  else if (LeanLeft)
    Lean(roomToLean(-1) ? LeanDirections::Left : LeanDirections::Normal);
  else
    Lean(LeanDirections::Normal);
}

void PlayerFunctions::Lean(LeanDirections Direction) {
  engine::Transform& camera = MainCamera->transform();
  const float dt = engine::time().deltaTime();
  engine::Quat rotation = engine::kIdentity;
  Vec3 position{0, 0, 0};
  float turn = dt * LeanBackSpeed;  // the roll returns at its own rate; the shift does not
  if (Direction == LeanDirections::Right) {
    rotation = engine::quatFromEuler({0, 0, -LeanAngle});
    position = {LeanPos, 0, 0};
    turn = dt * LeanSpeed;
  } else if (Direction == LeanDirections::Left) {
    rotation = engine::quatFromEuler({0, 0, LeanAngle});
    position = {-LeanPos, 0, 0};
    turn = dt * LeanSpeed;
  }
  // Each call covers a share of the remaining way, so the roll slows as it nears the target:
  // LeanSpeed 5 at a 0.02 s frame gives a share of 0.1.
  camera.setLocalRotation(engine::slerp(camera.localRotation(), rotation, turn));
  camera.setLocalPosition(
      engine::lerp(camera.localPosition(), position, engine::clamp01(dt * LeanSpeed)));
}

void PlayerFunctions::zoom() {
  // wallHit overrides the button without clearing ZoomKey, so a zoom still held resumes once
  // wallHit is false again.
  const bool zoomed = zoomEnabled && !wallHit && ZoomKey;
  const float target = zoomed ? ZoomFOV : NormalFOV;
  const float dt = engine::time().deltaTime();
  // The factor is multiplied by the frame time: ZoomSmooth 10 at a 0.02 s frame gives a smooth
  // time of 0.2 s.
  const float smoothTime = (zoomed ? ZoomSmooth : UnzoomSmooth) * dt;
  engine::Camera& main = *MainCamera;
  main.fieldOfView = engine::smoothDamp(main.fieldOfView, target, zoomVelCam, smoothTime, dt);
  // The arms follow the world's view, so they keep their size on screen as it zooms.
  if (engine::Camera* weapon = WeaponCamera.get())
    weapon->fieldOfView = engine::smoothDamp(main.fieldOfView, target, zoomVelWeap, smoothTime, dt);
}

}  // namespace Umbral::Player
