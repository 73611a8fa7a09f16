/*
 * Loads pictures into GL textures on first request and answers later requests for the same path
 * from a map. load() reads, decodes and uploads, throwing when it cannot; texture() turns that
 * into a logged line and a stored 0. The textures live until the cache is destroyed.
 */
#include "engine/render/SpriteCache.h"

#include <stb/stb_image.h>

#include <memory>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

SpriteCache::SpriteCache(std::filesystem::path assetRoot) : files_(std::move(assetRoot)) {}

SpriteCache::~SpriteCache() {
  for (auto& [path, texture] : textures_)
    if (texture) glDeleteTextures(1, &texture);
}

GLuint SpriteCache::texture(std::string_view path, const GameObject& user) {
  if (const auto it = textures_.find(path); it != textures_.end()) return it->second;
  std::string key(path);
  GLuint texture = 0;
  try {
    texture = load(key);
  } catch (const Error& e) {
    log().error("ArgumentError: The Image on '{}' is drawn without its sprite: {}", user.path(),
                e.what());
  }
  // A failure is stored as well, so a bad path is neither read nor logged again.
  textures_.emplace(std::move(key), texture);
  return texture;
}

GLuint SpriteCache::load(const std::string& path) {
  const AssetFile file = files_.read(path);
  int w = 0, h = 0, channels = 0;
  // Four channels are asked for whatever the file holds, to match the GL_RGBA upload below. The
  // pointer frees the pixels on the throwing paths too.
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.bytes.data()),
                            static_cast<int>(file.bytes.size()), &w, &h, &channels, 4),
      stbi_image_free);
  if (!pixels)
    throw ArgumentError("Asset '" + file.path + "' is not a picture that can be decoded (" +
                        stbi_failure_reason() + ")");
  // The size is checked before a texture is created, so the throw leaves no GL object behind.
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (w > largest || h > largest)
    throw ArgumentError("Asset '" + file.path + "' is " + std::to_string(w) + "x" +
                        std::to_string(h) + " pixels, more than the GPU's " +
                        std::to_string(largest));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
  // The minifying filter below reads mipmaps; without them the texture would be incomplete and
  // could not be sampled.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace engine
