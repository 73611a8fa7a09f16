#include "engine/reflection/LayerNames.h"

#include <cctype>

#include "engine/core/Errors.h"

namespace engine {

std::optional<int> LayerTable::find(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  for (int i = 0; i < kLayerCount; ++i)
    if (names_[static_cast<size_t>(i)] == name) return i;
  return std::nullopt;
}

const std::string& LayerTable::name(int layer) const {
  if (layer < 0 || layer >= kLayerCount)
    throw OutOfRangeError("Layer " + std::to_string(layer) + " is outside 0..31");
  return names_[static_cast<size_t>(layer)];
}

void LayerTable::setName(int layer, std::string name) {
  const std::string& current = this->name(layer);
  if (name.empty()) throw ArgumentError("A layer name may not be empty");
  // Data gives a layer either by name or by number; a name that reads as a number would make
  // "3" mean two different layers.
  if (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-')
    throw ArgumentError("Layer name '" + name + "' may not start with a digit or '-'");
  if (current == name) return;
  if (!current.empty())
    throw ArgumentError("Layer " + std::to_string(layer) + " is already named '" + current +
                        "', cannot rename it '" + name + "'");
  if (const auto other = find(name))
    throw ArgumentError("Layer name '" + name + "' is already layer " + std::to_string(*other));
  names_[static_cast<size_t>(layer)] = std::move(name);
}

const LayerTable& projectLayers() {
  static const LayerTable table = [] {
    LayerTable t;
    // Slot numbers are saved in data as masks: append new names, never move one.
    const char* const names[] = {"Default", "Player",   "Water", "Ladder",  "Ground",
                                 "Props",   "Triggers", "UI",    "Ragdoll", "Arms"};
    int layer = 0;
    for (const char* n : names)
      t.setName(layer++, n);
    return t;
  }();
  return table;
}

}  // namespace engine
