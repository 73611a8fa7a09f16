// A skinned vertex's matrix: the weighted sum of its four bones' matrices (bind pose to now, in
// the object's space). 32 bones at most (SkinnedMeshCache::kMaxBones).
uniform mat4 uBones[32];
mat4 skinMatrix(uvec4 bones, vec4 weights) {
  return uBones[int(bones.x)] * weights.x + uBones[int(bones.y)] * weights.y +
         uBones[int(bones.z)] * weights.z + uBones[int(bones.w)] * weights.w;
}
