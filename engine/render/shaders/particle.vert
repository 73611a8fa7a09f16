#version 300 es
// One quad per particle, instanced, turned to face the camera; its alpha falls off over the
// last fifth of its life.
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec3 aLife;  // age, lifetime, size
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 centre = (uModel * vec4(aCentre, 1.0)).xyz;
  float radius = 0.5 * aLife.z;
  float fade = aLife.y > 0.0 ? clamp((aLife.y - aLife.x) / (0.2 * aLife.y), 0.0, 1.0) : 1.0;
  vCorner = aCorner;
  vColor = vec4(aColor.rgb, aColor.a * fade);
  gl_Position = uViewProjection * vec4(centre + (uRight * aCorner.x + uUp * aCorner.y) * radius, 1.0);
}
