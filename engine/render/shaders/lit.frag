#version 300 es
// A mesh renderer's surface: its colour times the material's texture, lit by the world's light
// (lighting.glsl), with the material's highlight and its own light. A triangle mesh is lit on
// the side it is seen from. A rippling material (water) has two crossing waves tilt its normal
// over time, so its light moves while the surface stays flat.
precision highp float;
#include "lighting.glsl"
in vec3 vNormal;
in vec3 vWorld;
in vec3 vColor;
in vec2 vUv;
in vec3 vShadow;
uniform vec4 uColor;     // linear, and the alpha
uniform bool uTextured;
uniform sampler2D uTexture;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uEmissive;  // linear
uniform float uTime;
uniform bool uRipple;
uniform bool uTwoSided;
out vec4 fragColor;
void main() {
  vec3 toEye = normalize(uEye - vWorld);
  vec3 n = normalize(vNormal);
  if (uTwoSided) n = faceforward(n, -toEye, n);
  if (uRipple) {
    vec2 p = vWorld.xz;
    vec3 tilt = vec3(cos(p.x * 1.7 + uTime * 1.3) + 0.6 * cos((p.x + p.y) * 2.9 - uTime * 1.9), 0.0,
                     sin(p.y * 2.1 - uTime * 1.1) + 0.6 * sin((p.x - p.y) * 3.3 + uTime * 1.7));
    n = normalize(n + 0.2 * tilt);
  }
  vec4 albedo = uColor * vec4(vColor, 1.0);
  if (uTextured) albedo *= surfaceTexel(uTexture, vUv);
  vec3 lit = shade(albedo.rgb, n, toEye, sunlight(vShadow), uSpecular, uShininess) + uEmissive;
  fragColor = vec4(toPicture(fogged(lit, vWorld)), albedo.a);
}
