#pragma once
// A filled rectangle over its object's widget: a sprite tinted by `color`, or the plain
// colour without one; with rounded corners (a radius of half the smaller side or more makes a
// disc or a pill) and an outline drawn inside its edge. Edges are smooth at any size. Data
// only: the renderer draws it.

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Image : public Component {
 public:
  // --- Designer fields ---
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string sprite;         // asset path of the picture; empty for a plain rectangle
  float cornerRadius = 0.0f;  // canvas units
  float outlineWidth = 0.0f;  // canvas units, inside the edge; 0 for none
  Rgba outlineColor{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
