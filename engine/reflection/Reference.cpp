/*
 * Turns registered component types into readable text. For each type a throwaway default component
 * is built and its fields are flattened, group by group and list by list, into rows. The terminal
 * text and the Markdown document are both laid out from those rows, so they agree on paths,
 * defaults and limits. Nothing is cached, so the registrations must have run before a call.
 */
#include "engine/reflection/Reference.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <memory>

namespace engine {
namespace {

// Settings groups hold structs, lists hold structs that may hold lists; no registration goes
// deeper than this, and a struct that holds itself stops here.
constexpr int kMaxDepth = 6;

std::string number(double v) {
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  return fmt::format("{}", v);
}

// Later cases replace earlier ones: enumeration names take the place of a range, and a layer mask
// the place of both. Only the unit is appended, so 0 to 100 with the unit m/s reads "0..100 m/s",
// and a unit alone gets no leading space.
std::string limitsOf(const FieldInfo& f) {
  std::string out;
  if (f.options.hasRange) out = number(f.options.min) + ".." + number(f.options.max);
  if (const EnumInfo* choices = f.codec->choices(); choices && !choices->values.empty())
    out = choices->names();
  if (f.options.layerMask) out = "layer names or numbers";
  if (!f.options.unit.empty()) out += (out.empty() ? "" : " ") + f.options.unit;
  return out;
}

// `self` is the struct the fields live in, or null inside a list (no instance to read).
void addRows(const StructInfo& info, void* self, const std::string& prefix, bool runtimeOnly,
             int depth, std::vector<FieldRow>& rows) {
  const WriteContext written{};
  for (const FieldInfo& f : info.fields) {
    const std::string path = prefix + f.name;
    // State passes downwards: whatever lies inside a run-time group counts as run-time, even if
    // the inner field is not marked.
    const bool state = runtimeOnly || f.options.runtimeOnly;
    // Addresses are computed only from a real instance; with none, `value` stays null and the
    // row's default is empty.
    void* value = self ? f.address(self) : nullptr;
    // An opened group gets no row of its own, only its fields do. The component's own fields are
    // at depth 0; a group met at depth 6 is not opened and falls through to a plain row, which
    // ends the recursion.
    if (const StructInfo* group = f.codec->fields(); group && depth < kMaxDepth) {
      addRows(*group, value ? f.codec->structIn(value) : nullptr, path + ".", state, depth + 1,
              rows);
      continue;
    }
    rows.push_back({path, f.codec->describe(), value ? f.codec->write(value, written).dump() : "",
                    limitsOf(f), f.options.doc, state});
    // A list of structs: its elements' fields follow the list's own row.
    if (const ValueCodec* element = f.codec->element();
        element && element->fields() && depth < kMaxDepth)
      addRows(*element->fields(), nullptr, path + "[].", state, depth + 1, rows);
  }
}

// A table cell: one line, no column breaks.
std::string cell(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '|')
      out += "\\|";
    else if (c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}

// Empty text stays empty, since a bare pair of backticks would show up in the table as it is.
std::string code(const std::string& text) {
  return text.empty() ? "" : "`" + cell(text) + "`";
}

// Has to match the id a Markdown renderer derives from the heading in section(), or the contents
// links lead nowhere: "ScriptManager" becomes "scriptmanager".
std::string anchor(const std::string& name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "IsGrounded() (true or false), GetMovementValue() ([x, y])"
std::string readingNames(const ComponentType& type) {
  std::string out;
  for (const ReadingInfo& r : type.readings)
    out += (out.empty() ? "" : ", ") + ("`" + r.name + "()` (" + r.codec->describe() + ")");
  return out;
}

void table(const std::vector<FieldRow>& rows, bool state, std::string& out) {
  out += "| field | takes | default | range, choices, unit | |\n|---|---|---|---|---|\n";
  for (const FieldRow& r : rows)
    if (r.runtimeOnly == state)
      out += "| " + code(r.path) + " | " + cell(r.takes) + " | " + code(r.value) + " | " +
             cell(r.limits) + " | " + cell(r.doc) + " |\n";
}

void section(const ComponentType& type, std::string& out) {
  out += "\n### " + type.name + "\n\n";
  if (!type.doc.empty()) out += type.doc + "\n\n";
  for (const std::string& need : needPhrases(type))
    out += "Needs " + need + " in the scene.\n\n";
  const std::vector<FieldRow> rows = fieldRows(type);
  bool fields = false, state = false;
  for (const FieldRow& r : rows)
    (r.runtimeOnly ? state : fields) = true;
  if (fields) table(rows, false, out);
  if (state) {
    // After the first table a blank line is needed, or Markdown would take the next sentence as
    // one more row. Without that table the text so far already ends in a blank line.
    out += fields ? "\n" : "";
    out += "Run-time state, for watch paths and input scripts (scene data may not set it):\n\n";
    table(rows, true, out);
  }
  if (!fields && !state) out += "No fields.\n";
  if (!type.operations.empty()) out += "\nOperations: " + code(type.operationNames()) + ".\n";
  if (!type.readings.empty()) out += "\nReadings, for watch paths: " + readingNames(type) + ".\n";
}

}  // namespace

// The defaults are whatever the constructor leaves in the instance. type.self gives a pointer to
// the concrete class, which the fields' address functions expect behind their void*. The instance
// must live until addRows returns; the rows hold only copies.
std::vector<FieldRow> fieldRows(const ComponentType& type) {
  std::vector<FieldRow> rows;
  const std::unique_ptr<Component> instance = type.create();
  addRows(type.fields, type.self(*instance), "", false, 0, rows);
  return rows;
}

std::vector<std::string> needPhrases(const ComponentType& type) {
  std::vector<std::string> out;
  for (const Requirement& need : type.needs)
    out.push_back("a " + typeRegistry().nameOf(*need.type) +
                  (need.why.empty() ? "" : " (" + need.why + ")"));
  return out;
}

std::string describeType(const ComponentType& type) {
  std::string out = type.name + (type.doc.empty() ? "" : ": " + type.doc) + "\n";
  if (type.exampleOnly) out += "  (a type of the example scenes, not of the game)\n";
  for (const std::string& need : needPhrases(type))
    out += "  needs " + need + " in the scene\n";
  const std::vector<FieldRow> rows = fieldRows(type);
  // Two passes over the same rows put designer fields before state. Each heading waits for its
  // first matching row, so an empty half prints nothing.
  for (const bool state : {false, true}) {
    bool heading = false;
    for (const FieldRow& r : rows) {
      if (r.runtimeOnly != state) continue;
      if (!heading) out += state ? "run-time state (watch paths and scripts only):\n" : "fields:\n";
      heading = true;
      out += "  " + r.path + ": " + r.takes;
      if (!r.value.empty()) out += " = " + r.value;
      if (!r.limits.empty()) out += " [" + r.limits + "]";
      if (!r.doc.empty()) out += "  -- " + r.doc;
      out += "\n";
    }
  }
  if (!type.operations.empty()) out += "operations: " + type.operationNames() + "\n";
  if (!type.readings.empty()) out += "readings (watch paths): " + readingNames(type) + "\n";
  return out;
}

// The types come from `registry`, but what they need is named through typeRegistry().
std::string componentReference(const TypeRegistry& registry) {
  std::string out =
      "# Component reference\n\n"
      "Every component type scene data can name, with its fields: what each takes, its default "
      "(what a component gets when the scene leaves the field out), its range, choices and "
      "unit, and what it is for. A settings group's fields read `group.field`; the structs of a "
      "list, `list[].field`. Generated from the registrations by `umbral types --markdown`; "
      "`make docs` writes this file, and a test fails when it is out of date. `umbral types "
      "TYPE` prints one type on a terminal. How scenes are written: docs/SCENES.md.\n";
  std::vector<const ComponentType*> game, examples;
  for (const ComponentType* t : registry.all())
    (t->exampleOnly ? examples : game).push_back(t);
  out += "\n## Contents\n\n";
  for (const auto* list : {&game, &examples}) {
    std::string line;
    for (const ComponentType* t : *list)
      line += (line.empty() ? "" : ", ") + ("[" + t->name + "](#" + anchor(t->name) + ")");
    if (!line.empty())
      out += (list == &game ? "Game and engine: " : "Example scenes only: ") + line + ".\n\n";
  }
  out += "## Game and engine types\n";
  for (const ComponentType* t : game)
    section(*t, out);
  if (!examples.empty()) {
    out +=
        "\n## Types of the example scenes\n\n"
        "Stand-ins the example scenes and the built-in scene use; the game itself has none.\n";
    for (const ComponentType* t : examples)
      section(*t, out);
  }
  return out;
}

}  // namespace engine
