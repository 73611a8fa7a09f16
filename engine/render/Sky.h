#pragma once
// The scene's sky: a gradient from the horizon up to the zenith (and down to a darker band
// below the horizon) with the sun's disc where the scene's DirectionalLight points from, drawn
// by the lowest camera behind everything it draws. It also lights: surfaces facing up take the
// sky's colour as ambient light, those facing down the ground's, and far surfaces fade into the
// sky's colour behind them (fog). The exposure scales the light of the whole picture before
// its tone curve. The renderer takes the first active, enabled one; without one the background
// is the camera's colour, the ambient light RenderSettings', and there is no fog.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Sky : public Component {
 public:
  // --- Designer fields ---
  // Colours as picked (sRGB).
  Rgba zenithColor{0.30f, 0.52f, 0.85f, 1.0f};
  Rgba horizonColor{0.72f, 0.82f, 0.92f, 1.0f};
  Rgba groundColor{0.36f, 0.34f, 0.30f, 1.0f};  // below the horizon, and light from below
  // How strongly the sky and ground colours light surfaces.
  float ambientIntensity = 0.6f;
  // Per metre: at d metres a surface keeps exp(-density x d) of its own colour.
  float fogDensity = 0.004f;
  float exposure = 1.0f;
  float sunSize = 1.2f;  // the disc's angular diameter, degrees
};

}  // namespace engine
