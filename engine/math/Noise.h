#pragma once
// Smooth two-dimensional noise for signals that wander, such as camera shake.

namespace engine {

// Perlin noise at (x, y), in about 0..1; 0.5 at whole-number points. It changes smoothly with
// both coordinates and repeats every 256 units.
float perlinNoise(float x, float y);

}  // namespace engine
