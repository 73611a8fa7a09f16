#version 300 es
// A colour, a tinted sprite, or glyph coverage; on the canvas optionally a rounded rectangle
// (a disc when the radius is half its size) with an outline inside its edge, each edge a pixel
// soft (uv 0..1 across the quad, `uHalfSize` its half size in pixels).
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform int uFill;  // 0 colour, 1 sprite, 2 glyphs
uniform bool uShaped;
uniform vec2 uHalfSize;     // px
uniform float uRadius;      // px
uniform float uOutline;     // px, 0 for none
uniform vec4 uOutlineColor;
uniform sampler2D uTexture;
out vec4 fragColor;

// Distance in pixels from the rounded rectangle's edge: negative inside.
float edgeDistance(vec2 p, vec2 half_, float radius) {
  vec2 q = abs(p) - half_ + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
  vec4 c = uColor;
  if (uFill == 1) c *= texture(uTexture, vUv);
  else if (uFill == 2) c.a *= texture(uTexture, vUv).r;
  if (uShaped) {
    float d = edgeDistance((vUv - 0.5) * 2.0 * uHalfSize, uHalfSize, min(uRadius, min(uHalfSize.x, uHalfSize.y)));
    if (uOutline > 0.0) c = mix(uOutlineColor, c, clamp(-d - uOutline + 0.5, 0.0, 1.0));
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  }
  // The empty parts of glyph quads must not hide what is drawn behind them later.
  if (c.a < 0.004) discard;
  fragColor = c;
}
