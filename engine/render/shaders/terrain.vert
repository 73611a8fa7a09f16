#version 300 es
// Terrains: the height field's grid, with the world-space place and normal for the light and
// the ground coordinates for the layers and their weights.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModelViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vGround;  // local x and z, metres from the terrain's corner
out vec3 vShadow;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
  vGround = aPosition.xz;
  vShadow = (uShadowMatrix * vec4(vWorld + normalize(vNormal) * uShadowOffset, 1.0)).xyz;
  gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
