#version 300 es
// Meshes lit by the sun: world-space position and normal, the colour of the vertex, where the
// material's texture falls, and where the point lies in the shadow map.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;  // linear; white but for models
uniform mat4 uModelViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec3 uObjectScale;  // of the object, so that the texture's repeat is in metres
uniform float uTiling;      // repeats per metre
uniform mat4 uShadowMatrix; // world to shadow-map coordinates
uniform float uShadowOffset; // m along the normal, against a surface shadowing itself
out vec3 vNormal;
out vec3 vWorld;
out vec3 vColor;
out vec2 vUv;
out vec3 vShadow;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
  vColor = aColor;
  // Box mapping along the object's own axes, from the axis the surface faces most.
  vec3 p = aPosition * uObjectScale;
  vec3 a = abs(aNormal);
  vUv = (a.x >= a.y && a.x >= a.z ? p.zy : (a.y >= a.z ? p.xz : p.xy)) * uTiling;
  vec3 n = normalize(vNormal);
  vShadow = (uShadowMatrix * vec4(vWorld + n * uShadowOffset, 1.0)).xyz;
  gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
