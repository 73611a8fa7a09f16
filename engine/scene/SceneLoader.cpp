/*
 * Turns parsed scene JSON into objects of a Scene, and builds run-time copies of template objects
 * from the same data. Both paths run a Builder over a JSON node: it creates the object, sets its
 * flags, pose and components, then recurses into the children, while a ReadContext tracks the
 * place being read for error messages. Work that the context defers, such as references, runs only
 * once the whole tree exists, so data may refer to objects that come later. A template keeps its
 * document alive and remembers its own node, and a later copy is read from that node rather than
 * from the live object.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "engine/assets/JsonText.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/LoadError.h"
#include "engine/reflection/Reference.h"
#include "engine/reflection/Registration.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Kept on a template's object: the data that copies are built from.
class TemplateSource final : public Component {
 public:
  // Shared ownership keeps the parsed tree alive as long as the template exists, and `node` is
  // valid only because of that.
  std::shared_ptr<const Json> document;
  const Json* node = nullptr;  // inside `document`
  std::string place;           // JSON pointer of `node`, for messages
  std::string file;
  // Held together with the layer table so that a copy made long after the load reads its data with
  // the same assets and layer names as the load did.
  std::shared_ptr<AssetDatabase> assets;
  std::shared_ptr<const LayerTable> layers;
  bool active = true;  // the copies' own flag
};

// The asset root as the application reports it: absolute, without a trailing '/'.
std::string dataFolder(const std::filesystem::path& root) {
  // This overload reports a failure through `error` instead of throwing; the root is then used as
  // it was given.
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(root, error);
  if (error) full = root;
  std::string text = full.lexically_normal().string();
  // The size test keeps a root of "/" from being trimmed to an empty string.
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  return text;
}

// Gives null for an absent key, so an optional key is tested and fetched in one step. The pointer
// leads into `object` and is valid only as long as that value is.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Builds object trees from JSON into one scene, reporting every problem through the context. The
// code relies on ctx_.fail not returning: what follows a failed test uses the value as if it were
// good. The document, file name, assets and layers are kept here only to be handed to a
// TemplateSource; layer names are looked up through the context instead.
class Builder {
 public:
  Builder(Scene& scene, ReadContext& ctx, std::shared_ptr<const Json> document, std::string file,
          std::shared_ptr<AssetDatabase> assets, std::shared_ptr<const LayerTable> layers)
      : scene_(scene),
        ctx_(ctx),
        document_(std::move(document)),
        file_(std::move(file)),
        assets_(std::move(assets)),
        layers_(std::move(layers)) {}

  // `copyRoot`: the root of a template copy, built inactive so that no hook runs before its
  // fields and references are in; the caller activates it.
  GameObject& object(const Json& node, GameObject* parent, int depth, bool copyRoot,
                     ReadContext::CopyScope* scope) {
    // Callers start at depth 1, so 128 nested levels are accepted and the 129th is refused before
    // its object is created. A template copy starts at 1 again, however deep its parent sits.
    if (depth > kMaxSceneDepth)
      ctx_.fail("objects nest deeper than " + std::to_string(kMaxSceneDepth) + " levels");
    if (!node.is_object())
      ctx_.fail("an object is a JSON object {\"name\", ...}, got " + detail::describeJson(node));
    detail::onlyKeys(node,
                     {"name", "tag", "layer", "active", "template", "position", "rotation", "scale",
                      "components", "children"},
                     ctx_);
    // Read before the object is created, so a missing or bad name adds nothing to the scene.
    const std::string name = objectName(node);
    GameObject& o = scene_.createObject(name, parent);
    // Recorded before anything else can fail, so that copyTemplate can find and destroy a copy
    // that was only partly built.
    if (copyRoot && scope) scope->copyRoot = &o;

    const ReadContext::Subject subject(ctx_, o.path());
    bool active = true;
    bool isTemplate = false;
    if (const Json* v = member(node, "active")) {
      const auto step = ctx_.at("active");
      active = detail::readBool(*v, ctx_);
    }
    // A copy's root is read from a node marked as a template, so the mark has to be ignored there
    // or the copy would become a template itself. Templates among the children stay templates,
    // since children are built with `copyRoot` false.
    if (const Json* v = member(node, "template")) {
      const auto step = ctx_.at("template");
      isTemplate = detail::readBool(*v, ctx_) && !copyRoot;
    }
    // The flag from the data is not lost when the object is held inactive: a template stores it in
    // its TemplateSource, and copyTemplate applies it as its last step.
    if (isTemplate || copyRoot)
      o.setActive(false);
    else
      o.setActive(active);

    if (const Json* v = member(node, "tag")) {
      const auto step = ctx_.at("tag");
      o.setTag(detail::readString(*v, ctx_));
    }
    if (const Json* v = member(node, "layer")) {
      const auto step = ctx_.at("layer");
      o.setLayer(layer(*v));
    }
    pose(node, o);

    if (const Json* list = member(node, "components")) {
      const auto step = ctx_.at("components");
      if (!list->is_array())
        ctx_.fail("expects a list of components, got " + detail::describeJson(*list));
      for (size_t i = 0; i < list->size(); ++i) {
        // Adds the index to the place for this one element, so a message points at, for example,
        // /objects/0/components/2.
        const auto at = ctx_.at(i);
        component((*list)[i], o);
      }
    }
    if (const Json* list = member(node, "children")) {
      const auto step = ctx_.at("children");
      if (!list->is_array())
        ctx_.fail("expects a list of objects, got " + detail::describeJson(*list));
      for (size_t i = 0; i < list->size(); ++i) {
        const auto at = ctx_.at(i);
        // Only the top object of a copy is held inactive. Each child goes through the normal path
        // and keeps the active flag of its own data.
        object((*list)[i], &o, depth + 1, false, nullptr);
      }
    }
    if (isTemplate) {
      // Added after the data's components, so a component's index is the same in the template
      // and in its copies.
      auto source = std::make_unique<TemplateSource>();
      source->document = document_;
      // Points into the shared const document rather than at a copy of the node, so many templates
      // of one file share a single tree.
      source->node = &node;
      // The steps for components and children have closed by now, so this is the object's own
      // place, such as /objects/2. A copy uses it as the base of its messages.
      source->place = ctx_.place();
      source->file = file_;
      source->assets = assets_;
      source->layers = layers_;
      source->active = active;
      o.addComponent(std::move(source), componentTraits<TemplateSource>());
    }
    return o;
  }

 private:
  // Returns the checked name. A name such as "Arm/Hand" is refused because a path lookup could not
  // tell it from a child Hand of Arm.
  std::string objectName(const Json& node) {
    const Json* v = member(node, "name");
    if (!v) ctx_.fail("an object needs a \"name\"");
    const auto step = ctx_.at("name");
    std::string name = detail::readString(*v, ctx_);
    if (name.empty()) ctx_.fail("an object name may not be empty");
    // Paths separate names with '/', and watch paths put a component after ':'.
    if (name.find_first_of("/:") != std::string::npos)
      ctx_.fail("object name '" + name + "' may not contain '/' or ':'");
    return name;
  }

  // Takes a layer by name or by number. Names are looked up in the context's table, which holds
  // the project's layers plus those the scene adds; numbers must lie in 0 to kLayerCount - 1.
  int layer(const Json& v) {
    if (v.is_string()) {
      const auto& name = v.get_ref<const std::string&>();
      if (const auto l = ctx_.layers().find(name)) return *l;
      ctx_.fail("'" + name + "' is not a layer name (add it to the scene's \"layers\")");
    }
    if (v.is_number()) return static_cast<int>(detail::readInteger(v, ctx_, 0, kLayerCount - 1));
    ctx_.fail("expects a layer name or a number 0..31, got " + detail::describeJson(v));
  }

  // Sets the local pose, relative to the parent. A key that is absent leaves that part of the
  // transform as createObject made it. The three blocks share one buffer, which is filled again
  // before each use.
  void pose(const Json& node, GameObject& o) {
    float f[3];
    if (const Json* v = member(node, "position")) {
      const auto step = ctx_.at("position");
      detail::readFloats(*v, ctx_, f, 3, "a position [x, y, z] in metres");
      o.transform().setLocalPosition({f[0], f[1], f[2]});
    }
    if (const Json* v = member(node, "rotation")) {
      const auto step = ctx_.at("rotation");
      detail::readFloats(*v, ctx_, f, 3, "a rotation [x, y, z] in Euler degrees");
      o.transform().setLocalEulerAngles({f[0], f[1], f[2]});
    }
    if (const Json* v = member(node, "scale")) {
      const auto step = ctx_.at("scale");
      // The limits below are written as a negated "in range" test, so a NaN, for which every
      // comparison is false, would be refused too. An axis of -2 passes and mirrors; 0 and 20000
      // are refused.
      detail::readFloats(*v, ctx_, f, 3, "a scale [x, y, z]");
      // Beyond these the physics and the renderer lose all precision (or divide by zero).
      for (const float axis : f)
        if (!(std::abs(axis) >= kMinSceneScale && std::abs(axis) <= kMaxSceneScale))
          ctx_.fail(
              fmt::format("each axis of a scale is {} to {} in size (negative mirrors), "
                          "got {}",
                          kMinSceneScale, kMaxSceneScale, axis));
      o.transform().setLocalScale({f[0], f[1], f[2]});
    }
  }

  // Adds one component in a fixed order: find the type, attach a new instance, set its enabled
  // flag, read its fields, then let the type check the result.
  void component(const Json& node, GameObject& o) {
    if (!node.is_object())
      ctx_.fail("a component is an object {\"type\", \"enabled\", \"fields\"}, got " +
                detail::describeJson(node));
    detail::onlyKeys(node, {"type", "enabled", "fields"}, ctx_);
    const Json* typeName = member(node, "type");
    if (!typeName) ctx_.fail("a component needs a \"type\"");
    const ComponentType* type = nullptr;
    {
      const auto step = ctx_.at("type");
      const std::string name = detail::readString(*typeName, ctx_);
      type = typeRegistry().find(name);
      if (!type)
        ctx_.fail("unknown component type '" + name + "' (registered types: " +
                  typeRegistry().names() + "; " + kComponentReference + " describes them)");
      // Tested before the new component is attached, or it would find itself. The comparison is by
      // exact type, so a component of a derived class does not count as a second one.
      if (type->traits.disallowMultiple)
        for (const auto& c : o.components())
          if (typeid(*c) == *type->type)
            ctx_.fail("a second " + name + " on '" + o.path() +
                      "': only one is allowed on an object");
    }
    Component& c = o.addComponent(type->create(), type->traits);
    if (const Json* v = member(node, "enabled")) {
      const auto step = ctx_.at("enabled");
      c.setEnabled(detail::readBool(*v, ctx_));
    }
    // Stays open to the end of the function, so that a problem found by the type's check is also
    // placed under "fields".
    const auto step = ctx_.at("fields");
    const ReadContext::Subject subject(ctx_, o.path() + ":" + type->name);
    // Without "fields" the component keeps the values it was created with, and the check below
    // still runs on them.
    if (const Json* fields = member(node, "fields"))
      type->fields.read(type->self(c), *fields, ctx_);
    // Runs after all fields are read, so it can judge values against each other. Work the context
    // has deferred has not run yet at this point.
    if (type->check)
      if (const std::optional<FieldProblem> problem = type->check(c)) {
        // The check reports only a field name and a text; this step turns the name into a place in
        // the file.
        const auto at = ctx_.at(problem->field, problem->field);
        ctx_.fail(problem->problem);
      }
  }

  Scene& scene_;
  ReadContext& ctx_;
  std::shared_ptr<const Json> document_;
  std::string file_;
  std::shared_ptr<AssetDatabase> assets_;
  std::shared_ptr<const LayerTable> layers_;
};

// Starts from a copy of the project's layers and lays the scene's own names over it, so the
// project's table is not changed. The result is shared because templates hold on to it for their
// later copies.
std::shared_ptr<const LayerTable> sceneLayers(const Json& document, ReadContext& ctx) {
  auto table = std::make_shared<LayerTable>(projectLayers());
  const Json* layers = member(document, "layers");
  if (!layers) return table;
  const auto step = ctx.at("layers");
  if (!layers->is_object())
    ctx.fail("expects an object {\"8\": \"Name\", ...} of layer numbers and names, got " +
             detail::describeJson(*layers));
  for (auto it = layers->begin(); it != layers->end(); ++it) {
    const auto at = ctx.at(it.key());
    int layer = -1;
    const std::string& key = it.key();
    // The whole key must be used up by the number: "8" gives 8, while "8a" stops at the letter and
    // is refused. "-1" and "32" parse but fall outside the range.
    const auto parsed = std::from_chars(key.data(), key.data() + key.size(), layer);
    if (parsed.ec != std::errc{} || parsed.ptr != key.data() + key.size() || layer < 0 ||
        layer >= kLayerCount)
      ctx.fail("'" + key + "' is not a layer number 0..31");
    try {
      table->setName(layer, detail::readString(it.value(), ctx));
    } catch (const LoadError&) {
      // Already names its place, so it must not reach the handler below, which is for refusals by
      // the table itself.
      throw;
    } catch (const Error& e) {
      ctx.fail(e.what());
    }
  }
  return table;
}

// Turns any other failure into a LoadError at the place being read: a component constructor
// that throws, an error of the engine while building.
template <class Fn>
void guarded(ReadContext& ctx, Fn&& fn) {
  try {
    fn();
  } catch (const LoadError&) {
    // Passed on unchanged because guards nest: the outer one would otherwise replace the exact
    // place found by the inner one with its own, coarser one.
    throw;
  } catch (const std::exception& e) {
    ctx.fail(e.what());
  }
}

// Finds the marker that makes an object a template, or null. Only the marked object itself carries
// it, not the objects below it.
TemplateSource* templateSourceOf(const GameObject& object) {
  for (const auto& c : object.components())
    if (auto* s = dynamic_cast<TemplateSource*>(c.get())) return s;
  return nullptr;
}

}  // namespace

// Adds the file name to a parse error, which knows only its place and problem.
Json parseSceneText(std::string_view text, const std::string& file) {
  try {
    return parseJsonText(text);
  } catch (const JsonTextError& e) {
    throw LoadError(file, e.place(), e.problem());
  }
}

Json readSceneFile(const std::filesystem::path& file) {
  std::string text;
  try {
    text = readRegularFile(file, kMaxSceneFileBytes);
  } catch (const ArgumentError& e) {
    // The place is empty because there is no JSON yet to point into. The caught text is worded to
    // follow "the file".
    throw LoadError(file.string(), "", std::string("the file ") + e.what());
  }
  return parseSceneText(text, file.string());
}

namespace {

// A component whose type needs another somewhere in the scene, where none is, says so in one
// line per missing type: without it the component would go on doing nothing, with no sign of
// why.
void warnOfMissingNeeds(const Scene& scene) {
  // Components of every root's tree, gathered once so that each need can be tested without walking
  // the scene again.
  std::vector<Component*> all;
  for (GameObject* root : scene.roots()) {
    std::vector<Component*> some;
    root->getComponentsInChildren(some, true);
    all.insert(all.end(), some.begin(), some.end());
  }
  // A registered type decides through isInstance what counts as one of it; an unregistered type is
  // matched by its exact class.
  auto present = [&](const std::type_info& type) {
    const ComponentType* wanted = typeRegistry().find(type);
    for (const Component* c : all)
      if (wanted ? wanted->isInstance(*c) : typeid(*c) == type) return true;
    return false;
  };
  // Types already warned about. If three components need the same absent type, the first one met
  // is named and the other two add no line.
  std::vector<const std::type_info*> missing;
  for (const Component* c : all) {
    const ComponentType* type = typeRegistry().find(typeid(*c));
    // A type that is not in the registry has no declared needs to look at.
    if (!type) continue;
    for (const Requirement& need : type->needs) {
      const auto seen = [&](const std::type_info* t) { return *t == *need.type; };
      // The short list is searched first, which spares a scan of all components for a type already
      // known to be missing.
      if (std::any_of(missing.begin(), missing.end(), seen) || present(*need.type)) continue;
      missing.push_back(need.type);
      log().info(
          "Warning: the scene has no {0}, and {1}:{2} needs one ({3}); {4} says what each "
          "type needs",
          typeRegistry().nameOf(*need.type), c->gameObject().path(), type->name, need.why,
          kComponentReference);
    }
  }
}

}  // namespace

namespace {

// The objects of the document, every field read and every reference resolved.
void buildObjects(Scene& scene, std::shared_ptr<const Json> document, const std::string& file,
                  std::shared_ptr<AssetDatabase> assets) {
  // This context has no layer table, because the table is itself read from the document. It serves
  // for the top-level keys, and a second context takes over once the table exists.
  ReadContext ctx(file, &scene, assets.get(), nullptr);
  guarded(ctx, [&] {
    const Json& doc = *document;
    if (!doc.is_object())
      ctx.fail("a scene is an object {\"objects\": [...]}, got " + detail::describeJson(doc));
    detail::onlyKeys(doc, {"name", "layers", "objects"}, ctx);
    if (const Json* name = member(doc, "name")) {
      const auto step = ctx.at("name");
      // Read only to refuse a name that is not a string; loadSceneJson picks the name the scene
      // gets.
      detail::readString(*name, ctx);
    }
    const auto layers = sceneLayers(doc, ctx);
    ReadContext read(file, &scene, assets.get(), layers.get());
    // Must be set before the first object is built, since a reference may name an object that
    // appears later in the file.
    read.setDeferring(true);
    guarded(read, [&] {
      const Json* objects = member(doc, "objects");
      if (!objects) read.fail("a scene needs \"objects\"");
      const auto step = read.at("objects");
      if (!objects->is_array())
        read.fail("expects a list of objects, got " + detail::describeJson(*objects));
      Builder builder(scene, read, document, file, assets, layers);
      for (size_t i = 0; i < objects->size(); ++i) {
        const auto at = read.at(i);
        // A top-level object: no parent, depth 1, and not a copy.
        builder.object((*objects)[i], nullptr, 1, false, nullptr);
      }
    });
    // Runs after the guard above has finished, when every object exists and the steps under
    // "objects" are closed. It has its own guard so that a failure here is also reported through
    // `read`.
    guarded(read, [&] { read.runDeferred(); });
  });
}

}  // namespace

// Warnings come only after a complete build, so a refused scene logs none. checkSceneJson calls
// buildObjects directly and therefore gives none.
void buildScene(Scene& scene, std::shared_ptr<const Json> document, const std::string& file,
                std::shared_ptr<AssetDatabase> assets) {
  buildObjects(scene, std::move(document), file, std::move(assets));
  warnOfMissingNeeds(scene);
}

void loadSceneJson(Engine& engine, Json document, const std::string& file,
                   std::shared_ptr<AssetDatabase> assets, std::function<void(Scene&)> afterBuild) {
  auto doc = std::make_shared<const Json>(std::move(document));
  // The fallback name is the file's stem: "levels/dock.json" gives "dock". A string "name" in the
  // document replaces it; a wrong type is passed over here and refused during the build.
  std::string name = std::filesystem::path(file).stem().string();
  if (doc->is_object())
    if (const Json* n = member(*doc, "name"); n && n->is_string()) name = n->get<std::string>();
  // Set before the load starts, so the scene's hooks already see the new folder.
  if (assets) engine.application().dataPath = dataFolder(assets->root());
  // Captures by value, with the document shared, so the callback depends on nothing in this
  // function's frame.
  engine.loadScene(name, [doc, file, assets, afterBuild = std::move(afterBuild)](Scene& scene) {
    buildScene(scene, doc, file, assets);
    if (afterBuild) afterBuild(scene);
  });
}

void checkSceneJson(Engine& engine, const Json& document, const std::string& file,
                    std::shared_ptr<AssetDatabase> assets) {
  // Never finished loading, the trial scene runs no creation hook, so its destruction runs none
  // either and nothing of it reaches a subsystem.
  // Its warnings are the load's to give.
  Scene trial(engine, engine.routines(), "trial");
  // The document is copied because the build needs shared ownership, which templates in the trial
  // scene take part in. An error leaves through here and the trial scene is destroyed on the way.
  buildObjects(trial, std::make_shared<const Json>(document), file, std::move(assets));
}

// The file is read and parsed before the load begins, so a missing or malformed file throws while
// the current scene is still in place.
void loadSceneFile(Engine& engine, const std::filesystem::path& file,
                   std::shared_ptr<AssetDatabase> assets, std::function<void(Scene&)> afterBuild) {
  loadSceneJson(engine, readSceneFile(file), file.string(), std::move(assets),
                std::move(afterBuild));
}

bool isTemplate(const GameObject& object) {
  return templateSourceOf(object) != nullptr;
}

namespace {

// Builds a copy in the order its hooks depend on: objects and fields, then deferred references,
// then the pose, and activation last. The position and rotation are optional and independent of
// each other.
GameObject& copyTemplate(const GameObject& original, const Vec3* position, const Quat* rotation,
                         GameObject* parent) {
  const TemplateSource* source = templateSourceOf(original);
  if (!source)
    throw ArgumentError("'" + original.path() +
                        "' is not a template: only objects marked \"template\": true in scene "
                        "data can be copied");
  Scene& scene = original.scene();
  ReadContext ctx(source->file, &scene, source->assets.get(), source->layers.get());
  // Carries the template's path into the reading, so that references within the template can be
  // led to the copy, and brings the copy's root back out.
  ReadContext::CopyScope scope{original.path(), nullptr};
  // Starts the messages at the template's own place in its file. The leading '/' is dropped
  // because the step supplies the separator: "/objects/2" is passed as "objects/2".
  const ReadContext::Step base(ctx, source->place.empty() ? "" : source->place.substr(1), "");
  ctx.setDeferring(true);
  ctx.setCopyScope(&scope);
  try {
    guarded(ctx, [&] {
      Builder builder(scene, ctx, source->document, source->file, source->assets, source->layers);
      builder.object(*source->node, parent, 1, true, &scope);
      // Within the same guard as the build, so a reference that no longer resolves also ends in
      // the cleanup below.
      ctx.runDeferred();
    });
  } catch (...) {
    // Nothing of a refused copy stays: it never ran a hook, and goes at the frame's end.
    if (scope.copyRoot) scene.destroy(*scope.copyRoot);
    throw;
  }
  GameObject& copy = *scope.copyRoot;
  // These are world values and replace the local pose from the data. They are set while the copy
  // is inactive, so its hooks find it in its final place.
  if (position) copy.transform().setPosition(*position);
  if (rotation) copy.transform().setRotation(*rotation);
  // Applies the flag that Builder::object put aside. A template whose data says "active": false
  // gives a copy that stays inactive.
  copy.setActive(source->active);
  return copy;
}

}  // namespace

GameObject& instantiate(const GameObject& original, GameObject* parent) {
  return copyTemplate(original, nullptr, nullptr, parent);
}

GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        GameObject* parent) {
  return copyTemplate(original, &position, &rotation, parent);
}

Component& instantiateComponent(const Component& component, const Vec3* position,
                                const Quat* rotation, GameObject* parent) {
  // The template that holds the component: its object or the nearest ancestor marked so.
  const GameObject* root = &component.gameObject();
  std::string relative;
  // Walks up to the nearest template and collects the names passed on the way. For a component on
  // Turret/Base/Gun, with Turret the template, the path grows from "Gun" to "Base/Gun".
  while (root && !isTemplate(*root)) {
    relative = relative.empty() ? root->name() : root->name() + "/" + relative;
    const Transform* up = root->transform().parent();
    root = up ? &up->gameObject() : nullptr;
  }
  if (!root)
    throw ArgumentError("The " + simpleTypeName(typeid(component)) + " on '" +
                        component.gameObject().path() + "' is not part of a template");
  const auto& components = component.gameObject().components();
  size_t index = 0;
  // Finds the component by address, since an object may hold several of the same type.
  while (index < components.size() && components[index].get() != &component)
    ++index;
  GameObject& copy = copyTemplate(*root, position, rotation, parent);
  // An empty path means the component sits on the template object itself, whose counterpart is the
  // copy's root.
  GameObject* counterpart = relative.empty() ? &copy : nullptr;
  if (!counterpart)
    if (Transform* t = copy.transform().find(relative)) counterpart = &t->gameObject();
  // The copy comes from the data, not from the live template, so a component added to the template
  // at run time may have no counterpart. Position and exact type are therefore both checked before
  // the result is used.
  if (!counterpart || index >= counterpart->components().size() ||
      typeid(*counterpart->components()[index]) != typeid(component))
    throw ArgumentError("The copy of '" + root->path() + "' has no counterpart of the " +
                        simpleTypeName(typeid(component)) + " on '" +
                        component.gameObject().path() + "'");
  return *counterpart->components()[index];
}

}  // namespace engine
