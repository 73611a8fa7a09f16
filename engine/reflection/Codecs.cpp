/*
 * Turns JSON values into engine values and back, failing through the ReadContext with a message
 * that tells what was expected and what was found. Small readers check one scalar each, and the
 * larger codecs for rotations, colours, references and callback lists are built from them. What
 * ctx.at returns is held in a local while the value at that key or index is handled. Work that
 * needs other objects of the scene is handed to ctx.defer, with the parsed data kept until it
 * runs. The code relies on ctx.fail not returning.
 */
#include "engine/reflection/Codecs.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace detail {

void onlyKeys(const Json& object, std::initializer_list<std::string_view> keys, ReadContext& ctx) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    // A linear scan is enough for the handful of keys a call passes; the list of expected keys is
    // put together only after an unknown one is found.
    for (std::string_view k : keys)
      known = known || it.key() == k;
    if (known) continue;
    std::string list;
    for (std::string_view k : keys)
      list += (list.empty() ? "" : ", ") + std::string(k);
    const auto step = ctx.at(it.key());
    ctx.fail("unknown key '" + it.key() + "' (expected " + list + ")");
  }
}

// ---------------------------------------------------------------------------------------------
// Scalars
// ---------------------------------------------------------------------------------------------

std::string describeJson(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return json.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      std::string s = json.get<std::string>();
      // Keeps messages short: a string of 100 bytes shows its first 40 followed by three dots.
      if (s.size() > 40) s = s.substr(0, 40) + "...";
      return "the string \"" + s + "\"";
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + json.dump();
    case Json::value_t::array:
      return "a list of " + std::to_string(json.size());
    case Json::value_t::object:
      return "an object";
    default:
      return "an unreadable value";
  }
}

bool readBool(const Json& json, ReadContext& ctx) {
  if (!json.is_boolean()) ctx.fail("expects true or false, got " + describeJson(json));
  return json.get<bool>();
}

// Takes the three ways JSON can hold a whole number. Both bounds are inclusive, and they differ in
// type so that one function can serve a minimum below zero and a maximum above int64_t's. With
// -128..127, 127 passes and 128 fails.
int64_t readInteger(const Json& json, ReadContext& ctx, int64_t min, uint64_t max) {
  const std::string bounds = std::to_string(min) + ".." + std::to_string(max);
  if (json.is_number_unsigned()) {
    const auto u = json.get<uint64_t>();
    // min is compared only when positive. Cast to uint64_t, a minimum of -128 would become a huge
    // number and every value here would be refused.
    if (u > max || (min > 0 && u < static_cast<uint64_t>(min)))
      ctx.fail(describeJson(json) + " is outside " + bounds);
    return static_cast<int64_t>(u);
  }
  // This test is also true for unsigned numbers, so the unsigned branch has to come first. The i >
  // 0 guard keeps a negative value from being cast to a huge unsigned one and failing against max.
  if (json.is_number_integer()) {
    const auto i = json.get<int64_t>();
    if (i < min || (i > 0 && static_cast<uint64_t>(i) > max))
      ctx.fail(describeJson(json) + " is outside " + bounds);
    return i;
  }
  if (json.is_number_float()) {
    // The limit of 9.0e15 lies below 2^53, about 9.007e15, up to which a double holds every whole
    // number exactly. A float outside the bounds falls through to the message below.
    const double d = json.get<double>();
    // 3.0 is a whole number written with a point; 1.5 is not.
    if (std::floor(d) == d && d >= static_cast<double>(min) && d <= static_cast<double>(max) &&
        std::abs(d) < 9.0e15)
      return static_cast<int64_t>(d);
  }
  ctx.fail("expects a whole number, got " + describeJson(json));
}

double readNumber(const Json& json, ReadContext& ctx) {
  if (!json.is_number()) ctx.fail("expects a number, got " + describeJson(json));
  const double d = json.get<double>();
  // Comparisons with NaN are false, so without this test a NaN would pass the size checks that
  // callers make afterwards.
  if (!std::isfinite(d)) ctx.fail("expects a finite number");
  return d;
}

void checkRange(double value, const FieldOptions& options, ReadContext& ctx) {
  // Both ends belong to the range, and a field without one accepts any value.
  if (!options.hasRange || (value >= options.min && value <= options.max)) return;
  // Going through Json prints the numbers as data would show them, 1.5 where std::to_string gives
  // 1.500000.
  Json shown = value;
  Json lo = options.min;
  Json hi = options.max;
  ctx.fail(shown.dump() + " is outside " + lo.dump() + ".." + hi.dump() +
           (options.unit.empty() ? "" : " " + options.unit));
}

std::string readString(const Json& json, ReadContext& ctx) {
  if (!json.is_string()) ctx.fail("expects a string, got " + describeJson(json));
  return json.get<std::string>();
}

void readFloats(const Json& json, ReadContext& ctx, float* out, size_t count, const char* what,
                std::optional<float> lastDefault) {
  // With a count of 4 and a default of 1, [0.2, 0.4, 0.6] is accepted and the fourth output
  // becomes 1, while [0.2, 0.4] is refused. Without a default the length must match exactly.
  const bool shortOk = lastDefault.has_value() && json.is_array() && json.size() == count - 1;
  if (!json.is_array() || (json.size() != count && !shortOk))
    ctx.fail(std::string("expects ") + what + ", got " + describeJson(json));
  for (size_t i = 0; i < count; ++i) {
    // Reached only for the accepted short array, at its last index, where json[i] would be past
    // the end.
    if (i == json.size()) {
      out[i] = *lastDefault;
      continue;
    }
    const auto step = ctx.at(i);
    const double d = readNumber(json[i], ctx);
    // Converting a double beyond float's range is undefined in C++, so a value such as 1e39 has to
    // be refused before the cast.
    if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      ctx.fail(describeJson(json[i]) + " is too large for a single-precision number");
    out[i] = static_cast<float>(d);
  }
}

int readLayer(const Json& json, ReadContext& ctx) {
  if (json.is_string()) {
    const auto& name = json.get_ref<const std::string&>();
    // A string is looked up as a name even when it holds digits: "5" is not layer 5 unless a layer
    // bears that name.
    if (const auto layer = ctx.layers().find(name)) return *layer;
    std::string known;
    for (int i = 0; i < kLayerCount; ++i)
      if (!ctx.layers().name(i).empty())
        known += (known.empty() ? "" : ", ") + ctx.layers().name(i);
    ctx.fail("'" + name + "' is not a layer name; the named layers are " + known);
  }
  if (json.is_number()) return static_cast<int>(readInteger(json, ctx, 0, kLayerCount - 1));
  ctx.fail("expects a layer name or number 0..31, got " + describeJson(json));
}

// A number is the mask itself, but inside a list or as a name it means one layer. So 5 sets bits 0
// and 2, [5] sets bit 5 (a mask of 32), and [0, 2] gives 5 again. An empty list gives 0, and
// naming a layer twice changes nothing.
uint32_t readLayerMask(const Json& json, ReadContext& ctx) {
  if (json.is_number()) return static_cast<uint32_t>(readInteger(json, ctx, 0, 0xffffffffu));
  if (json.is_string()) return 1u << readLayer(json, ctx);
  if (!json.is_array())
    ctx.fail("expects a layer mask (a list of layer names or numbers, or a number), got " +
             describeJson(json));
  uint32_t bits = 0;
  for (size_t i = 0; i < json.size(); ++i) {
    const auto step = ctx.at(i);
    bits |= 1u << readLayer(json[i], ctx);
  }
  return bits;
}

Json writeFloat(double value) {
  if (!std::isfinite(value)) return nullptr;
  // The shortest decimal that reads back as the same float, so traces show 0.1 rather than
  // 0.10000000149011612; the same float always prints the same text.
  // fmt rather than std::to_chars, which not every standard library has for floats yet; read
  // back in the C locale, which the game never changes.
  char buffer[32];
  // format_to_n writes no terminator, and strtod needs one. Limiting the output to one less than
  // the buffer keeps a place for it, at the position printed.out points to.
  const auto printed = fmt::format_to_n(buffer, sizeof buffer - 1, "{}", static_cast<float>(value));
  *printed.out = '\0';
  return std::strtod(buffer, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Rotations, colours
// ---------------------------------------------------------------------------------------------

}  // namespace detail

namespace detail {

// The angles are read into a local first, so a bad element leaves the rotation as it was.
void QuatCodec::read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const {
  float e[3];
  readFloats(j, ctx, e, 3, "Euler degrees [x, y, z]");
  *static_cast<Quat*>(v) = quatFromEuler(Vec3{e[0], e[1], e[2]});
}

// Several Euler triples describe the same rotation, so the angles written can differ from those
// that were read.
Json QuatCodec::write(const void* v, const WriteContext&) const {
  const Vec3 e = eulerFromQuat(*static_cast<const Quat*>(v));
  return Json::array({writeFloat(e.x), writeFloat(e.y), writeFloat(e.z)});
}

void RgbaCodec::read(void* v, const Json& j, ReadContext& ctx, const FieldOptions& o) const {
  Rgba& out = *static_cast<Rgba*>(v);
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // Alpha starts at 255, so a colour of six digits comes out opaque.
    unsigned channels[4] = {0, 0, 0, 255};
    for (size_t i = 1; shapeOk && i < s.size(); i += 2) {
      // Each pair of hex digits fills one channel: i = 1, 3, 5, 7 gives index 0, 1, 2, 3.
      // "#FF8000" yields 255, 128, 0 and the preset 255, which become 1, about 0.502, 0 and 1.
      const auto r = std::from_chars(s.data() + i, s.data() + i + 2, channels[(i - 1) / 2], 16);
      // from_chars stops at the first character that is no hex digit and still reports success for
      // "1G", so the end position must be checked as well.
      if (r.ec != std::errc{} || r.ptr != s.data() + i + 2)
        ctx.fail("'" + s + "' is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    if (!shapeOk) ctx.fail("'" + s + "' is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    out = Rgba(channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f,
               channels[3] / 255.0f);
    return;
  }
  float c[4];
  readFloats(j, ctx, c, 4, "a colour [r, g, b] or [r, g, b, a]", 1.0f);
  // An alpha filled in as 1 is checked against the field's range like the channels that data gave.
  for (float x : c)
    checkRange(x, o, ctx);
  out = Rgba(c[0], c[1], c[2], c[3]);
}

Json RgbaCodec::write(const void* v, const WriteContext&) const {
  const Rgba& c = *static_cast<const Rgba*>(v);
  return Json::array({writeFloat(c.r), writeFloat(c.g), writeFloat(c.b), writeFloat(c.a)});
}

// ---------------------------------------------------------------------------------------------
// References and callback lists
// ---------------------------------------------------------------------------------------------

namespace {

const ComponentType& knownType(const std::string& name, ReadContext& ctx) {
  const ComponentType* type = typeRegistry().find(name);
  if (!type)
    ctx.fail("unknown component type '" + name + "' (registered types: " + typeRegistry().names() +
             ")");
  return *type;
}

// A missing key is reported against the object that lacks it, a value of the wrong type against
// the key itself, which is why ctx.at comes after the first test.
std::string requiredString(const Json& object, const char* key, ReadContext& ctx) {
  const auto it = object.find(key);
  if (it == object.end()) ctx.fail(std::string("needs \"") + key + "\"");
  const auto step = ctx.at(key);
  return readString(*it, ctx);
}

}  // namespace

// Sets path to the object's path and returns the component type, or null when none was named. A
// bare string is taken whole as the path. The object form needs "object", and may hold "component"
// only if allowComponent is set.
const ComponentType* referencedType(const Json& json, ReadContext& ctx, bool allowComponent,
                                    std::string& path) {
  if (json.is_string()) {
    path = json.get<std::string>();
    return nullptr;
  }
  if (!json.is_object())
    ctx.fail(std::string("expects an object path (a string)") +
             (allowComponent ? " or {\"object\": path, \"component\": type}" : "") + ", got " +
             describeJson(json));
  if (allowComponent)
    onlyKeys(json, {"object", "component"}, ctx);
  else
    onlyKeys(json, {"object"}, ctx);
  path = requiredString(json, "object", ctx);
  // Without allowComponent the key check above has already refused "component", so such a
  // reference ends here.
  if (!json.contains("component")) return nullptr;
  const std::string name = requiredString(json, "component", ctx);
  const auto step = ctx.at("component");
  return &knownType(name, ctx);
}

Json writeReference(const GameObject* object, const Component* component) {
  std::string text = object->path();
  if (component) {
    // typeid of the dereferenced component gives its dynamic type, so a reference held through a
    // base class is written with the name of the concrete one.
    text += ":" + typeRegistry().nameOf(typeid(*component));
  }
  return text;
}

Component* findReferenced(GameObject& object, const ComponentType* named,
                          const std::type_info& /*wanted*/, const std::string& wantedName,
                          bool (*isWanted)(const Component&), ReadContext& ctx) {
  // A named type must be on the object and must also satisfy isWanted; naming one that is present
  // but of another kind is an error, not a reason to search on. Without a name, the first
  // component that fits, in the object's own order, is taken.
  if (named) {
    Component* c = named->findOn(object);
    if (!c) ctx.fail("'" + object.path() + "' has no " + named->name);
    if (!isWanted(*c)) ctx.fail("a " + named->name + " is not a " + wantedName);
    return c;
  }
  for (const auto& c : object.components())
    if (isWanted(*c)) return c.get();
  ctx.fail("'" + object.path() + "' has no " + wantedName);
}

// Works in two phases. Names, operations and arguments are checked at once, while the path of each
// entry can be reported; target objects are resolved in the deferred step, which fills the list in
// the order of the data.
void CallbackListCodec::read(void* v, const Json& j, ReadContext& ctx, const FieldOptions&) const {
  auto* list = static_cast<CallbackList*>(v);
  list->clear();
  if (!j.is_array())
    ctx.fail("expects a list of calls {\"object\", \"component\", \"operation\", \"args\"}, got " +
             describeJson(j));
  struct Pending {
    std::string path;
    const ComponentType* type;
    OperationInfo::Call call;
    std::string description;
  };
  auto pending = std::make_shared<std::vector<Pending>>();
  for (size_t i = 0; i < j.size(); ++i) {
    const auto step = ctx.at(i, true);
    const Json& e = j[i];
    if (!e.is_object())
      ctx.fail("a call is an object {\"object\", \"component\", \"operation\", \"args\"}, got " +
               describeJson(e));
    onlyKeys(e, {"object", "component", "operation", "args"}, ctx);
    Pending p;
    p.path = requiredString(e, "object", ctx);
    const std::string component = requiredString(e, "component", ctx);
    const std::string operation = requiredString(e, "operation", ctx);
    {
      // The inner scope ends this step before the operation is looked up, so that it does not
      // cover errors about another key.
      const auto at = ctx.at("component");
      p.type = &knownType(component, ctx);
    }
    const OperationInfo* op = p.type->findOperation(operation);
    if (!op) {
      const auto at = ctx.at("operation");
      ctx.fail(component + " has no operation '" + operation +
               "' (its operations: " + p.type->operationNames() + ")");
    }
    const auto args = e.find("args");
    {
      const auto at = ctx.at("args");
      // Leaving out "args" means the same as an empty list. The arguments are bound here, so the
      // deferred step needs the finished call and no JSON.
      p.call = op->bind(args == e.end() ? Json::array() : *args, ctx);
    }
    p.description = p.path + ":" + component + "." + operation;
    pending->push_back(std::move(p));
  }
  // pending is shared with the closure and so outlives this function. list is a bare pointer: the
  // CallbackList must stay at its address until the deferred work has run.
  ctx.defer([list, pending](ReadContext& c) {
    for (size_t i = 0; i < pending->size(); ++i) {
      const auto step = c.at(i, true);
      const Pending& p = (*pending)[i];
      GameObject& object = c.resolveObject(p.path);
      Component* target = p.type->findOn(object);
      if (!target) c.fail("'" + p.path + "' has no " + p.type->name + " to call");
      list->add(
          *target, [call = p.call, target] { call(*target); }, p.description);
    }
  });
}

Json CallbackListCodec::write(const void* v, const WriteContext&) const {
  const auto* list = static_cast<const CallbackList*>(v);
  Json out = Json::array();
  // Each call is written as its description, "Root/Child:Type.operation", without its arguments.
  for (size_t i = 0; i < list->size(); ++i)
    out.push_back(list->description(i));
  return out;
}

}  // namespace detail

}  // namespace engine
