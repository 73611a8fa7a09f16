/*
 * Loads the font and uploads its glyph coverage as a single-channel texture the first time the
 * atlas is asked for. Either outcome is remembered, so later calls return at once.
 */
#include "engine/render/FontTexture.h"

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArgumentError("The font " + path.string() + " cannot be opened");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace

FontTexture::FontTexture(std::filesystem::path fontPath) : fontPath_(std::move(fontPath)) {}

FontTexture::~FontTexture() {
  glDeleteTextures(1, &texture_);
}

const GlyphAtlas* FontTexture::atlas() {
  // A failed font is not tried again, which keeps the error to one line instead of one per text
  // drawn.
  if (atlas_ || failed_) return atlas_.get();
  try {
    atlas_ = std::make_unique<GlyphAtlas>(readFile(fontPath_));
  } catch (const Error& e) {
    failed_ = true;
    log().error("ArgumentError: Text is not drawn: {} ({})", e.what(), fontPath_.string());
    return nullptr;
  }
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows are one byte per pixel with no padding. Under GL's default alignment of 4, a 510 pixel
  // row would be read as 512 bytes and the picture would slant.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_->width(), atlas_->height(), 0, GL_RED,
               GL_UNSIGNED_BYTE, atlas_->coverage().data());
  // The minifying filter below samples mipmaps; without them the texture would be incomplete.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return atlas_.get();
}

}  // namespace engine
