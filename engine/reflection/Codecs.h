/*
 * Maps each supported C++ field type to one shared, stateless codec that reads, checks, writes and
 * describes values through untyped pointers. codecFor<T>() picks the codec at compile time; codecs
 * for lists, optionals and pointed-to groups call codecFor again for what they hold, so nested
 * types are built up by recursion. TypedCodec derives the check from the read. A pointer passed to
 * a codec must point to exactly the type it was chosen for, since the casts are unchecked.
 * References and callback lists finish in deferred work, so their fields must not move before that
 * runs.
 */
#pragma once
// The built-in codecs: how each C++ field type is read from JSON, checked and written back,
// chosen at compile time by codecFor<T>(). Component authors read Registration.h instead.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/math/Math.h"
#include "engine/reflection/LayerNames.h"
#include "engine/reflection/LoadError.h"
#include "engine/reflection/TypeModel.h"

namespace engine {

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
// Bit i of the result stands for layer i.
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

// This trait and those below let codecFor recognise a wrapper and take out the type inside. The
// alias exists only in the matching specialisation, so it may be named only in a branch where
// value is true.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsAsset : std::false_type {};
// Only a pointer to const counts as an asset; a std::shared_ptr<T> to a type that can be changed
// does not match.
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
// Matches the default deleter only, because that is what std::unique_ptr<T> spells out to.
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {
  using Value = T;
};

template <class T>
class TypedCodec : public ValueCodec {
 public:
  // Runs the real read on a scratch value, so a check applies the same rules and messages as a
  // load does at that point. This is why T must be default constructible.
  void check(const Json& json, ReadContext& ctx, const FieldOptions& options) const override {
    T scratch{};
    this->read(&scratch, json, ctx, options);
  }
};

// Accepts the JSON literals alone: 0, 1 and "true" are refused.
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

// One template serves the integer types other than bool, with the limits taken from T itself. An
// int8_t field accepts -128..127 before any range of its own is looked at, so the final cast
// cannot change the value.
template <class T>
class IntegerCodec final : public TypedCodec<T> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override {
    // A layer mask is a uint32_t marked by its options, so the branch is compiled for that type
    // alone.
    if constexpr (std::is_same_v<T, uint32_t>) {
      if (o.layerMask) {
        *static_cast<T*>(v) = readLayerMask(j, ctx);
        // A mask is a set of bits rather than a quantity, so the field's range is not applied to
        // it.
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
    // For a double the limit is the largest finite double, which a value from readNumber cannot
    // exceed; the test matters for float, where 1e39 is refused.
    if (std::abs(value) > static_cast<double>(std::numeric_limits<T>::max()))
      ctx.fail(describeJson(j) + " is too large for a single-precision number");
    // The range is checked on the double, before narrowing. With a maximum of 0.1 the text 0.1
    // passes, while the nearest float, about 0.1000000015, would lie above it.
    checkRange(value, o, ctx);
    *static_cast<T*>(v) = static_cast<T>(value);
  }
  Json write(const void* v, const WriteContext&) const override {
    // A float goes through writeFloat so that it prints as its own shortest decimal and not as
    // that of the double it widens to.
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
  // Takes exactly N numbers. All are read and range-checked in f before the first is stored, so a
  // failure leaves the vector unchanged.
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
  // The options are used only for the array form, whose channels each have to lie in the field's
  // range when it has one.
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override;
  Json write(const void* v, const WriteContext&) const override;
  std::string describe() const override { return "a colour [r, g, b(, a)] or \"#RRGGBB(AA)\""; }
  bool takesRange() const override { return true; }
};

// Reads an enumerator by its registered name, matched exactly and with case; numbers are refused.
// The names come from a table filled at run time, so an enumeration without any compiles and fails
// when it is read.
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
    // Two names may share one value, and either can be read; write then gives the one listed
    // first.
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
    // A value with no name, such as two flags combined, is written as its number so that it is not
    // lost from the output.
    return value;
  }
  std::string describe() const override {
    // Falls back to the C++ type name, so a description can be given before the enumeration is
    // registered.
    return "a " + (enumInfo<E>().name.empty() ? typeName<E>() : enumInfo<E>().name) + " name";
  }
  const EnumInfo* choices() const override { return &enumInfo<E>(); }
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
  // A GameObject or its Transform is settled by the object's path alone, so for these two a
  // "component" key is refused and the search for a component is skipped.
  static constexpr bool kIsObject = std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>;

 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const override {
    auto* ref = static_cast<Ref<T>*>(v);
    // Cleared before anything can fail or be deferred, so an earlier target does not stay behind
    // while the new one is still unresolved.
    ref->reset();
    if (j.is_null()) return;
    std::string path;
    const ComponentType* named = referencedType(j, ctx, !kIsObject, path);
    // Only the shape of the reference is checked now; the object is looked up when the deferred
    // work runs. The closure keeps the address of the Ref, so the field must still be at that
    // address then, and copies the path, which is a local.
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
              // Every component satisfies a Ref<Component>, so if data names no type, such a
              // reference takes the first component on the object. For another T the dynamic cast
              // also accepts classes derived from it.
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
    // A transform is written as the path of its object with no type after it, which is the form
    // read accepts for it.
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
    // Null is a valid value that clears the asset, unlike a missing file or a wrong type.
    if (j.is_null()) {
      asset.reset();
      return;
    }
    if (!j.is_string()) ctx.fail("expects an asset path (a string), got " + describeJson(j));
    try {
      asset = ctx.assets().template load<T>(j.get_ref<const std::string&>());
    } catch (const LoadError&) {
      // A LoadError goes on as it is and is not wrapped a second time. The clause below turns any
      // other engine Error into a failure of this context, as for a bad value.
      throw;
    } catch (const Error& e) {
      ctx.fail(e.what());
    }
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    const auto& asset = *static_cast<const std::shared_ptr<const T>*>(v);
    if (!asset) return nullptr;
    // Without an asset store to ask, or when the store has no path for it, the asset is written as
    // its type in angle brackets, so it can still be told from null.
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
    // Registration happens at run time, so the compiler cannot check it; an unregistered struct is
    // reported here, when data first uses it.
    if (!info.registered)
      ctx.fail("the type " + typeName<S>() + " has no registered fields (registerStruct)");
    info.read(v, j, ctx);
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    return structInfo<S>().write(v, ctx);
  }
  std::string describe() const override { return "a " + typeName<S>() + " object"; }
  // Together with structIn this lets a caller walk the fields without knowing S: fields gives the
  // layout and structIn the address it applies to, here the value itself.
  const StructInfo* fields() const override { return &structInfo<S>(); }
  void* structIn(void* value) const override { return value; }
};

}  // namespace detail

// Declared ahead of its definition because the wrapper codecs below call it for the type they
// hold, while the definition in turn needs those codecs.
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
    // A group that the constructor made is read into where it stands and not replaced, so its
    // address stays the same.
    if (!group) group = std::make_unique<S>();
    codecFor<S>().read(group.get(), j, ctx, o);
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    const auto& group = *static_cast<const std::unique_ptr<S>*>(v);
    return group ? codecFor<S>().write(group.get(), ctx) : Json(nullptr);
  }
  std::string describe() const override { return codecFor<S>().describe(); }
  // The field layout depends on the type alone and is given even when the pointer is empty.
  // structIn returns null in that case, so a caller has to test it before using the layout on a
  // value.
  const StructInfo* fields() const override { return codecFor<S>().fields(); }
  void* structIn(void* value) const override {
    return static_cast<std::unique_ptr<S>*>(value)->get();
  }
};

// Adds null to what T accepts and passes everything else on to T's codec, including which options
// the field may have. An optional float with a range therefore takes null or a number inside that
// range.
template <class T>
class OptionalCodec final : public TypedCodec<std::optional<T>> {
 public:
  void read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const override {
    auto& opt = *static_cast<std::optional<T>*>(v);
    if (j.is_null()) {
      opt.reset();
      return;
    }
    // The inner codec needs an existing T to write into, so an empty optional first gets a default
    // one. A value already present is read over in place.
    if (!opt) opt.emplace();
    codecFor<T>().read(&*opt, j, ctx, o);
  }
  Json write(const void* v, const WriteContext& ctx) const override {
    const auto& opt = *static_cast<const std::optional<T>*>(v);
    return opt ? codecFor<T>().write(&*opt, ctx) : Json(nullptr);
  }
  std::string describe() const override { return codecFor<T>().describe() + " or null"; }
  const EnumInfo* choices() const override { return codecFor<T>().choices(); }
  bool takesRange() const override { return codecFor<T>().takesRange(); }
  bool takesLayerMask() const override { return codecFor<T>().takesLayerMask(); }
  const StructInfo* fields() const override { return codecFor<T>().fields(); }
  void* structIn(void* value) const override {
    auto& opt = *static_cast<std::optional<T>*>(value);
    // An empty optional has no struct inside, which the null tells the caller; fields still
    // answers, since it looks only at the type.
    return opt ? codecFor<T>().structIn(&*opt) : nullptr;
  }
  const ValueCodec* element() const override { return codecFor<T>().element(); }
  size_t size(const void* value) const override {
    const auto& opt = *static_cast<const std::optional<T>*>(value);
    // An empty optional counts as a list of no elements, in line with elementAt returning null for
    // it.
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
    // After the clear, resize makes every element anew, so no value of an old element survives
    // where data leaves something out.
    list.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      const auto step = ctx.at(i, true);
      // std::vector<bool> packs its elements into bits and has no bool to point at, so the value
      // is read into a local and then stored.
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        codecFor<bool>().read(&b, j[i], ctx, o);
        list[i] = b;
      } else {
        // The field's options apply to each element: with a range of 0..1, [0.5, 2] fails at index
        // 1.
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
  // Choices, range and layer mask describe the elements and not the list, so they are answered by
  // the element's codec. In a list of lists the question travels down to the innermost type.
  const EnumInfo* choices() const override { return codecFor<T>().choices(); }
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
      // An index past the end gives null instead of an invalid address. A pointer returned here
      // lasts only until the vector reallocates.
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

// Adapts a ValueTraits specialisation to the codec interface. The traits receive the value, the
// JSON and the context but not the field's options, so any limits on the value are theirs to
// check.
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
  // One instance per codec type, made on first use; C++ makes that initialisation thread-safe. The
  // reference stays valid until the program's static objects are destroyed, so it can be kept.
  static const Codec codec;
  return codec;
}

}  // namespace detail

// The codec of T, chosen at compile time.
template <class T>
const ValueCodec& codecFor() {
  using namespace detail;
  // The first match wins, so the order matters. A ValueTraits specialisation comes first and can
  // replace even a built-in codec, and bool comes before the integers because
  // std::is_integral_v<bool> is true. For std::vector<std::optional<float>> the choice is
  // ListCodec, which asks again and gets OptionalCodec, which asks again and gets FloatCodec.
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
    // Whatever matched nothing above must be a class that can be default-constructed, as
    // StructCodec's scratch value needs. A raw pointer, for example, stops the build here with
    // this message.
    static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                  "this type cannot be read from scene data: register it as a struct "
                  "(registerStruct), or specialise engine::ValueTraits for it");
    return single<StructCodec<T>>();
  }
}
}  // namespace engine
