#version 300 es
// Meshes lit by the sun, as they are in their object's space.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;  // linear; white but for models
#include "surface.glsl"
void main() {
  emitSurface(aPosition, aNormal, aColor, aPosition, aNormal);
}
