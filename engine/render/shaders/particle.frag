#version 300 es
// A soft round sprite: alpha falls off from the centre.
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.0, 1.0, length(vCorner)));
  if (a < 0.004) discard;
  fragColor = vec4(vColor.rgb, a);
}
