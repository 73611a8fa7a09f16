/*
 * Resolves text such as Crate.position or Crate:Motor.speeds[1] into a path that can be read,
 * written or checked repeatedly. Parsing finds the object and then one of its own values, a
 * component's enabled flag, a reading, or a chain of steps through fields and list elements;
 * unknown names are refused at once. No address is kept: locate walks the steps again on each use,
 * because a list may have changed in between. Once the object or component is gone, reading gives
 * null and writing throws. Operation paths share the same first split but keep only the component
 * and the operation.
 */
#include "engine/scene/ValuePath.h"

#include <charconv>

#include "engine/core/Scene.h"

namespace engine {
namespace {

struct Split {
  GameObject* object = nullptr;
  std::string component;  // empty: the object's own value
  // Empty when nothing follows the object or component.
  std::string rest;       // after the '.' that follows the object or component
};

// Splits at ':' or at the longest object path before a '.'.
Split split(std::string_view text, Scene& scene) {
  Split out;
  // A ':' settles where the object ends, and the first '.' after it ends the component type.
  // "Arm:Motor.speeds[1]" gives the object Arm, the component Motor and the rest "speeds[1]".
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    const std::string path(text.substr(0, colon));
    out.object = scene.findByPath(path);
    if (!out.object) throw ArgumentError("no object at path '" + path + "'");
    const std::string_view after = text.substr(colon + 1);
    const size_t dot = after.find('.');
    // Without a '.', `dot` is npos and substr takes everything that is left.
    out.component = std::string(after.substr(0, dot));
    if (out.component.empty()) throw ArgumentError("no component type after ':'");
    if (dot != std::string_view::npos) {
      out.rest = std::string(after.substr(dot + 1));
      if (out.rest.empty()) throw ArgumentError("'" + std::string(text) + "' ends with '.'");
    }
    return out;
  }
  // An object name may itself contain dots, so the split is tried from the last '.' leftwards: for
  // "Crate.v2.position" the path "Crate.v2" is tried before "Crate". The test for a `dot` above 0
  // also keeps dot - 1 from wrapping around.
  for (size_t dot = text.rfind('.'); dot != std::string_view::npos && dot > 0;
       dot = text.rfind('.', dot - 1)) {
    if (GameObject* o = scene.findByPath(text.substr(0, dot))) {
      out.object = o;
      out.rest = std::string(text.substr(dot + 1));
      return out;
    }
  }
  // The text is an object path with no value after it. The rest stays empty, and ValuePath::parse
  // then refuses it with the list of values.
  if (GameObject* o = scene.findByPath(text)) {
    out.object = o;
    return out;
  }
  throw ArgumentError("no object at the start of '" + std::string(text) + "'");
}

// "a.b[2].c" -> a, b, 2, c. Names are joined by '.'; an index is written "[2]" (digits only)
// or as a name of digits; anything else, an empty name or an unclosed bracket is refused.
std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> out;
  const auto bad = [&](const std::string& why) {
    throw ArgumentError("'" + std::string(text) + "' " + why);
  };
  size_t i = 0;
  // Each round takes one index or one name and the '.' after it. Empty text gives no tokens, which
  // parse takes to mean the whole component.
  while (i < text.size()) {
    if (text[i] == '[') {
      const size_t close = text.find(']', i);
      if (close == std::string_view::npos) bad("has a '[' without its ']'");
      const std::string_view digits = text.substr(i + 1, close - i - 1);
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        bad("has '[" + std::string(digits) + "]', which is not a list index");
      out.emplace_back(digits);
      i = close + 1;
      // Only another part may follow an index: "a[2][3]" and "a[2].b" pass, "a[2]b" is refused.
      if (i < text.size() && text[i] != '.' && text[i] != '[')
        bad("has something after ']' other than '.' or '['");
      if (i < text.size() && text[i] == '.') {
        ++i;
        if (i == text.size()) bad("ends with '.'");
      }
      continue;
    }
    const size_t end = text.find_first_of(".[]", i);
    const std::string_view name = text.substr(i, end == std::string_view::npos ? end : end - i);
    // Catches a leading '.' as well as two in a row, since the name then ends where it starts.
    if (name.empty()) bad("has an empty name");
    if (end != std::string_view::npos && text[end] == ']') bad("has a ']' without its '['");
    out.emplace_back(name);
    // When the name ended at a '[', `i` stays on it, so the next round reads the index.
    i = end == std::string_view::npos ? text.size() : end;
    if (i < text.size() && text[i] == '.') {
      ++i;
      if (i == text.size()) bad("ends with '.'");
    }
  }
  return out;
}

// Gives nothing unless the whole token is a number that fits size_t, so names, signs and
// overflowing digits are all turned down.
std::optional<size_t> index(const std::string& token) {
  size_t value = 0;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), value);
  if (r.ec != std::errc{} || r.ptr != token.data() + token.size()) return std::nullopt;
  return value;
}

const ComponentType& componentType(const std::string& name) {
  const ComponentType* type = typeRegistry().find(name);
  if (!type)
    throw ArgumentError("unknown component type '" + name +
                        "' (registered types: " + typeRegistry().names() + ")");
  return *type;
}

// Returns the object's component of this type, or throws with the object's path.
Component& componentOn(GameObject& object, const ComponentType& type) {
  Component* c = type.findOn(object);
  if (!c) throw ArgumentError("'" + object.path() + "' has no " + type.name);
  return *c;
}

}  // namespace

ValuePath ValuePath::parse(std::string_view text, Scene& scene) {
  ValuePath p;
  p.text_ = std::string(text);
  const Split s = split(text, scene);
  p.object_ = s.object;
  // No component was split off, so the rest must be exactly one of the object's own values.
  // "rotation" and "localRotation" are second names for the Euler angles.
  if (s.component.empty()) {
    static const std::pair<const char*, ObjectValue> kValues[] = {
        {"position", ObjectValue::Position},
        {"localPosition", ObjectValue::LocalPosition},
        {"eulerAngles", ObjectValue::EulerAngles},
        {"rotation", ObjectValue::EulerAngles},
        {"localEulerAngles", ObjectValue::LocalEulerAngles},
        {"localRotation", ObjectValue::LocalEulerAngles},
        {"localScale", ObjectValue::LocalScale},
        {"lossyScale", ObjectValue::LossyScale},
        {"active", ObjectValue::Active},
        {"activeInHierarchy", ObjectValue::ActiveInHierarchy},
        {"layer", ObjectValue::Layer},
        {"tag", ObjectValue::Tag},
        {"name", ObjectValue::Name},
    };
    for (const auto& [name, value] : kValues)
      if (s.rest == name) p.objectValue_ = value;
    if (p.objectValue_ == ObjectValue::None)
      throw ArgumentError(
          "'" + s.rest + "' is not a value of an object (position, localPosition, eulerAngles, " +
          "localEulerAngles, localScale, lossyScale, active, activeInHierarchy, layer, tag, " +
          "name); a component's field is written Object:Component.field");
    return p;
  }
  p.type_ = &componentType(s.component);
  p.component_ = &componentOn(*s.object, *p.type_);
  const std::vector<std::string> parts = tokens(s.rest);
  // A declared field called "enabled" takes precedence; only without one does the name mean the
  // component's own flag.
  if (parts.size() == 1 && parts[0] == "enabled" && !p.type_->fields.find("enabled")) {
    p.enabledFlag_ = true;
    return p;
  }
  if (parts.size() == 1) {
    // A reading may be written with or without its parentheses: "speed()" and "speed" look up the
    // same name.
    std::string_view name = parts[0];
    if (name.ends_with("()")) name.remove_suffix(2);
    // Tried before the fields, so a reading hides a field of the same name. If there is none, the
    // name goes on to the field walk below.
    if ((p.reading_ = p.type_->findReading(name))) return p;
  }
  // `fields` is the struct in which the next name is looked up, null when the value reached has
  // none; `codec` belongs to that value. With waves a list of structs, "waves[1].count" makes a
  // field step, an element step and another field step.
  const StructInfo* fields = &p.type_->fields;
  const ValueCodec* codec = nullptr;
  for (const std::string& part : parts) {
    if (fields) {
      const FieldInfo* f = fields->find(part);
      if (!f)
        throw ArgumentError("no field '" + part + "' in " + fields->name +
                            " (its fields: " + fields->fieldNames() + ")");
      p.steps_.push_back({f, 0});
      codec = f->codec;
    } else if (codec && codec->element()) {
      const auto i = index(part);
      if (!i) throw ArgumentError("'" + part + "' is not a list index");
      // The index is not compared with the list's length, which can change after parsing. locate
      // finds out on each use.
      p.steps_.push_back({nullptr, *i});
      codec = codec->element();
    } else {
      throw ArgumentError("'" + part + "' goes into a value that has no parts");
    }
    fields = codec->fields();
  }
  return p;
}

GameObject& ValuePath::liveObject() const {
  GameObject* o = object_.get();
  if (!o) throw ArgumentError("'" + text_ + "': its object has been destroyed");
  return *o;
}

// Walks the steps from the component to the address of the value. Returns null when the component
// is gone or a step leads nowhere, such as an index past the end; the two outputs are meant for
// use only with a non-null result.
void* ValuePath::locate(const ValueCodec*& codec, const FieldOptions*& options) const {
  Component* c = component_.get();
  if (!c) return nullptr;
  void* at = type_->self(*c);
  codec = nullptr;
  options = nullptr;
  for (const Step& step : steps_) {
    if (step.field) {
      // On the first step `at` is already the component's own struct and `codec` is still null.
      // Later on, the codec has to lead from the value to the struct inside it.
      if (codec) at = codec->structIn(at);
      if (!at) return nullptr;
      at = step.field->address(at);
      codec = step.field->codec;
      // An element has no options of its own, so those of the last field passed stay in force for
      // it.
      options = &step.field->options;
    } else {
      // The codec is set here because parse always starts a path with a field step.
      at = codec->elementAt(at, step.index);
      if (!at) return nullptr;
      codec = codec->element();
    }
  }
  return at;
}

Json ValuePath::read(const WriteContext& ctx) const {
  if (objectValue_ != ObjectValue::None) {
    const GameObject* o = object_.get();
    // A destroyed object reads as JSON null rather than as an error, unlike in write.
    if (!o) return nullptr;
    const Transform& t = o->transform();
    auto vec = [&](Vec3 v) {
      return Json::array(
          {detail::writeFloat(v.x), detail::writeFloat(v.y), detail::writeFloat(v.z)});
    };
    switch (objectValue_) {
      case ObjectValue::Position:
        return vec(t.position());
      case ObjectValue::LocalPosition:
        return vec(t.localPosition());
      case ObjectValue::EulerAngles:
        return vec(t.eulerAngles());
      case ObjectValue::LocalEulerAngles:
        return vec(t.localEulerAngles());
      case ObjectValue::LocalScale:
        return vec(t.localScale());
      case ObjectValue::LossyScale:
        return vec(t.lossyScale());
      case ObjectValue::Active:
        return o->activeSelf();
      case ObjectValue::ActiveInHierarchy:
        return o->activeInHierarchy();
      case ObjectValue::Layer:
        return o->layer();
      case ObjectValue::Tag:
        return o->tag();
      case ObjectValue::Name:
        return o->name();
      case ObjectValue::None:
        break;
    }
    return nullptr;
  }
  Component* c = component_.get();
  if (!c) return nullptr;
  if (enabledFlag_) return c->enabled();
  if (reading_) return reading_->read(*c, ctx);
  // A path that stops at the component gives all its fields together.
  if (steps_.empty()) return type_->fields.write(type_->self(*c), ctx);
  const ValueCodec* codec = nullptr;
  const FieldOptions* options = nullptr;
  void* at = locate(codec, options);
  return at ? codec->write(at, ctx) : Json(nullptr);
}

void ValuePath::write(const Json& value, ReadContext& ctx) const {
  if (objectValue_ != ObjectValue::None) {
    GameObject& o = liveObject();
    Transform& t = o.transform();
    Vec3 v{};
    // Called only in the cases that need a vector. The value is read in full before the setter
    // runs, so a refused one leaves the transform as it was.
    auto vec = [&] {
      codecFor<Vec3>().read(&v, value, ctx, FieldOptions{});
      return v;
    };
    switch (objectValue_) {
      case ObjectValue::Position:
        return t.setPosition(vec());
      case ObjectValue::LocalPosition:
        return t.setLocalPosition(vec());
      case ObjectValue::EulerAngles:
        return t.setEulerAngles(vec());
      case ObjectValue::LocalEulerAngles:
        return t.setLocalEulerAngles(vec());
      case ObjectValue::LocalScale:
        return t.setLocalScale(vec());
      case ObjectValue::Active:
        return o.setActive(detail::readBool(value, ctx));
      case ObjectValue::Layer:
        return o.setLayer(detail::readLayer(value, ctx));
      case ObjectValue::Tag:
        return o.setTag(detail::readString(value, ctx));
      // Reached by lossyScale, activeInHierarchy and name.
      default:
        ctx.fail("'" + text_ + "' can be read but not set");
    }
  }
  if (reading_) ctx.fail("'" + text_ + "' is what an operation gives; it can be read but not set");
  Component* c = component_.get();
  if (!c) throw ArgumentError("'" + text_ + "': its component has been destroyed");
  if (enabledFlag_) return c->setEnabled(detail::readBool(value, ctx));
  if (steps_.empty()) return type_->fields.read(type_->self(*c), value, ctx);
  const ValueCodec* codec = nullptr;
  const FieldOptions* options = nullptr;
  // The steps are not empty here, so a non-null address comes with both a codec and the options of
  // a field.
  void* at = locate(codec, options);
  if (!at) throw ArgumentError("'" + text_ + "' names no value now (past the end of its list?)");
  codec->read(at, value, ctx, *options);
}

// Tests whether a value would be accepted without changing the target. It looks at neither the
// object nor the component, so it gives the same answer after they are destroyed.
void ValuePath::check(const Json& value, ReadContext& ctx) const {
  if (objectValue_ != ObjectValue::None) {
    switch (objectValue_) {
      case ObjectValue::Position:
      case ObjectValue::LocalPosition:
      case ObjectValue::EulerAngles:
      case ObjectValue::LocalEulerAngles:
      case ObjectValue::LocalScale:
        return codecFor<Vec3>().check(value, ctx, FieldOptions{});
      case ObjectValue::Active:
        // Called for its refusal alone; the result is dropped, as in the cases below.
        detail::readBool(value, ctx);
        return;
      case ObjectValue::Layer:
        detail::readLayer(value, ctx);
        return;
      case ObjectValue::Tag:
        detail::readString(value, ctx);
        return;
      default:
        ctx.fail("'" + text_ + "' can be read but not set");
    }
  }
  if (enabledFlag_) {
    detail::readBool(value, ctx);
    return;
  }
  if (reading_) ctx.fail("'" + text_ + "' is what an operation gives; it can be read but not set");
  if (steps_.empty()) ctx.fail("a whole component cannot be set; name one of its fields");
  // The last step's codec checks the value on a scratch copy.
  const FieldInfo* last = nullptr;
  const ValueCodec* codec = nullptr;
  // Follows only the codecs, with no addresses, so an index past the end of its list is not
  // noticed here but when the value is written.
  for (const Step& step : steps_) {
    if (step.field) {
      last = step.field;
      codec = step.field->codec;
    } else {
      codec = codec->element();
    }
  }
  // `last` is set because the first step is a field. When the path ends in an element, the options
  // are those of the list's field, as in locate.
  codec->check(value, ctx, last->options);
}

OperationPath OperationPath::parse(std::string_view text, Scene& scene) {
  OperationPath p;
  p.text_ = std::string(text);
  // Tested before the split, because split would also accept a path without ':' and leave the
  // component empty.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    throw ArgumentError("an operation is named Object:Component.Operation");
  const Split s = split(text, scene);
  const ComponentType& type = componentType(s.component);
  if (s.rest.empty()) throw ArgumentError("no operation after '" + s.component + "'");
  // Everything after the first '.' is taken as one operation name; it is not broken into parts as
  // a field path is.
  p.operation_ = type.findOperation(s.rest);
  if (!p.operation_)
    throw ArgumentError(type.name + " has no operation '" + s.rest +
                        "' (its operations: " + type.operationNames() + ")");
  // Looked up last, so a misspelt operation is reported even when the object lacks the component.
  p.component_ = &componentOn(*s.object, type);
  return p;
}

}  // namespace engine
