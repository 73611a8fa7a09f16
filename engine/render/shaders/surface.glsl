// What lit.frag reads of a vertex: world-space position and normal, the colour of the vertex,
// where the material's texture falls, and where the point lies in the shadow map. Shared by
// the static and the skinned meshes' vertex shaders.
uniform mat4 uModelViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec3 uObjectScale;  // of the object, so that the texture's repeat is in metres
uniform float uTiling;      // repeats per metre
uniform mat4 uShadowMatrix; // world to shadow-map coordinates
uniform float uShadowOffset; // m along the normal, against a surface shadowing itself
out vec3 vNormal;
out vec3 vWorld;
out vec3 vColor;
out vec2 vUv;
out vec3 vShadow;
// A vertex at `position` with `normal` in the object's space, its texture placed by `mapped`
// (where it sits on the surface, which skinning does not move).
void emitSurface(vec3 position, vec3 normal, vec3 color, vec3 mapped, vec3 mappedNormal) {
  vNormal = uNormalMatrix * normal;
  vWorld = (uModel * vec4(position, 1.0)).xyz;
  vColor = color;
  // Box mapping along the object's own axes, from the axis the surface faces most.
  vec3 p = mapped * uObjectScale;
  vec3 a = abs(mappedNormal);
  vUv = (a.x >= a.y && a.x >= a.z ? p.zy : (a.y >= a.z ? p.xz : p.xy)) * uTiling;
  vec3 n = normalize(vNormal);
  vShadow = (uShadowMatrix * vec4(vWorld + n * uShadowOffset, 1.0)).xyz;
  gl_Position = uModelViewProjection * vec4(position, 1.0);
}
