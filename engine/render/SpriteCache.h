#pragma once
// Pictures of user-interface Images as GL textures, by asset path: each file is read (through
// the asset database's rules for paths, under the renderer's asset root) and decoded once. A
// picture that cannot be used is reported once, as an error line naming the path, and the
// Image is drawn as its plain colour. Needs the renderer's GL context current.

#include <GLES3/gl3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/assets/AssetDatabase.h"

namespace engine {

class GameObject;

class SpriteCache {
 public:
  explicit SpriteCache(std::filesystem::path assetRoot);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The texture of the picture at `path` (RGBA, top row at v = 0), or 0 when it cannot be used.
  // `user` is the object asking, named in the error line.
  GLuint texture(std::string_view path, const GameObject& user);

 private:
  GLuint load(const std::string& path);

  AssetDatabase files_;
  std::map<std::string, GLuint, std::less<>> textures_;  // 0: refused
};

}  // namespace engine
