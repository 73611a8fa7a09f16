#pragma once
// The names of the 32 scene layers.
//
// The project's layer names are one table (LayerNames.cpp); a scene may name further layers in
// its own "layers" section for its own data. At run time a layer is a number 0..31 and a mask a
// 32-bit set of them (engine::LayerMask, engine/physics/Layers.h), so names matter only where
// data is read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kLayerCount = 32;

class LayerTable {
 public:
  // The layer with exactly this name (case-sensitive), or nullopt.
  std::optional<int> find(std::string_view name) const;
  // The layer's name; empty when the layer has none. OutOfRangeError outside 0..31.
  const std::string& name(int layer) const;
  // Names a layer. Refused with ArgumentError when the layer already has another name, the name
  // is already used by another layer, the name is empty or a number, or the layer is outside
  // 0..31. Naming a layer with the name it has is allowed.
  void setName(int layer, std::string name);

 private:
  std::array<std::string, kLayerCount> names_;
};

// The project's table: the layers every scene knows by name.
const LayerTable& projectLayers();

}  // namespace engine
