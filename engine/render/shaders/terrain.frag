#version 300 es
// A terrain's layers blended by their weights, which come from one texel per alpha-map cell
// (one layer per channel); each layer's colour repeats every tile. Lit like every surface
// (lighting.glsl), with a faint wide highlight.
precision highp float;
#include "lighting.glsl"
in vec3 vNormal;
in vec3 vWorld;
in vec2 vGround;
in vec3 vShadow;
uniform vec2 uExtent;
uniform int uLayerCount;
uniform vec2 uTileScale[4];
uniform sampler2D uWeights;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
out vec4 fragColor;
void main() {
  vec4 w = texture(uWeights, vGround / uExtent);
  w *= vec4(greaterThan(ivec4(uLayerCount), ivec4(0, 1, 2, 3)));
  vec3 c0 = surfaceTexel(uLayer0, vGround * uTileScale[0]).rgb;
  vec3 mixed = w.x * c0 + w.y * surfaceTexel(uLayer1, vGround * uTileScale[1]).rgb +
               w.z * surfaceTexel(uLayer2, vGround * uTileScale[2]).rgb +
               w.w * surfaceTexel(uLayer3, vGround * uTileScale[3]).rgb;
  float total = w.x + w.y + w.z + w.w;
  vec3 albedo = total > 0.001 ? mixed / total : c0;
  vec3 toEye = normalize(uEye - vWorld);
  vec3 lit = shade(albedo, normalize(vNormal), toEye, sunlight(vShadow), 0.1, 8.0);
  fragColor = vec4(toPicture(fogged(lit, vWorld)), 1.0);
}
