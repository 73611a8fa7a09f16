#pragma once
// Colours as designers pick them (sRGB, what a colour picker shows) and as light adds up
// (linear). Scene data, materials and models hold the first; the shaders light in the second
// and write the first.

#include <cmath>

#include "engine/math/Math.h"

namespace engine {

inline float linearFromSrgb(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The colour in linear light; alpha is left as it is.
inline Rgba linearFromSrgb(Rgba c) {
  return {linearFromSrgb(c.r), linearFromSrgb(c.g), linearFromSrgb(c.b), c.a};
}

inline Vec3 linearRgb(Rgba c) {
  return {linearFromSrgb(c.r), linearFromSrgb(c.g), linearFromSrgb(c.b)};
}

inline Vec3 linearFromSrgb(Vec3 c) {
  return {linearFromSrgb(c.x), linearFromSrgb(c.y), linearFromSrgb(c.z)};
}

}  // namespace engine
