#include "engine/render/Camera.h"

#include "engine/scene/Reflection.h"

namespace engine {
namespace {

[[maybe_unused]] const auto kRegistration = registerComponent<Camera>("Camera", [](auto& t) {
  t.field("fieldOfView", &Camera::fieldOfView).range(1, 179).unit("deg");
  t.field("nearClip", &Camera::nearClip).range(0.0001, 1e6).unit("m");
  t.field("farClip", &Camera::farClip).range(0.0001, 1e7).unit("m");
  t.field("cullingMask", &Camera::cullingMask).layerMask();
  t.field("depth", &Camera::depth);
  t.field("backgroundColor", &Camera::backgroundColor);
});

}  // namespace
}  // namespace engine
