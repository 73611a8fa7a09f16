// The world's light, shared by every lit surface (included by lit.frag and terrain.frag): the
// sun with its shadow map, the sky's hemisphere ambient, distance fog towards the sky's colour,
// then exposure, tone mapping and the picture's sRGB. Colours are in linear light.

uniform vec3 uEye;           // the camera, world space
uniform vec3 uToSun;         // unit, towards the sun
uniform vec3 uSunColor;      // times its intensity
uniform vec3 uSkyAmbient;    // light from above
uniform vec3 uGroundAmbient; // light from below
uniform vec3 uZenith;        // the sky straight up
uniform vec3 uHorizon;       // the sky at the horizon, and the fog
uniform vec3 uBelow;         // below the horizon
uniform float uFogDensity;   // per metre; 0 for none
uniform float uExposure;
uniform bool uShadows;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;  // one texel of the map, in map units
uniform bool uSrgbTextures;  // the sampler decodes sRGB; else the texel is decoded here

// A surface texture's texel in linear light. Without sRGB textures (software rasterisers) the
// stored bytes are decoded here, squared: close to sRGB's curve, and cheap.
vec4 surfaceTexel(sampler2D s, vec2 uv) {
  vec4 t = texture(s, uv);
  return uSrgbTextures ? t : vec4(t.rgb * t.rgb, t.a);
}

// The sky's colour in direction `dir` (unit), without the sun's disc: the fog takes it too.
vec3 skyColor(vec3 dir) {
  float up = dir.y;
  vec3 sky = up >= 0.0 ? mix(uHorizon, uZenith, sqrt(up)) : mix(uHorizon, uBelow, min(-up * 6.0, 1.0));
  // The glow round the sun.
  float s = max(dot(dir, uToSun), 0.0);
  return sky + uSunColor * (0.03 * pow(s, 6.0) + 0.12 * pow(s, 48.0));
}

// How much sunlight reaches a point at `coord` in the shadow map (x, y its place, z its depth):
// four bilinear comparisons half a texel round it, a soft edge three texels wide. Outside the
// map (beyond the shadow distance) a point is lit, faded in over the last tenth of the map.
float sunlight(vec3 coord) {
  if (!uShadows) return 1.0;
  vec2 edge = min(coord.xy, 1.0 - coord.xy);
  float outside = 1.0 - clamp(min(edge.x, edge.y) * 10.0, 0.0, 1.0);
  if (outside >= 1.0 || coord.z >= 1.0) return 1.0;
  float h = 0.5 * uShadowTexel;
  float lit = texture(uShadowMap, vec3(coord.xy + vec2(-h, -h), coord.z)) +
              texture(uShadowMap, vec3(coord.xy + vec2(h, -h), coord.z)) +
              texture(uShadowMap, vec3(coord.xy + vec2(-h, h), coord.z)) +
              texture(uShadowMap, vec3(coord.xy + vec2(h, h), coord.z));
  return mix(0.25 * lit, 1.0, outside);
}

// A surface of colour `albedo` with unit normal `n`, seen along `toEye` (unit): ambient from
// the sky above and the ground below, the sun's diffuse light and a normalised highlight whose
// spread follows `shininess`, both in the shadow map's `sun` share.
vec3 shade(vec3 albedo, vec3 n, vec3 toEye, float sun, float specular, float shininess) {
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
  float diffuse = max(dot(n, uToSun), 0.0);
  vec3 h = uToSun + toEye;
  h *= inversesqrt(max(dot(h, h), 1e-8));  // the sun straight behind the viewer has no half-way
  float highlight = specular * (shininess + 8.0) * 0.0398 * pow(max(dot(n, h), 0.0), shininess);
  return albedo * (ambient + uSunColor * (diffuse * sun)) + uSunColor * (highlight * diffuse * sun);
}

// Far things fade into the sky behind them, which near the ground is the horizon's colour.
vec3 fogged(vec3 color, vec3 world) {
  if (uFogDensity <= 0.0) return color;
  float fog = 1.0 - exp2(-1.4427 * uFogDensity * length(world - uEye));
  return mix(color, uHorizon, fog);
}

// Linear light to the picture: exposure, a filmic curve (bright light rolls off instead of
// clipping) and sRGB.
vec3 toPicture(vec3 c) {
  c = max(c * uExposure - 0.004, 0.0);
  return (c * (6.2 * c + 0.5)) / (c * (6.2 * c + 1.7) + 0.06);
}
