#include "engine/math/Noise.h"

#include <stb/stb_perlin.h>

namespace engine {

float perlinNoise(float x, float y) {
  // The library's noise is about -1..1; a slice at z = 0 of its 3-D noise is 2-D noise.
  return 0.5f * (stb_perlin_noise3(x, y, 0.0f, 0, 0, 0) + 1.0f);
}

}  // namespace engine
