/*
 * Keeps one GL texture per Texture asset, keyed by the asset's address, with a weak reference that
 * tells whether the asset there is still the same one. textureFor uploads on the first request and
 * stamps each request with the render number; sweep reads those stamps to free what has gone
 * unused. The ids belong to the cache, so a caller asks again each render instead of keeping one
 * across a sweep.
 */
#include "engine/render/TextureCache.h"

#include "engine/assets/Texture.h"

namespace engine {
namespace {

GLint minFilter(bool trilinear) {
  return trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

void setSampling(bool trilinear) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(trilinear));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

GLuint upload(int width, int height, const void* pixels, bool srgb, bool trilinear) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Pixel-store state outlives this call, so it is set here: rows are read tightly packed whatever
  // an earlier upload asked for.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Texels are stored as painted (sRGB); the sampler hands shaders linear light, and filters
  // and builds the smaller mipmaps in it.
  glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, pixels);
  glGenerateMipmap(GL_TEXTURE_2D);
  setSampling(trilinear);
  return id;
}

}  // namespace

TextureCache::TextureCache(bool srgb) : srgb_(srgb) {
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = upload(1, 1, white, srgb_, trilinear_);
}

TextureCache::~TextureCache() {
  for (auto& [texture, entry] : textures_)
    glDeleteTextures(1, &entry.id);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::textureFor(const std::shared_ptr<const Texture>& texture, int64_t frame) {
  if (!texture || texture->width <= 0 || texture->height <= 0) return white_;
  Entry& entry = textures_[texture.get()];
  // A new texture at the address of one that is gone is uploaded afresh.
  if (entry.id && entry.source.lock() != texture) {
    glDeleteTextures(1, &entry.id);
    entry.id = 0;
  }
  if (!entry.id) {
    // Held weakly, so the cache does not keep the asset alive and can notice a reused address.
    entry.source = texture;
    entry.id = upload(texture->width, texture->height, texture->pixels.data(), srgb_, trilinear_);
    // Four bytes a texel, and a third more for the smaller mipmaps.
    entry.bytes =
        static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 16 / 3;
  }
  entry.lastUsed = frame;
  return entry.id;
}

void TextureCache::setTrilinear(bool trilinear) {
  if (trilinear == trilinear_) return;
  trilinear_ = trilinear;
  // white_ keeps its old filter: a single texel has one mipmap level and looks the same either
  // way.
  for (const auto& [texture, entry] : textures_) {
    glBindTexture(GL_TEXTURE_2D, entry.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(trilinear));
  }
}

void TextureCache::sweep(int64_t frame) {
  if (frame - lastSweep_ < 60) return;
  lastSweep_ = frame;
  // An entry last used in render 100 stays through render 400 and goes at the first sweep after
  // it, unless its asset is gone sooner.
  for (auto it = textures_.begin(); it != textures_.end();)
    if (frame - it->second.lastUsed > kUnusedFrames || it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
}

size_t TextureCache::bytes() const {
  size_t total = 0;
  for (const auto& [texture, entry] : textures_)
    total += entry.bytes;
  return total;
}

}  // namespace engine
