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
//
// Contents: the field builder (ranges, units, headings, layer masks, run-time state); the
// struct and component builders (fields, settings groups, lists, operations); registerComponent,
// registerStruct, registerEnum. The codecs behind the fields are in Codecs.h, the type model
// in TypeModel.h.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflection/Codecs.h"

namespace engine {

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
  // What the field is for, in one line of the component reference (docs/COMPONENTS.md).
  FieldBuilder& doc(std::string text);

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
  // A field of a struct member, shown under its own name: state kept together in one struct
  // (`motion.isGrounded`) reads in data as a field of the component (`isGrounded`).
  template <class M, class Inner, class Owner>
  FieldBuilder field(std::string_view name, Inner Owner::*outer, M Inner::*inner) {
    static_assert(std::is_base_of_v<Owner, S>, "the member belongs to another class");
    return addAt<M>(name, [outer, inner](void* self) -> void* {
      return &((static_cast<Owner&>(*static_cast<S*>(self)).*outer).*inner);
    });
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
    return addAt<M>(name, [member](void* self) -> void* {
      return &(static_cast<Owner&>(*static_cast<S*>(self)).*member);
    });
  }

  template <class M>
  FieldBuilder addAt(std::string_view name, std::function<void*(void*)> address) {
    if (!detail::validFieldName(name))
      detail::addFieldProblem(*info_, name, "is not a usable field name");
    if (info_->find(name)) detail::addFieldProblem(*info_, name, "is registered twice");
    FieldInfo f;
    f.name = std::string(name);
    f.codec = &codecFor<M>();
    f.address = std::move(address);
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

  // An operation without arguments that watch paths read, `Object:Type.IsGrounded`: its result
  // goes through the codec of its type. It must change nothing the game keeps.
  template <class R, class Owner>
  ComponentBuilder& reading(std::string_view name, R (Owner::*fn)() const) {
    return addReading<std::remove_cvref_t<R>>(
        name, [fn](Component& c) { return (static_cast<const C&>(c).*fn)(); });
  }
  template <class R, class Owner>
  ComponentBuilder& reading(std::string_view name, R (Owner::*fn)()) {
    return addReading<std::remove_cvref_t<R>>(
        name, [fn](Component& c) { return (static_cast<C&>(c).*fn)(); });
  }

  // A rule over the fields together, checked when scene data has set them: `rule(component)`
  // gives the first problem (the field's scene name and what is wrong) or nothing, and a
  // problem refuses the scene at that field's place, like a bad value.
  template <class Rule>
  ComponentBuilder& check(Rule rule) {
    type_->check = [rule](const Component& c) -> std::optional<FieldProblem> {
      return rule(static_cast<const C&>(c));
    };
    return *this;
  }

  // What the type is for, in one line of the component reference.
  ComponentBuilder& doc(std::string text) {
    type_->doc = std::move(text);
    return *this;
  }
  // Made for the example scenes and the built-in one, not for the game: listed apart.
  ComponentBuilder& exampleOnly() {
    type_->exampleOnly = true;
    return *this;
  }
  // The type does nothing useful unless a component of type `other` (typeid(ScriptManager))
  // is somewhere in the scene; loading a scene without one says so in one line of the log.
  // `why` says what the type wants of it.
  ComponentBuilder& needs(const std::type_info& other, std::string why) {
    type_->needs.push_back({&other, std::move(why)});
    return *this;
  }

 private:
  ComponentBuilder& addOperation(OperationInfo op);
  template <class R, class Get>
  ComponentBuilder& addReading(std::string_view name, Get get) {
    if (type_->findReading(name) || type_->fields.find(name)) {
      typeRegistry().addProblem("Reading " + type_->name + "." + std::string(name) +
                                " is registered twice, or as a field too");
      return *this;
    }
    type_->readings.push_back(
        {std::string(name), &codecFor<R>(), [get](Component& c, const WriteContext& ctx) {
           const R value = get(c);
           return codecFor<R>().write(&value, ctx);
         }});
    return *this;
  }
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
