#version 300 es
// A colour, a tinted sprite, or glyph coverage, optionally cut to the disc inscribed in the
// quad (uv 0..1 across it).
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform int uFill;  // 0 colour, 1 sprite, 2 glyphs
uniform bool uDisc;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
  if (uFill == 1) c *= texture(uTexture, vUv);
  else if (uFill == 2) c.a *= texture(uTexture, vUv).r;
  if (uDisc) {
    float d = length(vUv * 2.0 - 1.0);
    c.a *= clamp((1.0 - d) / max(fwidth(d), 1e-4), 0.0, 1.0);  // a pixel-wide soft rim
  }
  // The empty parts of glyph quads must not hide what is drawn behind them later.
  if (c.a < 0.004) discard;
  fragColor = c;
}
