#include "engine/render/Light.h"

#include "engine/reflection/Registration.h"

namespace engine {
namespace {

[[maybe_unused]] const auto kRegistration =
    registerComponent<DirectionalLight>("DirectionalLight", [](auto& t) {
      t.field("color", &DirectionalLight::color);
      t.field("intensity", &DirectionalLight::intensity).range(0, 100);
      t.field("shadows", &DirectionalLight::shadows);
      t.field("shadowDistance", &DirectionalLight::shadowDistance).range(1, 1000).unit("m");
      t.field("shadowMask", &DirectionalLight::shadowMask).layerMask();
    });

}  // namespace
}  // namespace engine
