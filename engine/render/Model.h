#pragma once
// A modelled mesh, such as the first-person arms: made by the project's own tool
// (tools/modeler) and read from "models/NAME.model.json":
//   {"name": "arm-right", "positions": [x, y, z, ...], "normals": [...], "colors": [r, g, b, ...],
//    "indices": [a, b, c, ...]}
// Positions in metres in the object's space, a unit normal and a colour (sRGB, 0..1) per
// vertex, three indices per triangle wound outwards. Smooth where the tool smoothed it, and lit
// on its outer side only. A MeshRenderer draws it with primitive "Model".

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
};

using ModelPtr = std::shared_ptr<const Model>;

// The model in `text`; ArgumentError naming `source` and what is wrong (a list of the wrong
// length, an index outside the vertices, a value that is not finite, a normal of no length).
ModelPtr readModel(std::string_view text, const std::string& source);

}  // namespace engine
