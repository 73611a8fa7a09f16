#pragma once
// A line or a few lines of text standing in the world, such as a sign on a wall. The text lies
// in its object's x-y plane, centred on the object, and reads from its front: a viewer looking
// along the object's +z (forward) sees it the right way round. Drawn unlit, in one colour.
// Data only: the renderer draws it.

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class TextMesh : public Component {
 public:
  // --- Designer fields ---
  std::string text;             // '\n' starts a new line
  float characterSize = 0.25f;  // m, the height of a line
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
