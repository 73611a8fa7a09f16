#version 300 es
// The sky: one triangle over the whole picture at the far plane, so that only what nothing
// covers is drawn; each corner carries the direction it looks in.
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec3 vRay;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
  vRay = far.xyz / far.w - uEye;
  gl_Position = vec4(corner, 1.0, 1.0);
}
