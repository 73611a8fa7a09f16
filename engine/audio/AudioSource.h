#pragma once
// A sound emitter on an object. The audio layer gives it its voice; until then it carries the
// values that game components read and set.

#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
 public:
  float volume = 1.0f;  // 0..1
  bool loop = false;
  float spatialBlend = 0.0f;  // 0 two-dimensional, 1 positioned and attenuated
};

}  // namespace engine
