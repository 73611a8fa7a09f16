#pragma once
// A line of text drawn in its object's widget. Data only: the renderer draws it.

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
};

}  // namespace engine
