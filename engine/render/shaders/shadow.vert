#version 300 es
// The shadow map: depth seen from the sun.
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModelViewProjection;
void main() {
  gl_Position = uLightModelViewProjection * vec4(aPosition, 1.0);
}
