// Registrations of the engine's own value types that components use as fields.

#include "engine/input/Keys.h"
#include "engine/reflection/Registration.h"

namespace engine {
namespace {

[[maybe_unused]] const bool kKeys = [] {
  std::vector<std::pair<std::string, Key>> names;
  for (size_t i = 0; i < kKeyCount; ++i) {
    const auto key = static_cast<Key>(i);
    names.emplace_back(std::string(keyName(key)), key);
  }
  return registerEnum<Key>("Key", names);
}();

}  // namespace
}  // namespace engine
