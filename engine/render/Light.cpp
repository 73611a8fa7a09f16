/*
 * Describes DirectionalLight to the reflection registry during static initialization, giving its
 * fields names and, for some, ranges, units or help text.
 */
#include "engine/render/Light.h"

#include "engine/reflection/Registration.h"

namespace engine {
namespace {

// The constant exists for its initializer, which does the registering; this object file must be
// linked in for that to happen.
[[maybe_unused]] const auto kRegistration =
    registerComponent<DirectionalLight>("DirectionalLight", [](auto& t) {
      t.doc(
          "The sun: light along the object's +z on every lit surface, with one shadow map that "
          "follows the view.");
      t.field("color", &DirectionalLight::color);
      t.field("intensity", &DirectionalLight::intensity).range(0, 100);
      t.field("shadows", &DirectionalLight::shadows);
      t.field("shadowDistance", &DirectionalLight::shadowDistance)
          .range(1, 1000)
          .unit("m")
          .doc("how far from the camera shadows reach; smaller is sharper");
      t.field("shadowMask", &DirectionalLight::shadowMask)
          .layerMask()
          .doc("the layers whose meshes cast shadows");
    });

}  // namespace
}  // namespace engine
