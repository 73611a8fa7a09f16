#pragma once
// Assets by path under one root folder (the project's assets/), loaded once and shared.
//
// A path in data is relative to the root, with '/' between names: "sounds/step.wav". Absolute
// paths, paths that climb out of the root ("..") and links that lead out of it are refused, so
// scene data can only reach files of the project; only regular files are read, at most
// kMaxAssetFileBytes each. Each asset type has one loader, registered by the subsystem that owns
// the type (registerAssetLoader below); the database reads the file and hands its bytes over.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/TypeName.h"

namespace engine {

// What a loader gets: the asset's path as written in data (normalised), where the file is,
// and its whole contents.
struct AssetFile {
  std::string path;
  std::filesystem::path fullPath;
  std::string bytes;
};

class AssetDatabase;

// An asset file larger than this is refused.
inline constexpr std::size_t kMaxAssetFileBytes = std::size_t{256} << 20;

namespace detail {

struct AssetLoader {
  std::string kind;  // for messages: "sound clip", "JSON document"
  // `database` is the one loading the file, for assets that refer to other assets.
  std::function<std::shared_ptr<const void>(const AssetFile&, AssetDatabase& database)> load;
};

// Loaders by asset type. A function-local table, so loaders registered from static
// initialisers of any file find it built.
std::map<std::type_index, AssetLoader>& assetLoaders();
void addAssetLoader(std::type_index type, AssetLoader loader);
const AssetLoader* findAssetLoader(std::type_index type);

}  // namespace detail

// Registers the loader of asset type T. The loader builds T from the file or throws
// ArgumentError saying what is wrong with it (the database adds the path). Call it from a
// static initialiser beside the type:
//   const bool kWavLoader = engine::registerAssetLoader<AudioClip>(
//       "sound clip", [](const AssetFile& file) { return loadWav(file.bytes, file.path); });
template <class T>
bool registerAssetLoader(std::string kind,
                         std::function<std::shared_ptr<const T>(const AssetFile&)> loader) {
  detail::addAssetLoader(typeid(T), {std::move(kind), [loader = std::move(loader)](
                                                          const AssetFile& file, AssetDatabase&) {
                                       return std::static_pointer_cast<const void>(loader(file));
                                     }});
  return true;
}

// The same for an asset that refers to other assets (a state machine naming its clips): the
// loader also gets the database loading it, and loads what it refers to through it, so that
// those are shared with every other user and their paths read like any other asset path.
template <class T>
bool registerAssetLoader(
    std::string kind,
    std::function<std::shared_ptr<const T>(const AssetFile&, AssetDatabase&)> loader) {
  detail::addAssetLoader(
      typeid(T), {std::move(kind),
                  [loader = std::move(loader)](const AssetFile& file, AssetDatabase& database) {
                    return std::static_pointer_cast<const void>(loader(file, database));
                  }});
  return true;
}

class AssetDatabase {
 public:
  // `root` is the folder that data paths are relative to.
  explicit AssetDatabase(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // The path in its normal form ("a/./b" -> "a/b"). ArgumentError when it is empty, holds a
  // NUL, is absolute, or climbs out of the root.
  static std::string normalise(std::string_view path);

  // The asset at `path`, loaded at the first request and shared after. ArgumentError naming
  // the path when the path is refused, the file is missing, unreadable, not a regular file,
  // too large or reached through a link out of the root, no loader is registered for T, or
  // the loader refuses the file.
  template <class T>
  std::shared_ptr<const T> load(std::string_view path) {
    return std::static_pointer_cast<const T>(loadErased(typeid(T), typeName<T>(), path));
  }

  // The data path of a loaded asset, or empty when this database did not load it.
  std::string pathOf(const void* asset) const;
  // The data paths of every asset loaded so far, each once, in order (what a scene was made of,
  // for watching the files).
  std::vector<std::string> loadedPaths() const;

  // The whole file at `path` (refused like load).
  AssetFile read(std::string_view path) const;

 private:
  std::shared_ptr<const void> loadErased(std::type_index type, const std::string& typeName,
                                         std::string_view path);

  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> loaded_;
};

// --- Generic asset types whose loaders the engine registers itself ---

// A parsed JSON file: animation clips and state machines until their runtime reads them.
struct JsonDocument;
// A font file's bytes, for the text renderer.
struct FontData {
  std::string bytes;
};

}  // namespace engine
