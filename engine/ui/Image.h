#pragma once
// A filled rectangle over its object's widget: a sprite tinted by `color`, or the plain
// colour without one. Data only: the renderer draws it.

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Image : public Component {
 public:
  // --- Designer fields ---
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string sprite;  // asset path of the picture; empty for a plain rectangle
};

}  // namespace engine
