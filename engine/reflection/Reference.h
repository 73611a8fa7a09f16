#pragma once
// The component reference: every registered component type with its fields (what each takes,
// its default, its range or choices, its unit and its doc line), its run-time state, its
// operations and what else the scene must hold for it, all read from the registrations.
// `umbral types TYPE` prints one type; `umbral types --markdown` prints docs/COMPONENTS.md.

#include <string>
#include <vector>

#include "engine/reflection/TypeModel.h"

namespace engine {

// One line of a type's table: a field, or a field inside a settings group ("group.field") or
// inside the structs of a list ("list[].field").
struct FieldRow {
  std::string path;
  std::string takes;   // "a number", "a list of AnimEvents"
  std::string value;   // the default as JSON text; empty inside lists, which start empty
  std::string limits;  // "0..100 m/s", "Mobile, PC"
  std::string doc;
  bool runtimeOnly = false;
};

// The rows of `type`, in registration order, settings groups opened in place.
std::vector<FieldRow> fieldRows(const ComponentType& type);

// What the scene must hold besides for `type` to work, one phrase each:
// "a ScriptManager (it hands the player the camera it turns)".
std::vector<std::string> needPhrases(const ComponentType& type);

// `type` as plain text for a terminal.
std::string describeType(const ComponentType& type);

// Every type of `registry` as a Markdown document; the types of the example scenes apart.
std::string componentReference(const TypeRegistry& registry);

// Where a designer reads about the types and their fields, for messages.
inline constexpr const char* kComponentReference = "docs/COMPONENTS.md";

}  // namespace engine
