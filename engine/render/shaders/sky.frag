#version 300 es
// The sky's gradient (lighting.glsl) with the sun's disc, soft at its rim.
precision highp float;
#include "lighting.glsl"
in vec3 vRay;
uniform float uSunCos;  // cosine of the disc's angular radius
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float s = dot(dir, uToSun);
  float rim = fwidth(s) + 1e-5;
  float disc = smoothstep(uSunCos - rim, uSunCos + rim, s);
  fragColor = vec4(toPicture(skyColor(dir) + uSunColor * (24.0 * disc)), 1.0);
}
