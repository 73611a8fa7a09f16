#pragma once
// How a surface looks, shared by the mesh renderers that name it: a material file under the
// asset folder ("materials/water.material.json"), whose fields read like a component's:
//   {"ripple": true}
// A mesh renderer without one draws with the defaults.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct Material {
  // --- Designer fields ---
  // Water: two crossing waves tilt the surface's normal over time, so its light moves while
  // the surface stays flat.
  bool ripple = false;
};

using MaterialPtr = std::shared_ptr<const Material>;

// The material in `text` (JSON, comments allowed); ArgumentError naming `source`, the place and
// the problem when it is not one.
MaterialPtr readMaterial(std::string_view text, const std::string& source);

}  // namespace engine
