#version 300 es
// Skinned meshes lit by the sun: each vertex moved from the bind pose by its bones.
layout(location = 0) in vec3 aPosition;  // bind pose
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;  // linear
layout(location = 3) in uvec4 aBones;
layout(location = 4) in vec4 aWeights;  // adding up to 1
#include "skin.glsl"
#include "surface.glsl"
void main() {
  mat4 skin = skinMatrix(aBones, aWeights);
  // Bones turn and move but do not stretch, so the matrix turns the normal as well.
  emitSurface((skin * vec4(aPosition, 1.0)).xyz, mat3(skin) * aNormal, aColor, aPosition, aNormal);
}
