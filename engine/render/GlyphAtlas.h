#pragma once
// Text for the renderer: the printable characters of a TrueType font rasterised once into one
// coverage picture (the atlas), and text laid out as textured quads over it. Characters the
// atlas lacks are drawn as '?'. Labels on the canvas and text in the world share one atlas.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

// A corner of a textured quad: a position in the text's own units and where in the picture.
struct QuadVertex {
  Vec3 position;
  Vec2 uv;
};

class GlyphAtlas {
 public:
  // Characters are rasterised this many pixels from the lowest descender to the highest
  // ascender; text drawn larger than this gets soft.
  static constexpr int kPixelHeight = 48;

  // ArgumentError when `fontBytes` is not a font that can be read, or its glyphs do not fit.
  explicit GlyphAtlas(std::string_view fontBytes);

  int width() const { return width_; }
  int height() const { return height_; }
  // One byte of coverage per pixel, the top row first.
  const std::vector<uint8_t>& coverage() const { return coverage_; }

  // Appends six vertices (two triangles) per visible character of `text` (UTF-8; '\n' starts a
  // new line). Lines are `lineHeight` tall with y up; each line is centred horizontally and the
  // block of lines vertically on (0, 0), in the z = 0 plane. No allocation once `out` has room.
  void layout(std::string_view text, float lineHeight, std::vector<QuadVertex>& out) const;
  // The width and height of the block that layout makes.
  Vec2 measure(std::string_view text, float lineHeight) const;

 private:
  struct Glyph {
    Vec2 uvMin{0.0f}, uvMax{0.0f};          // in the atlas, uvMin at the top left
    Vec2 offsetMin{0.0f}, offsetMax{0.0f};  // px from the pen on the baseline, y down
    float advance = 0.0f;                   // px
  };

  const Glyph& glyph(uint32_t codepoint) const;
  float lineWidth(std::string_view line, float scale) const;

  // Printable ASCII, then the printable half of Latin-1.
  static constexpr uint32_t kAsciiFirst = 32, kAsciiCount = 95;
  static constexpr uint32_t kLatinFirst = 160, kLatinCount = 96;

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> coverage_;
  std::array<Glyph, kAsciiCount + kLatinCount> glyphs_{};
  float ascent_ = 0.0f;  // px above the baseline
};

}  // namespace engine
