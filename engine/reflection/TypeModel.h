#pragma once
// The type model behind scene data: what a component type, a struct, a field, an enumeration
// and an operation are, the codec interface every value of data goes through, and the
// process's registry of component types. Component authors read Registration.h instead.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Component.h"
#include "engine/reflection/ReadContext.h"

namespace engine {

using Json = nlohmann::json;

// How a field is shown to designers and checked.
struct FieldOptions {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool hasRange = false;
  std::string unit;   // "m/s", "deg"
  std::string label;  // a settings group's heading
  bool layerMask = false;
  bool runtimeOnly = false;  // state, not scene data: watch paths and scripts only
  std::string doc;           // one line for the component reference
};

// What writing a value back to JSON may need (asset paths).
struct WriteContext {
  const AssetDatabase* assets = nullptr;
};

class StructInfo;
struct EnumInfo;

// Reads and writes values of one C++ type. One instance per type, made on first use.
class ValueCodec {
 public:
  virtual ~ValueCodec() = default;
  // Reads `json` into `*value` (a value of the codec's type); refuses through ctx.fail.
  virtual void read(void* value, const Json& json, ReadContext& ctx,
                    const FieldOptions& options) const = 0;
  virtual Json write(const void* value, const WriteContext& ctx) const = 0;
  // Reads `json` into a scratch value: checks data without touching a live one.
  virtual void check(const Json& json, ReadContext& ctx, const FieldOptions& options) const = 0;
  // What data it takes, for messages: "a number", "a list of AnimEvents".
  virtual std::string describe() const = 0;
  virtual bool takesRange() const { return false; }
  virtual bool takesLayerMask() const { return false; }
  // The names an enumeration's values take (of the elements, for a list), or null.
  virtual const EnumInfo* choices() const { return nullptr; }

  // --- Structure, for paths into a value ("basicSettings.walkSpeed", "AnimationEvents.0") ---
  // A settings group or struct: its fields, and the struct inside a value (null when absent).
  virtual const StructInfo* fields() const { return nullptr; }
  virtual void* structIn(void* /*value*/) const { return nullptr; }
  // A list: its element codec, size and elements (null when out of range).
  virtual const ValueCodec* element() const { return nullptr; }
  virtual size_t size(const void* /*value*/) const { return 0; }
  virtual void* elementAt(void* /*value*/, size_t /*index*/) const { return nullptr; }
};

struct FieldInfo {
  std::string name;
  const ValueCodec* codec = nullptr;
  std::function<void*(void*)> address;  // the field inside its owner
  FieldOptions options;
};

// The fields of a component type, a settings group or a struct in a list.
class StructInfo {
 public:
  std::string name;
  std::vector<FieldInfo> fields;
  bool registered = false;

  const FieldInfo* find(std::string_view field) const;
  // Reads a JSON object: each key must be a field, each value passes its field's codec.
  void read(void* self, const Json& json, ReadContext& ctx) const;
  Json write(const void* self, const WriteContext& ctx) const;
  std::string fieldNames() const;
};

// One per C++ struct type, filled by its registration.
template <class S>
StructInfo& structInfo() {
  static StructInfo info;
  return info;
}

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
  std::string names() const;
};

template <class E>
EnumInfo& enumInfo() {
  static EnumInfo info;
  return info;
}

// A public operation that data may call by name.
struct OperationInfo {
  using Call = std::function<void(Component&)>;
  std::string name;
  std::string signature;  // "SendEvent(string)"
  size_t arity = 0;
  // Reads the arguments (a JSON array, one value per parameter, each through its codec) into a
  // ready call. The call itself converts nothing and allocates nothing.
  std::function<Call(const Json& args, ReadContext& ctx)> bind;
};

// An operation without arguments whose result watch paths read ("IsGrounded"): it changes
// nothing, so reading it every frame leaves the run as it was.
struct ReadingInfo {
  std::string name;
  const ValueCodec* codec = nullptr;  // of the result
  std::function<Json(Component&, const WriteContext&)> read;
};

// A problem of a component's fields together, which no field's own check sees (a box's size of
// zero, a mesh index past its vertices): the field to blame and what is wrong with it.
struct FieldProblem {
  std::string field;
  std::string problem;
};

// Another component type that must be somewhere in the scene for a type to work, and why.
struct Requirement {
  const std::type_info* type = nullptr;
  std::string why;
};

struct ComponentType {
  std::string name;
  const std::type_info* type = nullptr;
  ComponentTraits traits;
  std::unique_ptr<Component> (*create)() = nullptr;
  void* (*self)(Component&) = nullptr;
  bool (*isInstance)(const Component&) = nullptr;
  StructInfo fields;
  std::vector<OperationInfo> operations;
  std::vector<ReadingInfo> readings;
  // Run on a component whose fields data has set; a problem refuses the scene at that field.
  std::function<std::optional<FieldProblem>(const Component&)> check;
  // For the component reference: what the type is for, in one line; whether it exists only
  // for the example scenes; and what the scene must hold besides for it to work.
  std::string doc;
  bool exampleOnly = false;
  std::vector<Requirement> needs;

  const OperationInfo* findOperation(std::string_view name) const;
  const ReadingInfo* findReading(std::string_view name) const;
  std::string operationNames() const;
  // The first component of this type (or derived) on `object`.
  Component* findOn(const GameObject& object) const;
};

class TypeRegistry {
 public:
  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(const std::type_info& type) const;
  // The registered name of `type`, else its C++ name (for messages about unregistered types).
  std::string nameOf(const std::type_info& type) const;
  // Every registered type, by name.
  std::vector<const ComponentType*> all() const;
  std::string names() const;

  // Mistakes found in registrations; empty in a sound program.
  const std::vector<std::string>& problems() const { return problems_; }
  void addProblem(std::string problem) { problems_.push_back(std::move(problem)); }

  // A new type, or null (and a problem) when the name or the C++ type is registered already.
  ComponentType* add(std::string name, const std::type_info& type);

 private:
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::vector<std::string> problems_;
};

// The process's registry (function-local, so static initialisers of any file may use it).
TypeRegistry& typeRegistry();

// A value type of a subsystem that the built-in codecs do not know. Specialise with
//   static constexpr bool kDefined = true;
//   static constexpr const char* kDescription = "an animation curve";
//   static void read(T& value, const Json& json, ReadContext& ctx);  // ctx.fail to refuse
//   static Json write(const T& value);
template <class T>
struct ValueTraits {
  static constexpr bool kDefined = false;
};
}  // namespace engine
