/*
 * Finds, reads and caches asset files, and keeps the table of loaders that turn their bytes into
 * typed objects. A request is normalised, looked up in the cache by type and path, and on a miss
 * read from disk and passed to the type's loader, whose result is stored for later requests. The
 * loader table is shared by the whole process and has its own mutex, while each database guards
 * its own cache. Problems surface as ArgumentError, and a failed load leaves nothing in the cache,
 * so the next request tries again.
 */
#include "engine/assets/AssetDatabase.h"

#include <algorithm>

#include "engine/assets/JsonDocument.h"
#include "engine/assets/JsonText.h"
#include "engine/core/Files.h"

namespace engine {
namespace detail {

std::map<std::type_index, AssetLoader>& assetLoaders() {
  static std::map<std::type_index, AssetLoader> loaders;
  return loaders;
}

namespace {

// Function-local like the table it guards, so it can already be locked when a static initialiser
// registers a loader.
std::mutex& loadersMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const void> loadJson(const AssetFile& file, AssetDatabase&) {
  auto asset = std::make_shared<JsonDocument>();
  try {
    asset->document = parseJsonText(file.bytes);
  } catch (const JsonTextError& e) {
    // loadErased puts the path and kind in front, giving "Asset 'a.json' is not a usable JSON
    // document: not valid JSON: ..." and then the place.
    throw ArgumentError(std::string("not valid JSON: ") + e.what());
  }
  return asset;
}

std::shared_ptr<const void> loadBytes(const AssetFile& file, AssetDatabase&) {
  return std::make_shared<FontData>(FontData{file.bytes});
}

// The engine's own loaders are put in on first use rather than from static initialisers, so
// they exist however the program was linked.
void addBuiltinLoaders(std::map<std::type_index, AssetLoader>& loaders) {
  // try_emplace leaves an existing entry alone, so a loader registered earlier for one of these
  // types is kept, and repeating this on every lookup changes nothing.
  loaders.try_emplace(typeid(JsonDocument), AssetLoader{"JSON document", loadJson});
  loaders.try_emplace(typeid(FontData), AssetLoader{"font", loadBytes});
}

}  // namespace

void addAssetLoader(std::type_index type, AssetLoader loader) {
  std::lock_guard lock(loadersMutex());
  // Registering a type again replaces its loader; assets already cached are not reloaded.
  assetLoaders()[type] = std::move(loader);
}

const AssetLoader* findAssetLoader(std::type_index type) {
  std::lock_guard lock(loadersMutex());
  auto& loaders = assetLoaders();
  addBuiltinLoaders(loaders);
  const auto it = loaders.find(type);
  // The pointer outlives the lock because std::map does not move its elements when others are
  // inserted.
  return it == loaders.end() ? nullptr : &it->second;
}

}  // namespace detail

AssetDatabase::AssetDatabase(std::filesystem::path root) : root_(std::move(root)) {}

std::string AssetDatabase::normalise(std::string_view path) {
  if (path.empty()) throw ArgumentError("An asset path may not be empty");
  if (path.find('\0') != std::string_view::npos)
    throw ArgumentError("Asset path '" + printable(path) + "' holds a NUL character");
  const std::string text(path);
  // A backslash separates names on Windows but is an ordinary character elsewhere, so refusing it
  // keeps one path meaning the same on each platform.
  if (text.find('\\') != std::string::npos)
    throw ArgumentError("Asset path '" + text + "' must use '/' between names");
  const std::filesystem::path p(text);
  if (p.has_root_path() || text.front() == '/')
    throw ArgumentError("Asset path '" + text +
                        "' is absolute; paths are relative to the asset folder");
  const std::filesystem::path normal = p.lexically_normal();
  // Normalising first lets harmless steps through: "a/../b" becomes "b", while "a/../../b" becomes
  // "../b" and is refused.
  for (const auto& part : normal)
    if (part == "..")
      throw ArgumentError("Asset path '" + text + "' climbs out of the asset folder");
  const std::string result = normal.generic_string();
  // "a/.." normalises to "." and "sounds/" keeps its trailing slash, so both are caught here.
  if (result.empty() || result == "." || result.back() == '/')
    throw ArgumentError("Asset path '" + text + "' names a folder, not a file");
  return result;
}

namespace {

// Whether `path` is `root` or lies below it; both are resolved paths.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) break;  // a root written with a trailing '/'
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

AssetFile AssetDatabase::read(std::string_view path) const {
  AssetFile file;
  file.path = normalise(path);
  file.fullPath = root_ / file.path;
  // Links are followed before the check, so a link inside the folder cannot reach a file
  // outside it; the file read is the one checked.
  std::error_code ec;
  // The root is resolved too, since it may itself be reached through a link and would then not
  // match the start of the resolved file path.
  const std::filesystem::path root = std::filesystem::canonical(root_, ec);
  if (ec)
    throw ArgumentError("Asset '" + file.path + "' cannot be read: the asset folder " +
                        root_.string() + " does not exist");
  const std::filesystem::path resolved = std::filesystem::canonical(file.fullPath, ec);
  if (ec)
    throw ArgumentError("Asset '" + file.path + "' does not exist (looked for " +
                        file.fullPath.string() + ")");
  if (!isWithin(resolved, root))
    throw ArgumentError("Asset '" + file.path + "' leads out of the asset folder through a link");
  try {
    file.bytes = readRegularFile(resolved, kMaxAssetFileBytes);
  } catch (const ArgumentError& e) {
    const std::string what = e.what();
    // A prefix test on the message from readRegularFile, to reword the folder case; other messages
    // simply follow the asset's path.
    if (what.rfind("is a folder", 0) == 0)
      throw ArgumentError("Asset '" + file.path + "' is not a file");
    throw ArgumentError("Asset '" + file.path + "' " + what);
  }
  return file;
}

std::shared_ptr<const void> AssetDatabase::loadErased(std::type_index type,
                                                      const std::string& typeName,
                                                      std::string_view path) {
  // Different spellings of a path must share one cache entry: "a/./b" and "a/b" both look up
  // "a/b".
  const std::string normal = normalise(path);
  {
    std::lock_guard lock(mutex_);
    // The type is part of the key, so one file requested as two types is loaded once for each.
    const auto it = loaded_.find({type, normal});
    if (it != loaded_.end()) return it->second;
  }
  const detail::AssetLoader* loader = detail::findAssetLoader(type);
  if (!loader) throw ArgumentError("No loader is registered for assets of type " + typeName);
  const AssetFile file = read(normal);
  std::shared_ptr<const void> asset;
  try {
    // The mutex is not held here: a loader may call load on this same database for the assets it
    // refers to, and would deadlock on a non-recursive mutex.
    asset = loader->load(file, *this);
  } catch (const std::exception& e) {
    throw ArgumentError("Asset '" + normal + "' is not a usable " + loader->kind + ": " + e.what());
  }
  if (!asset) throw ArgumentError("Asset '" + normal + "' gave no " + loader->kind);
  std::lock_guard lock(mutex_);
  // If two threads loaded the same asset at once, the first to get here wins; the other's copy is
  // dropped and both return the stored one.
  return loaded_.try_emplace({type, normal}, std::move(asset)).first->second;
}

std::string AssetDatabase::pathOf(const void* asset) const {
  std::lock_guard lock(mutex_);
  // A linear search by address over all loaded assets.
  for (const auto& [key, value] : loaded_)
    if (value.get() == asset) return key.second;
  return {};
}

std::vector<std::string> AssetDatabase::loadedPaths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& entry : loaded_)
    paths.push_back(entry.first.second);
  // The map is ordered by type before path, so the paths need sorting, and a file loaded as two
  // types appears twice until unique removes the repeat.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

}  // namespace engine
