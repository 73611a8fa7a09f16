#version 300 es
// One quad per particle, instanced, turned to face the camera; its alpha falls off over the
// last fifth of its life. A particle is lit like a small ball in the world's light
// (lighting.glsl), once a corner since the light does not change across it: the sky's ambient
// on the side the camera sees, the sun as much as that side faces it, fog by its distance.
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec3 aLife;  // age, lifetime, size
layout(location = 3) in vec4 aColor; // as picked (sRGB)
#include "lighting.glsl"
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;

vec3 linearFromSrgb(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

void main() {
  vec3 centre = (uModel * vec4(aCentre, 1.0)).xyz;
  float radius = 0.5 * aLife.z;
  float fade = aLife.y > 0.0 ? clamp((aLife.y - aLife.x) / (0.2 * aLife.y), 0.0, 1.0) : 1.0;
  vec3 toEye = uEye - centre;
  toEye *= inversesqrt(max(dot(toEye, toEye), 1e-8));
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * toEye.y);
  float sun = 0.5 + 0.5 * dot(toEye, uToSun);
  vec3 lit = linearFromSrgb(aColor.rgb) * (ambient + uSunColor * sun);
  vCorner = aCorner;
  vColor = vec4(toPicture(fogged(lit, centre)), aColor.a * fade);
  gl_Position = uViewProjection * vec4(centre + (uRight * aCorner.x + uUp * aCorner.y) * radius, 1.0);
}
