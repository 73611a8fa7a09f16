#pragma once
// A modelled mesh, such as the first-person arms: made by the project's own tool
// (tools/modeler) and read from "models/NAME.model.json":
//   {"name": "arm-right", "positions": [x, y, z, ...], "normals": [...], "colors": [r, g, b, ...],
//    "indices": [a, b, c, ...]}
// Positions in metres in the object's space, a unit normal and a colour (sRGB, 0..1) per
// vertex, three indices per triangle wound outwards. Smooth where the tool smoothed it, and lit
// on its outer side only. A MeshRenderer draws it with primitive "Model".
//
// A skinned model (the player's body) also names its bones, as paths below the skeleton's root
// object, and gives each vertex four of them with four weights (0 or more, a positive sum):
//   "bones": ["Hips", "Hips/Spine", ...], "boneIndices": [0, 1, 0, 0, ...],
//   "boneWeights": [0.5, 0.5, 0, 0, ...]
// A SkinnedMeshRenderer draws it, bound to the bones below its `rootBone` in the scene's pose.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct Model {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec3> colors;  // sRGB, as the file gives them
  std::vector<uint32_t> indices;
  // Skinned models only; empty for the others.
  std::vector<std::string> bones;
  std::vector<int32_t> boneIndices;  // four a vertex, into `bones`
  std::vector<Vec4> boneWeights;     // four a vertex
};

using ModelPtr = std::shared_ptr<const Model>;

// The model in `text`; ArgumentError naming `source` and what is wrong (a list of the wrong
// length, an index outside the vertices or the bones, a value that is not finite, a normal of
// no length, weights below 0 or with no sum).
ModelPtr readModel(std::string_view text, const std::string& source);

}  // namespace engine
