/*
 * Registers Sky as a component during static initialisation, describing its fields with their
 * names, ranges and units.
 */
#include "engine/render/Sky.h"

#include "engine/reflection/Registration.h"

namespace engine {
namespace {

[[maybe_unused]] const auto kRegistration = registerComponent<Sky>("Sky", [](auto& t) {
  t.doc(
      "The sky behind the level, with the sun's disc; its colours also light the level from "
      "above and below, and its fog thickens with distance.");
  t.field("zenithColor", &Sky::zenithColor);
  t.field("horizonColor", &Sky::horizonColor);
  t.field("groundColor", &Sky::groundColor);
  t.field("ambientIntensity", &Sky::ambientIntensity).range(0, 100);
  t.field("fogDensity", &Sky::fogDensity).range(0, 10).unit("1/m");
  // The lower bound stays above 0, since an exposure of 0 would multiply all the light in the
  // picture away.
  t.field("exposure", &Sky::exposure).range(0.01, 100);
  t.field("sunSize", &Sky::sunSize).range(0, 30).unit("deg");
});

}  // namespace
}  // namespace engine
