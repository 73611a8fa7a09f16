#version 300 es
// Meshes lit by the sun: world-space position and normal for the fragment stage.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModelViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
  gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
