#pragma once
// Scenes from JSON files, and copies of template objects at run time.
//
// A scene file names objects in a hierarchy with their transforms, components and field
// values (docs/SCENES.md has the format). Loading is all or nothing: every object and component
// is built, every field read and every reference resolved before any creation hook runs, and
// the first problem refuses the whole scene with a LoadError naming the file, the place (a JSON
// pointer, or line and column for malformed JSON) and what is wrong.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace engine {

class Engine;
class Scene;

// Objects may nest this deep; deeper data is refused rather than risking the stack.
inline constexpr int kMaxSceneDepth = 128;
// Each axis of an object's scale, in size (a negative one mirrors).
inline constexpr float kMinSceneScale = 1e-4f;
inline constexpr float kMaxSceneScale = 1e4f;

// Scene and input-script files are refused past this size.
inline constexpr std::size_t kMaxSceneFileBytes = std::size_t{16} << 20;

// Parses scene text (comments allowed, a key twice in one object refused). LoadError "FILE: line
// L, column C: malformed JSON ..." or "FILE: /objects/0/name: the key 'name' is given twice ...".
nlohmann::json parseSceneText(std::string_view text, const std::string& file);
// Reads and parses a file. LoadError when it is missing, unreadable, not a regular file, larger
// than kMaxSceneFileBytes or malformed.
nlohmann::json readSceneFile(const std::filesystem::path& file);

// Loads the scene through Engine::loadScene: the current scene is unloaded, the new one built,
// then its creation hooks run. A refused scene leaves no object behind and runs no hook (the
// engine is then without a scene). The asset database is kept by the scene's templates.
// `afterBuild` runs once every object is built and every reference resolved, before any
// creation hook: the place to change designer fields from outside the data (a command-line
// choice). An error it throws discards the half-built scene and propagates, as the data's do.
void loadSceneFile(Engine& engine, const std::filesystem::path& file,
                   std::shared_ptr<AssetDatabase> assets,
                   std::function<void(Scene&)> afterBuild = nullptr);
void loadSceneJson(Engine& engine, nlohmann::json document, const std::string& file,
                   std::shared_ptr<AssetDatabase> assets,
                   std::function<void(Scene&)> afterBuild = nullptr);

// Builds `document` as loadSceneJson would, in a scene of its own beside the engine's, and
// discards it: no hook runs and the running scene is untouched. Raises the LoadError the load
// would raise, so a file can be tried before the scene it would replace goes.
void checkSceneJson(Engine& engine, const nlohmann::json& document, const std::string& file,
                    std::shared_ptr<AssetDatabase> assets);

// Builds the objects of `document` into `scene`, which is loading (no hooks run here).
void buildScene(Scene& scene, std::shared_ptr<const nlohmann::json> document,
                const std::string& file, std::shared_ptr<AssetDatabase> assets);

// --- Templates ---
// An object marked "template": true in data is not live: it stays inactive, runs no hook and
// is not found by scene searches (paths still reach it, so fields can refer to it). A copy is
// built from the template's data, with its components and children, as an independent live
// object: references inside the template point into the copy, references outside it to the
// scene's objects. The copy is placed under `parent` (at the root when null) with the local
// pose of the data, and its creation hooks run before this returns.
bool isTemplate(const GameObject& object);
// ArgumentError when `original` is not a template; LoadError when a reference of its data no
// longer resolves (nothing is left of the copy then).
GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
// The same, placed at a world position and rotation.
GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);

// A copy of the template that `component` sits in (on the template object or below it); returns
// the copy's counterpart of `component`.
Component& instantiateComponent(const Component& component, const Vec3* position,
                                const Quat* rotation, GameObject* parent);

template <class T>
requires std::is_base_of_v<Component, T> T& instantiate(const T& component,
                                                        GameObject* parent = nullptr) {
  return static_cast<T&>(instantiateComponent(component, nullptr, nullptr, parent));
}
template <class T>
requires std::is_base_of_v<Component, T> T& instantiate(const T& component, Vec3 position,
                                                        Quat rotation,
                                                        GameObject* parent = nullptr) {
  return static_cast<T&>(instantiateComponent(component, &position, &rotation, parent));
}

}  // namespace engine
