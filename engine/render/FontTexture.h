#pragma once
// The glyph atlas of world text and canvas labels as a GL texture, made when text is first
// drawn. Without the font, text is left out with one error line. Needs the renderer's GL
// context current.

#include <GLES3/gl3.h>

#include <filesystem>
#include <memory>

#include "engine/render/GlyphAtlas.h"

namespace engine {

class FontTexture {
 public:
  explicit FontTexture(std::filesystem::path fontPath);
  ~FontTexture();
  FontTexture(const FontTexture&) = delete;
  FontTexture& operator=(const FontTexture&) = delete;

  // The atlas, read and uploaded on the first call; null when the font cannot be used.
  const GlyphAtlas* atlas();
  GLuint texture() const { return texture_; }

 private:
  std::filesystem::path fontPath_;
  std::unique_ptr<GlyphAtlas> atlas_;
  bool failed_ = false;
  GLuint texture_ = 0;
};

}  // namespace engine
