/*
 * Registers the camera's fields, with their ranges and units, for reflection, and finds the
 * scene's main camera by its tag.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"

namespace engine {
namespace {

// Registration happens as a side effect of initialising this constant, before any camera is looked
// up by it; nothing reads the value.
[[maybe_unused]] const auto kRegistration = registerComponent<Camera>("Camera", [](auto& t) {
  t.doc("A view of the scene, drawn from its object's pose; cameras draw lowest depth first.");

  t.field("fieldOfView", &Camera::fieldOfView).range(1, 179).unit("deg");
  t.field("nearClip", &Camera::nearClip).range(0.0001, 1e6).unit("m");
  t.field("farClip", &Camera::farClip).range(0.0001, 1e7).unit("m");
  t.field("cullingMask", &Camera::cullingMask).layerMask();
  t.field("depth", &Camera::depth);
  t.field("backgroundColor", &Camera::backgroundColor);
});

}  // namespace

Camera* Camera::main() {
  Engine* engine = Engine::current();
  if (!engine || !engine->scene()) return nullptr;
  // The first match wins; depth plays no part in the choice.
  for (Camera* c : engine->scene()->componentSet<Camera>())
    if (c->isActiveAndEnabled() && c->gameObject().compareTag("MainCamera")) return c;
  return nullptr;
}

}  // namespace engine
