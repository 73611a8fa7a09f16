#pragma once
// Textures (engine/assets/Texture.h) as GL textures, shared by whatever draws with them
// (materials, terrain layers): uploaded when first drawn as sRGB, so that shaders read them in
// linear light, with mipmaps, repeating, filtered trilinearly (or from the nearer mipmap alone,
// which costs a software rasteriser less, while `setTrilinear(false)`). A cache made without sRGB
// textures (for software rasterisers, which decode sRGB texels slowly) uploads the bytes as
// they are and leaves the decoding to the shaders (lighting.glsl, surfaceTexel). One that no draw
// has asked for in kUnusedFrames renders, or whose asset is gone, is freed. Needs the renderer's GL
// context current.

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

  explicit TextureCache(bool srgb = true);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture of `texture` in render number `frame`; a white one for none or an empty one.
  GLuint textureFor(const std::shared_ptr<const Texture>& texture, int64_t frame);
  void sweep(int64_t frame);

  size_t size() const { return textures_.size(); }
  // Whether sampling gives linear light (sRGB textures) or the stored bytes.
  bool srgb() const { return srgb_; }
  // Whether minified textures blend their two nearest mipmaps (on from the start) or take the
  // nearer one; for the textures held and those uploaded later.
  void setTrilinear(bool trilinear);
  // What the uploaded textures take on the GPU, mipmaps included.
  size_t bytes() const;

 private:
  struct Entry {
    std::weak_ptr<const Texture> source;
    GLuint id = 0;
    int64_t lastUsed = 0;
    size_t bytes = 0;
  };

  bool srgb_;
  bool trilinear_ = true;
  GLuint white_ = 0;
  std::unordered_map<const Texture*, Entry> textures_;
  int64_t lastSweep_ = 0;
};

}  // namespace engine
