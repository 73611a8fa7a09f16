#version 300 es
// One colour lit by a directional light and an ambient term. A triangle mesh is lit on the side
// it is seen from. A rippling material (water) has two crossing waves tilt its normal over
// time, so its light moves while the surface stays flat.
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uTime;
uniform bool uRipple;
uniform bool uTwoSided;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (uTwoSided) n = faceforward(n, vWorld - uEye, n);
  if (uRipple) {
    vec2 p = vWorld.xz;
    vec3 tilt = vec3(cos(p.x * 1.7 + uTime * 1.3) + 0.6 * cos((p.x + p.y) * 2.9 - uTime * 1.9), 0.0,
                     sin(p.y * 2.1 - uTime * 1.1) + 0.6 * sin((p.x - p.y) * 3.3 + uTime * 1.7));
    n = normalize(n + 0.12 * tilt);
  }
  float diffuse = max(dot(n, uToLight), 0.0);
  fragColor = vec4(uColor.rgb * (uAmbient + uLightColor * diffuse), uColor.a);
}
