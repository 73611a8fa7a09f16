#pragma once
// A line of text drawn in its object's widget, over a soft shadow a little below and to the
// right of it, so that it reads on any background (a shadow with alpha 0 draws none). Data
// only: the renderer draws it.

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Label : public Component {
 public:
  // --- Designer fields ---
  std::string text;
  float fontSize = 32.0f;  // canvas units, the height of a line
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  Rgba shadowColor{0.0f, 0.0f, 0.0f, 0.45f};
};

}  // namespace engine
