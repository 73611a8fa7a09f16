#pragma once
// Designer fields and operations of component types, registered once beside each class.
//
//   // ScriptManager.cpp
//   [[maybe_unused]] const auto kRegistration =
//       engine::registerComponent<ScriptManager>("ScriptManager", [](auto& t) {
//         t.field("MainCamera", &ScriptManager::MainCamera);
//         t.field("ScriptEnabledGlobal", &ScriptManager::ScriptEnabledGlobal).runtimeOnly();
//       });
//
// The registration is the only place a field's scene name is spelled. Scene data, input
// scripts, watch paths and callback lists all reach fields and operations through it, and every
// value goes through the same codec of the field's C++ type (type, range, enum name, layer
// name, reference, asset path), so a bad value is refused the same way wherever it comes from.
//
// Field types understood: bool, integers, float, double, std::string, Vec2, Vec3, Vec4, Quat
// (Euler degrees), Rgba, enumerations (registerEnum), layer masks (a LayerMask or uint32_t
// field marked .layerMask()), Ref<GameObject>, Ref<Transform>, Ref<component>,
// std::shared_ptr<const Asset>, std::vector<T>, std::optional<T>, CallbackList, settings groups (a
// struct by value or by std::unique_ptr), and any type with a ValueTraits<T> specialisation.
//
// Registration runs from static initialisers. It never throws: a mistake in one (a duplicate
// name, a range on a string) is kept in typeRegistry().problems(), which the test suite and the
// headless runner check.

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/math/Math.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/ReadContext.h"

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
};

// What writing a value back to JSON may need (asset paths).
struct WriteContext {
  const AssetDatabase* assets = nullptr;
};

class StructInfo;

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

struct ComponentType {
  std::string name;
  const std::type_info* type = nullptr;
  ComponentTraits traits;
  std::unique_ptr<Component> (*create)() = nullptr;
  void* (*self)(Component&) = nullptr;
  bool (*isInstance)(const Component&) = nullptr;
  StructInfo fields;
  std::vector<OperationInfo> operations;

  const OperationInfo* findOperation(std::string_view name) const;
  std::string operationNames() const;
  // The first component of this type (or derived) on `object`.
  Component* findOn(const GameObject& object) const;
};

class TypeRegistry {
 public:
  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(const std::type_info& type) const;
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

// ---------------------------------------------------------------------------------------------
// Built-in codecs
// ---------------------------------------------------------------------------------------------

namespace detail {

// "a string", "the number 3", ... for messages about what data held instead.
std::string describeJson(const Json& json);
bool readBool(const Json& json, ReadContext& ctx);
int64_t readInteger(const Json& json, ReadContext& ctx, int64_t min, uint64_t max);
double readNumber(const Json& json, ReadContext& ctx);
void checkRange(double value, const FieldOptions& options, ReadContext& ctx);
std::string readString(const Json& json, ReadContext& ctx);
// `count` numbers from an array; an array one shorter is accepted when `lastDefault` is set.
void readFloats(const Json& json, ReadContext& ctx, float* out, size_t count, const char* what,
                std::optional<float> lastDefault = std::nullopt);
uint32_t readLayerMask(const Json& json, ReadContext& ctx);
// Refuses any key of `object` not in `keys`, naming the ones it expects.
void onlyKeys(const Json& object, std::initializer_list<std::string_view> keys, ReadContext& ctx);
// One layer by name (the context's table) or number.
int readLayer(const Json& json, ReadContext& ctx);
Json writeFloat(double value);

// The struct of a settings group held by value or by std::unique_ptr.
template <class G>
struct GroupOf {
  using Type = G;
};
template <class G>
struct GroupOf<std::unique_ptr<G>> {
  using Type = G;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<std::shared_ptr<const T>> : std::true_type {
  using Asset = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Value = T;
};
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {
  using Value = T;
};

template <class T>
class TypedCodec : public ValueCodec {
 public:
  void check(const Json& json, ReadContext& ctx, const FieldOptions& options) const override {
    T scratch{};
    this->read(&scratch, json, ctx, options);
  }
};

class BoolCodec final : public TypedCodec<bool> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override {
    *static_cast<bool*>(v) = readBool(j, ctx);
  }
  Json write(const void* v, const WriteContext&) const override {
    return *static_cast<const bool*>(v);
  }
  std::string describe() const override { return "true or false"; }
};

template <class T>
class IntegerCodec final : public TypedCodec<T> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override {
    if constexpr (std::is_same_v<T, uint32_t>) {
      if (o.layerMask) {
        *static_cast<T*>(v) = readLayerMask(j, ctx);
        return;
      }
    }
    const int64_t value = readInteger(j, ctx, static_cast<int64_t>(std::numeric_limits<T>::min()),
                                      static_cast<uint64_t>(std::numeric_limits<T>::max()));
    checkRange(static_cast<double>(value), o, ctx);
    *static_cast<T*>(v) = static_cast<T>(value);
  }
  Json write(const void* v, const WriteContext&) const override {
    return *static_cast<const T*>(v);
  }
  std::string describe() const override { return "a whole number"; }
  bool takesRange() const override { return true; }
  bool takesLayerMask() const override { return std::is_same_v<T, uint32_t>; }
};

template <class T>
class FloatCodec final : public TypedCodec<T> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override {
    const double value = readNumber(j, ctx);
    if (std::abs(value) > static_cast<double>(std::numeric_limits<T>::max()))
      ctx.fail(describeJson(j) + " is too large for a single-precision number");
    checkRange(value, o, ctx);
    *static_cast<T*>(v) = static_cast<T>(value);
  }
  Json write(const void* v, const WriteContext&) const override {
    if constexpr (std::is_same_v<T, float>)
      return writeFloat(static_cast<double>(*static_cast<const float*>(v)));
    else
      return *static_cast<const T*>(v);
  }
  std::string describe() const override { return "a number"; }
  bool takesRange() const override { return true; }
};

class StringCodec final : public TypedCodec<std::string> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override {
    *static_cast<std::string*>(v) = readString(j, ctx);
  }
  Json write(const void* v, const WriteContext&) const override {
    return *static_cast<const std::string*>(v);
  }
  std::string describe() const override { return "a string"; }
};

// Vec2, Vec3, Vec4: an array of numbers.
template <class V, size_t N>
class VectorCodec final : public TypedCodec<V> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override {
    float f[N];
    readFloats(j, ctx, f, N, N == 2 ? "[x, y]" : (N == 3 ? "[x, y, z]" : "[x, y, z, w]"));
    for (size_t i = 0; i < N; ++i)
      checkRange(f[i], o, ctx);
    V& out = *static_cast<V*>(v);
    for (size_t i = 0; i < N; ++i)
      out[static_cast<int>(i)] = f[i];
  }
  Json write(const void* v, const WriteContext&) const override {
    const V& in = *static_cast<const V*>(v);
    Json a = Json::array();
    for (size_t i = 0; i < N; ++i)
      a.push_back(writeFloat(in[static_cast<int>(i)]));
    return a;
  }
  std::string describe() const override {
    return N == 2 ? "[x, y]" : (N == 3 ? "[x, y, z]" : "[x, y, z, w]");
  }
  bool takesRange() const override { return true; }
};

// A rotation as Euler degrees [x, y, z] (our order: z, then x, then y).
class QuatCodec final : public TypedCodec<Quat> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override;
  Json write(const void* v, const WriteContext&) const override;
  std::string describe() const override { return "Euler degrees [x, y, z]"; }
};

// [r, g, b] or [r, g, b, a] (alpha 1), channels normally 0..1, or "#RRGGBB" / "#RRGGBBAA".
class RgbaCodec final : public TypedCodec<Rgba> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override;
  Json write(const void* v, const WriteContext&) const override;
  std::string describe() const override { return "a colour [r, g, b(, a)] or \"#RRGGBB(AA)\""; }
  bool takesRange() const override { return true; }
};

template <class E>
class EnumCodec final : public TypedCodec<E> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override {
    const EnumInfo& info = enumInfo<E>();
    if (info.values.empty())
      ctx.fail("the enumeration " + typeName<E>() + " has no registered names (registerEnum)");
    if (!j.is_string())
      ctx.fail("expects a " + info.name + " name (" + info.names() + "), got " + describeJson(j));
    const auto& name = j.get_ref<const std::string&>();
    for (const auto& [n, value] : info.values)
      if (n == name) {
        *static_cast<E*>(v) = static_cast<E>(value);
        return;
      }
    ctx.fail("'" + name + "' is not a " + info.name + "; the names are " + info.names());
  }
  Json write(const void* v, const WriteContext&) const override {
    const auto value = static_cast<int64_t>(*static_cast<const E*>(v));
    for (const auto& [n, x] : enumInfo<E>().values)
      if (x == value) return n;
    return value;
  }
  std::string describe() const override {
    return "a " + (enumInfo<E>().name.empty() ? typeName<E>() : enumInfo<E>().name) + " name";
  }
};

// The component named in a reference, or null when data named none. Fails for unknown names.
const ComponentType* referencedType(const Json& json, ReadContext& ctx, bool allowComponent,
                                    std::string& path);
// Writes "Root/Child" or "Root/Child:Type".
Json writeReference(const GameObject* object, const Component* component);
// What a reference to a T found on `object` (named component type or not); fails when there is
// none there.
Component* findReferenced(GameObject& object, const ComponentType* named,
                          const std::type_info& wanted, const std::string& wantedName,
                          bool (*isWanted)(const Component&), ReadContext& ctx);

// "Root/Child" for objects and transforms; for components also
// {"object": "Root/Child", "component": "Camera"}; null for none.
template <class T>
class RefCodec final : public TypedCodec<Ref<T>> {
  static constexpr bool kIsObject = std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>;

 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override {
    auto* ref = static_cast<Ref<T>*>(v);
    ref->reset();
    if (j.is_null()) return;
    std::string path;
    const ComponentType* named = referencedType(j, ctx, !kIsObject, path);
    ctx.defer([ref, path, named](ReadContext& c) {
      GameObject& object = c.resolveObject(path);
      static_cast<void>(named);  // objects and transforms name no component
      if constexpr (std::is_same_v<T, GameObject>) {
        *ref = &object;
      } else if constexpr (std::is_same_v<T, Transform>) {
        *ref = &object.transform();
      } else {
        Component* found = findReferenced(
            object, named, typeid(T), typeName<T>(),
            [](const Component& x) {
              if constexpr (std::is_same_v<T, Component>)
                return true;
              else
                return dynamic_cast<const T*>(&x) != nullptr;
            },
            c);
        *ref = dynamic_cast<T*>(found);
      }
    });
  }
  Json write(const void* v, const WriteContext&) const override {
    const T* target = static_cast<const Ref<T>*>(v)->get();
    if (!target) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
      return writeReference(target, nullptr);
    else if constexpr (std::is_same_v<T, Transform>)
      return writeReference(&target->gameObject(), nullptr);
    else
      return writeReference(&target->gameObject(), target);
  }
  std::string describe() const override {
    return kIsObject ? "an object path" : "a reference to a " + typeName<T>();
  }
};

template <class T>
class AssetCodec final : public TypedCodec<std::shared_ptr<const T>> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override {
    auto& asset = *static_cast<std::shared_ptr<const T>*>(v);
    if (j.is_null()) {
      asset.reset();
      return;
    }
    if (!j.is_string()) ctx.fail("expects an asset path (a string), got " + describeJson(j));
    try {
      asset = ctx.assets().template load<T>(j.get_ref<const std::string&>());
    } catch (const LoadError&) {
      throw;
    } catch (const Error& e) {
      ctx.fail(e.what());
    }
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    const auto& asset = *static_cast<const std::shared_ptr<const T>*>(v);
    if (!asset) return nullptr;
    const std::string path = ctx.assets ? ctx.assets->pathOf(asset.get()) : std::string{};
    return path.empty() ? Json("<" + typeName<T>() + ">") : Json(path);
  }
  std::string describe() const override { return "an asset path"; }
};

template <class S>
class StructCodec final : public TypedCodec<S> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override {
    const StructInfo& info = structInfo<S>();
    if (!info.registered)
      ctx.fail("the type " + typeName<S>() + " has no registered fields (registerStruct)");
    info.read(v, j, ctx);
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    return structInfo<S>().write(v, ctx);
  }
  std::string describe() const override { return "a " + typeName<S>() + " object"; }
  const StructInfo* fields() const override { return &structInfo<S>(); }
  void* structIn(void* value) const override { return value; }
};

}  // namespace detail

template <class T>
const ValueCodec& codecFor();

namespace detail {

// A settings group held by pointer: created when data names it and the constructor did not.
template <class S>
class GroupPointerCodec final : public TypedCodec<std::unique_ptr<S>> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override {
    auto& group = *static_cast<std::unique_ptr<S>*>(v);
    if (j.is_null()) ctx.fail("a settings group cannot be null");
    if (!group) group = std::make_unique<S>();
    codecFor<S>().read(group.get(), j, ctx, o);
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    const auto& group = *static_cast<const std::unique_ptr<S>*>(v);
    return group ? codecFor<S>().write(group.get(), ctx) : Json(nullptr);
  }
  std::string describe() const override { return codecFor<S>().describe(); }
  const StructInfo* fields() const override { return codecFor<S>().fields(); }
  void* structIn(void* value) const override {
    return static_cast<std::unique_ptr<S>*>(value)->get();
  }
};

template <class T>
class OptionalCodec final : public TypedCodec<std::optional<T>> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override {
    auto& opt = *static_cast<std::optional<T>*>(v);
    if (j.is_null()) {
      opt.reset();
      return;
    }
    if (!opt) opt.emplace();
    codecFor<T>().read(&*opt, j, ctx, o);
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    const auto& opt = *static_cast<const std::optional<T>*>(v);
    return opt ? codecFor<T>().write(&*opt, ctx) : Json(nullptr);
  }
  std::string describe() const override { return codecFor<T>().describe() + " or null"; }
  bool takesRange() const override { return codecFor<T>().takesRange(); }
  bool takesLayerMask() const override { return codecFor<T>().takesLayerMask(); }
  const StructInfo* fields() const override { return codecFor<T>().fields(); }
  void* structIn(void* value) const override {
    auto& opt = *static_cast<std::optional<T>*>(value);
    return opt ? codecFor<T>().structIn(&*opt) : nullptr;
  }
  const ValueCodec* element() const override { return codecFor<T>().element(); }
  size_t size(const void* value) const override {
    const auto& opt = *static_cast<const std::optional<T>*>(value);
    return opt ? codecFor<T>().size(&*opt) : 0;
  }
  void* elementAt(void* value, size_t i) const override {
    auto& opt = *static_cast<std::optional<T>*>(value);
    return opt ? codecFor<T>().elementAt(&*opt, i) : nullptr;
  }
};

// A JSON array; data gives the whole list, replacing the constructor's.
template <class T>
class ListCodec final : public TypedCodec<std::vector<T>> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override {
    auto& list = *static_cast<std::vector<T>*>(v);
    if (!j.is_array())
      ctx.fail("expects a list of " + codecFor<T>().describe() + ", got " + describeJson(j));
    // Sized once before reading: deferred references point at the elements, which must not
    // move afterwards.
    list.clear();
    list.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      const auto step = ctx.at(i, true);
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        codecFor<bool>().read(&b, j[i], ctx, o);
        list[i] = b;
      } else {
        codecFor<T>().read(&list[i], j[i], ctx, o);
      }
    }
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    const auto& list = *static_cast<const std::vector<T>*>(v);
    Json a = Json::array();
    for (size_t i = 0; i < list.size(); ++i) {
      if constexpr (std::is_same_v<T, bool>)
        a.push_back(static_cast<bool>(list[i]));
      else
        a.push_back(codecFor<T>().write(&list[i], ctx));
    }
    return a;
  }
  std::string describe() const override { return "a list of " + codecFor<T>().describe(); }
  bool takesRange() const override { return codecFor<T>().takesRange(); }
  bool takesLayerMask() const override { return codecFor<T>().takesLayerMask(); }
  const ValueCodec* element() const override { return &codecFor<T>(); }
  size_t size(const void* value) const override {
    return static_cast<const std::vector<T>*>(value)->size();
  }
  void* elementAt(void* value, size_t i) const override {
    if constexpr (std::is_same_v<T, bool>) {
      return nullptr;  // packed bits have no address
    } else {
      auto& list = *static_cast<std::vector<T>*>(value);
      return i < list.size() ? &list[i] : nullptr;
    }
  }
};

// Entries {"object": "Root/Child", "component": "Type", "operation": "Name", "args": [...]}.
class CallbackListCodec final : public TypedCodec<CallbackList> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override;
  Json write(const void* v, const WriteContext&) const override;
  std::string describe() const override {
    return "a list of calls {\"object\", \"component\", \"operation\", \"args\"}";
  }
};

template <class T>
class TraitsCodec final : public TypedCodec<T> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override {
    ValueTraits<T>::read(*static_cast<T*>(v), j, ctx);
  }
  Json write(const void* v, const WriteContext&) const override {
    return ValueTraits<T>::write(*static_cast<const T*>(v));
  }
  std::string describe() const override { return ValueTraits<T>::kDescription; }
};

template <class Codec>
const ValueCodec& single() {
  static const Codec codec;
  return codec;
}

}  // namespace detail

// The codec of T, chosen at compile time.
template <class T>
const ValueCodec& codecFor() {
  using namespace detail;
  if constexpr (ValueTraits<T>::kDefined)
    return single<TraitsCodec<T>>();
  else if constexpr (std::is_same_v<T, bool>)
    return single<BoolCodec>();
  else if constexpr (std::is_integral_v<T>)
    return single<IntegerCodec<T>>();
  else if constexpr (std::is_floating_point_v<T>)
    return single<FloatCodec<T>>();
  else if constexpr (std::is_enum_v<T>)
    return single<EnumCodec<T>>();
  else if constexpr (std::is_same_v<T, std::string>)
    return single<StringCodec>();
  else if constexpr (std::is_same_v<T, Vec2>)
    return single<VectorCodec<Vec2, 2>>();
  else if constexpr (std::is_same_v<T, Vec3>)
    return single<VectorCodec<Vec3, 3>>();
  else if constexpr (std::is_same_v<T, Vec4>)
    return single<VectorCodec<Vec4, 4>>();
  else if constexpr (std::is_same_v<T, Quat>)
    return single<QuatCodec>();
  else if constexpr (std::is_same_v<T, Rgba>)
    return single<RgbaCodec>();
  else if constexpr (std::is_same_v<T, CallbackList>)
    return single<CallbackListCodec>();
  else if constexpr (IsRef<T>::value)
    return single<RefCodec<typename IsRef<T>::Target>>();
  else if constexpr (IsAsset<T>::value)
    return single<AssetCodec<typename IsAsset<T>::Asset>>();
  else if constexpr (IsVector<T>::value)
    return single<ListCodec<typename IsVector<T>::Element>>();
  else if constexpr (IsOptional<T>::value)
    return single<OptionalCodec<typename IsOptional<T>::Value>>();
  else if constexpr (IsUniquePtr<T>::value)
    return single<GroupPointerCodec<typename IsUniquePtr<T>::Value>>();
  else {
    static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                  "this type cannot be read from scene data: register it as a struct "
                  "(registerStruct), or specialise engine::ValueTraits for it");
    return single<StructCodec<T>>();
  }
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

// Returned by field(): refines the field just added.
class FieldBuilder {
 public:
  FieldBuilder(StructInfo& owner, size_t index) : owner_(&owner), index_(index) {}
  // Values outside min..max are refused (numbers, vectors, colours and lists of them).
  FieldBuilder& range(double min, double max);
  FieldBuilder& unit(std::string unit);
  // The heading a settings group is shown under.
  FieldBuilder& label(std::string label);
  // A LayerMask (uint32_t) read as a layer mask: a list of layer names or numbers, one name, or
  // the mask as a number.
  FieldBuilder& layerMask();
  // Run-time state: scene data may not set it; watch paths and scripts may.
  FieldBuilder& runtimeOnly();

 private:
  FieldInfo& info() { return owner_->fields[index_]; }
  std::string where() const;
  StructInfo* owner_;
  size_t index_;
};

namespace detail {
bool validFieldName(std::string_view name);
void addFieldProblem(const StructInfo& owner, std::string_view field, const std::string& what);
}  // namespace detail

// Adds fields to the struct or component type S.
template <class S>
class StructBuilder {
 public:
  explicit StructBuilder(StructInfo& info) : info_(&info) {}

  // A designer field. Owner is S or a base of it.
  template <class M, class Owner>
  FieldBuilder field(std::string_view name, M Owner::*member) {
    return add<M>(name, member);
  }

  // A settings group: a struct member (by value or std::unique_ptr) whose fields `build`
  // registers, shown to designers under the heading `name` (change it with .label()). Leave
  // `build` out when the struct's fields are registered already (registerStruct, or another
  // component's group of the same type).
  template <class G, class Owner, class Build>
  FieldBuilder group(std::string_view name, G Owner::*member, Build&& build) {
    fill<typename detail::GroupOf<G>::Type>(std::forward<Build>(build));
    return add<G>(name, member).label(std::string(name));
  }
  template <class G, class Owner>
  FieldBuilder group(std::string_view name, G Owner::*member) {
    return add<G>(name, member).label(std::string(name));
  }

  // A list of structs whose fields `build` registers (a std::vector<E> member).
  template <class E, class Owner, class Build>
  FieldBuilder list(std::string_view name, std::vector<E> Owner::*member, Build&& build) {
    fill<E>(std::forward<Build>(build));
    return add<std::vector<E>>(name, member);
  }

 protected:
  StructInfo& info() { return *info_; }

 private:
  template <class E, class Build>
  void fill(Build&& build) {
    StructInfo& nested = structInfo<E>();
    if (nested.registered) {
      detail::addFieldProblem(*info_, typeName<E>(),
                              "its fields are registered twice; leave the second builder out");
      return;
    }
    nested.name = typeName<E>();
    nested.registered = true;
    StructBuilder<E> builder(nested);
    build(builder);
  }

  template <class M, class Member>
  FieldBuilder add(std::string_view name, Member member) {
    static_assert(std::is_member_object_pointer_v<Member>);
    using Owner = typename MemberOwner<Member>::Type;
    static_assert(std::is_base_of_v<Owner, S>, "the member belongs to another class");
    if (!detail::validFieldName(name))
      detail::addFieldProblem(*info_, name, "is not a usable field name");
    if (info_->find(name)) detail::addFieldProblem(*info_, name, "is registered twice");
    FieldInfo f;
    f.name = std::string(name);
    f.codec = &codecFor<M>();
    f.address = [member](void* self) -> void* {
      return &(static_cast<Owner&>(*static_cast<S*>(self)).*member);
    };
    info_->fields.push_back(std::move(f));
    return FieldBuilder(*info_, info_->fields.size() - 1);
  }

  template <class T>
  struct MemberOwner;
  template <class M, class O>
  struct MemberOwner<M O::*> {
    using Type = O;
  };

  StructInfo* info_;
};

namespace detail {

template <class A>
using Stored = std::remove_cvref_t<A>;

template <class Tuple, size_t... I>
void readArguments(Tuple& values, const Json& args, ReadContext& ctx, std::index_sequence<I...>) {
  (
      [&] {
        const auto step = ctx.at(I);
        using T = std::tuple_element_t<I, Tuple>;
        codecFor<T>().read(&std::get<I>(values), args[I], ctx, FieldOptions{});
      }(),
      ...);
}

void checkArity(const Json& args, size_t arity, const std::string& signature, ReadContext& ctx);

template <class C, class Fn, class... A>
OperationInfo makeOperation(std::string_view name, Fn fn) {
  static_assert((!std::is_rvalue_reference_v<A> && ...),
                "operations called from data take values or const references");
  OperationInfo op;
  op.name = std::string(name);
  op.arity = sizeof...(A);
  std::string params;
  ((params += (params.empty() ? "" : ", ") + codecFor<Stored<A>>().describe()), ...);
  op.signature = op.name + "(" + params + ")";
  op.bind = [fn, signature = op.signature](const Json& args,
                                           ReadContext& ctx) -> OperationInfo::Call {
    checkArity(args, sizeof...(A), signature, ctx);
    // Held by pointer: references among the arguments resolve later into these values.
    auto values = std::make_shared<std::tuple<Stored<A>...>>();
    if constexpr (sizeof...(A) > 0)
      readArguments(*values, args, ctx, std::index_sequence_for<A...>{});
    return [fn, values](Component& target) {
      std::apply([&](auto&... v) { (static_cast<C&>(target).*fn)(v...); }, *values);
    };
  };
  return op;
}

}  // namespace detail

template <class C>
class ComponentBuilder : public StructBuilder<C> {
 public:
  ComponentBuilder(ComponentType& type) : StructBuilder<C>(type.fields), type_(&type) {}

  // A public operation that data calls by name; its return value is not used.
  template <class R, class Owner, class... A>
  ComponentBuilder& operation(std::string_view name, R (Owner::*fn)(A...)) {
    return addOperation(detail::makeOperation<C, R (Owner::*)(A...), A...>(name, fn));
  }
  template <class R, class Owner, class... A>
  ComponentBuilder& operation(std::string_view name, R (Owner::*fn)(A...) const) {
    return addOperation(detail::makeOperation<C, R (Owner::*)(A...) const, A...>(name, fn));
  }

 private:
  ComponentBuilder& addOperation(OperationInfo op);
  ComponentType* type_;
};

// Registers component type C under `name` with the fields and operations `build` adds to its
// ComponentBuilder<C>. Returns the registered type (null after a problem).
template <class C, class Build>
const ComponentType* registerComponent(std::string_view name, Build&& build) {
  static_assert(std::is_base_of_v<Component, C>, "components derive from engine::Component");
  static_assert(std::is_default_constructible_v<C>, "components are made from data");
  ComponentType* type = typeRegistry().add(std::string(name), typeid(C));
  if (!type) return nullptr;
  type->traits = componentTraits<C>();
  type->create = []() -> std::unique_ptr<Component> { return std::make_unique<C>(); };
  type->self = [](Component& c) -> void* { return static_cast<C*>(&c); };
  type->isInstance = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
  type->fields.name = std::string(name);
  type->fields.registered = true;
  ComponentBuilder<C> builder(*type);
  build(builder);
  return type;
}

// Registers the fields of struct S for use in several components, lists or groups.
template <class S, class Build>
bool registerStruct(Build&& build) {
  StructInfo& info = structInfo<S>();
  if (info.registered) {
    typeRegistry().addProblem("The fields of " + typeName<S>() + " are registered twice");
    return false;
  }
  info.name = typeName<S>();
  info.registered = true;
  StructBuilder<S> builder(info);
  build(builder);
  return true;
}

// Registers the names of enumeration E, once for every field of that type.
template <class E>
bool registerEnum(std::string_view name,
                  std::initializer_list<std::pair<std::string_view, E>> values) {
  static_assert(std::is_enum_v<E>);
  EnumInfo& info = enumInfo<E>();
  if (!info.values.empty()) {
    typeRegistry().addProblem("The names of enumeration " + std::string(name) +
                              " are registered twice");
    return false;
  }
  info.name = std::string(name);
  for (const auto& [n, v] : values)
    info.values.emplace_back(std::string(n), static_cast<int64_t>(v));
  return true;
}

// The same, from a list built at run time (names of an enumeration the engine defines).
template <class E>
bool registerEnum(std::string_view name, const std::vector<std::pair<std::string, E>>& values) {
  static_assert(std::is_enum_v<E>);
  EnumInfo& info = enumInfo<E>();
  if (!info.values.empty()) {
    typeRegistry().addProblem("The names of enumeration " + std::string(name) +
                              " are registered twice");
    return false;
  }
  info.name = std::string(name);
  for (const auto& [n, v] : values)
    info.values.emplace_back(n, static_cast<int64_t>(v));
  return true;
}

template <class C>
ComponentBuilder<C>& ComponentBuilder<C>::addOperation(OperationInfo op) {
  if (type_->findOperation(op.name))
    typeRegistry().addProblem("Operation " + type_->name + "." + op.name + " is registered twice");
  else
    type_->operations.push_back(std::move(op));
  return *this;
}

}  // namespace engine
