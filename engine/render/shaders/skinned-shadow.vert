#version 300 es
// The shadow map's depth of a skinned mesh, skinned as skinned.vert does.
layout(location = 0) in vec3 aPosition;
layout(location = 3) in uvec4 aBones;
layout(location = 4) in vec4 aWeights;
uniform mat4 uLightModelViewProjection;
#include "skin.glsl"
void main() {
  gl_Position = uLightModelViewProjection * (skinMatrix(aBones, aWeights) * vec4(aPosition, 1.0));
}
