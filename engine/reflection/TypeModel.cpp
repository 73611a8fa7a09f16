/*
 * Implements the lookups of the type model, the reading and writing of a struct as JSON, and the
 * registry of component types. Registration fills the registry through add; data is then read by
 * StructInfo::read, which hands each value to its field's codec. The find functions give null for
 * an unknown name and leave the message to the caller.
 */
#include "engine/reflection/TypeModel.h"

#include "engine/core/TypeName.h"
#include "engine/reflection/Reference.h"
#include "engine/reflection/Registration.h"

namespace engine {

const FieldInfo* StructInfo::find(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

// Run-time state is left out because read() shows this list as the fields that scene data may set.
std::string StructInfo::fieldNames() const {
  std::string names;
  for (const FieldInfo& f : fields) {
    if (f.options.runtimeOnly) continue;
    names += (names.empty() ? "" : ", ") + f.name;
  }
  return names.empty() ? "none" : names;
}

// A field whose key is absent keeps its present value, which is how defaults survive. Values go
// straight into `self`, so a refusal at a later key leaves the earlier fields changed.
void StructInfo::read(void* self, const Json& json, ReadContext& ctx) const {
  if (!json.is_object())
    ctx.fail("expects an object of " + name + " fields, got " + detail::describeJson(json));
  for (auto it = json.begin(); it != json.end(); ++it) {
    const auto step = ctx.at(it.key(), it.key());
    const FieldInfo* f = find(it.key());
    if (!f)
      ctx.fail("no such field in " + name + " (its fields: " + fieldNames() + "; " +
               kComponentReference + " describes them)");
    if (f->options.runtimeOnly)
      ctx.fail("is run-time state of " + name + ", not a field scene data may set");
    f->codec->read(f->address(self), it.value(), ctx, f->options);
  }
}

// Run-time state is written too, so read() would refuse this output for a struct that has any. The
// const_cast serves address(), which takes a plain void*; the codecs get the value as const.
Json StructInfo::write(const void* self, const WriteContext& ctx) const {
  Json out = Json::object();
  for (const FieldInfo& f : fields)
    out[f.name] = f.codec->write(f.address(const_cast<void*>(self)), ctx);
  return out;
}

std::string EnumInfo::names() const {
  std::string out;
  for (const auto& [n, v] : values)
    out += (out.empty() ? "" : ", ") + n;
  return out;
}

const OperationInfo* ComponentType::findOperation(std::string_view op) const {
  for (const OperationInfo& o : operations)
    if (o.name == op) return &o;
  return nullptr;
}

const ReadingInfo* ComponentType::findReading(std::string_view name) const {
  for (const ReadingInfo& r : readings)
    if (r.name == name) return &r;
  return nullptr;
}

std::string ComponentType::operationNames() const {
  std::string out;
  for (const OperationInfo& o : operations)
    out += (out.empty() ? "" : ", ") + o.signature;
  return out.empty() ? "none" : out;
}

Component* ComponentType::findOn(const GameObject& object) const {
  for (const auto& c : object.components())
    if (isInstance(*c)) return c.get();
  return nullptr;
}

const ComponentType* TypeRegistry::find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

// Matches the exact class, not its bases, and has to scan because the map is keyed by name.
const ComponentType* TypeRegistry::find(const std::type_info& type) const {
  for (const auto& [name, t] : byName_)
    if (*t->type == type) return t.get();
  return nullptr;
}

std::string TypeRegistry::nameOf(const std::type_info& type) const {
  const ComponentType* t = find(type);
  return t ? t->name : simpleTypeName(type);
}

// The map keeps names sorted, so the result does not depend on the order in which static
// initialisers ran.
std::vector<const ComponentType*> TypeRegistry::all() const {
  std::vector<const ComponentType*> out;
  for (const auto& [name, t] : byName_)
    out.push_back(t.get());
  return out;
}

std::string TypeRegistry::names() const {
  std::string out;
  for (const auto& [name, t] : byName_)
    out += (out.empty() ? "" : ", ") + name;
  return out;
}

// The checks come before the insertion, so a refused type leaves only a problem behind.
// registerComponent sets create, self and isInstance after this returns.
ComponentType* TypeRegistry::add(std::string name, const std::type_info& type) {
  if (!detail::validFieldName(name)) {
    addProblem("'" + name + "' is not a usable component type name");
    return nullptr;
  }
  if (find(name)) {
    addProblem("Component type '" + name + "' is registered twice");
    return nullptr;
  }
  if (const ComponentType* other = find(type)) {
    addProblem("The class " + simpleTypeName(type) + " is registered twice, as '" + other->name +
               "' and '" + name + "'");
    return nullptr;
  }
  auto t = std::make_unique<ComponentType>();
  t->name = name;
  t->type = &type;
  // The name was found free above, so the emplace inserts. Each type sits behind its own
  // unique_ptr, so the returned pointer stays good as more are added.
  return byName_.emplace(std::move(name), std::move(t)).first->second.get();
}

TypeRegistry& typeRegistry() {
  static TypeRegistry registry;
  return registry;
}

}  // namespace engine
