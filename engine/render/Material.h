#pragma once
// How a surface looks, shared by the mesh renderers that name it: a material file under the
// asset folder ("materials/concrete.material.json"), whose fields read like a component's:
//   {"texture": "textures/concrete.png", "tiling": 4, "roughness": 0.9, "specular": 0.1}
// A mesh renderer without one draws with the defaults: its own colour, lit, a faint highlight.
//
// Colours are written as a designer picks them (sRGB); the renderer lights in linear light.
// The surface's colour is the renderer's colour times the material's times the texture's, and
// it is see-through where that colour's alpha is below 1.

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Texture.h"
#include "engine/math/Math.h"

namespace engine {

class AssetDatabase;

struct Material {
  // --- Designer fields ---
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  // Repeated over the surface, one repeat every `tiling` metres along the object's own axes,
  // projected from the axis the surface faces most (so it keeps its size on an object of any
  // scale and moves with it). Mipmapped, sampled in linear light. None: the plain colour.
  std::shared_ptr<const Texture> texture;
  float tiling = 1.0f;  // m per repeat
  // The sun's highlight: how strong (0 none .. 1) and how spread (0 polished, a small sharp
  // spot .. 1 matte, a wide faint sheen).
  float specular = 0.2f;
  float roughness = 0.7f;
  // Light of its own, added after lighting (signs, screens); black for none.
  Rgba emissive{0.0f, 0.0f, 0.0f, 1.0f};
  // Water: two crossing waves tilt the surface's normal over time, so its light moves while
  // the surface stays flat.
  bool ripple = false;
};

using MaterialPtr = std::shared_ptr<const Material>;

// The material in `text` (JSON, comments allowed), its texture loaded through `assets` (none:
// a material naming a texture is refused). ArgumentError naming `source`, the place and the
// problem when it is not one.
MaterialPtr readMaterial(std::string_view text, const std::string& source,
                         AssetDatabase* assets = nullptr);

}  // namespace engine
