#pragma once
// Textures (engine/assets/Texture.h) as GL textures, shared by whatever draws with them
// (materials, terrain layers): uploaded when first drawn as sRGB, so that shaders read them in
// linear light, with mipmaps, repeating, filtered trilinearly. One that no draw has asked for in
// kUnusedFrames renders, or whose asset is gone, is freed. Needs the renderer's GL context
// current.

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

struct Texture;

class TextureCache {
 public:
  static constexpr int64_t kUnusedFrames = 300;

  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture of `texture` in render number `frame`; a white one for none or an empty one.
  GLuint textureFor(const std::shared_ptr<const Texture>& texture, int64_t frame);
  void sweep(int64_t frame);

  size_t size() const { return textures_.size(); }
  // What the uploaded textures take on the GPU, mipmaps included.
  size_t bytes() const;

 private:
  struct Entry {
    std::weak_ptr<const Texture> source;
    GLuint id = 0;
    int64_t lastUsed = 0;
    size_t bytes = 0;
  };

  GLuint white_ = 0;
  std::unordered_map<const Texture*, Entry> textures_;
  int64_t lastSweep_ = 0;
};

}  // namespace engine
