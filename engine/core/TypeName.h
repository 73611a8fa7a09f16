#pragma once
// Readable class names for messages.

#include <string>
#include <typeinfo>

namespace engine {

// The class name without namespaces: "Umbral::Systems::ScriptManager" -> "ScriptManager".
std::string simpleTypeName(const std::type_info& type);

// Computed once per type, so messages built every frame do not demangle again.
template <class T>
const std::string& typeName() {
  static const std::string name = simpleTypeName(typeid(T));
  return name;
}

}  // namespace engine
