#version 300 es
// Flat quads of the canvas and of world text.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uTransform;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
