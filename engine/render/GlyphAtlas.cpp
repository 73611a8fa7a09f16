/*
 * Packs a font's glyphs into a single-channel picture when constructed, then turns UTF-8 text into
 * quads that sample it. The constructor fills glyphs_ in the order glyph() indexes it, with
 * texture coordinates as fractions of the picture and offsets in pixels at kPixelHeight. measure
 * and layout decode and split text the same way and share lineWidth, so a measured block matches
 * the advances that layout uses. After construction nothing here changes the atlas.
 */
#include "engine/render/GlyphAtlas.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <string>

#include "engine/core/Errors.h"

namespace engine {
namespace {

// Must lie in the printable ASCII range, since glyph() indexes with it unchecked.
constexpr uint32_t kReplacement = '?';

// The next code point of UTF-8 text at `i`, moving `i` past it. A malformed sequence reads as
// one unknown character, so bad text shows as '?' instead of being cut short.
uint32_t nextCodepoint(std::string_view text, size_t& i) {
  // Plain char may be signed, so bytes from 0x80 up need the cast for the comparisons below to
  // work.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = 0;
  uint32_t cp = 0;
  // The lead byte's high bits give the length and its low bits the top of the value: for 0xC3
  // 0xA9, 3 shifted by six plus 0x29 gives 233.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    // A stray continuation byte or an impossible lead is used up alone, so the caller's loop still
    // moves on.
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed: 0xC3 followed by 'A' reads as one unknown
    // character and then 'A'.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

}  // namespace

GlyphAtlas::GlyphAtlas(std::string_view fontBytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(fontBytes.data());
  stbtt_fontinfo font;
  // The header at the start of a TrueType file takes 12 bytes, so shorter input is refused before
  // the library reads it.
  const int offset = fontBytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&font, data, offset))
    throw ArgumentError("The font cannot be read (" + std::to_string(fontBytes.size()) +
                        " bytes that are not a TrueType font)");
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
  ascent_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&font, kPixelHeight);

  std::array<stbtt_packedchar, kAsciiCount + kLatinCount> packed{};
  // Both ranges write into one array, ASCII at 0 to 94 and Latin-1 at 95 to 190.
  stbtt_pack_range ranges[2] = {};
  ranges[0].font_size = kPixelHeight;
  ranges[0].first_unicode_codepoint_in_range = kAsciiFirst;
  ranges[0].num_chars = kAsciiCount;
  ranges[0].chardata_for_range = packed.data();
  ranges[1].font_size = kPixelHeight;
  ranges[1].first_unicode_codepoint_in_range = kLatinFirst;
  ranges[1].num_chars = kLatinCount;
  ranges[1].chardata_for_range = packed.data() + kAsciiCount;

  // The smallest of a few sizes that holds every glyph. The padding keeps neighbours apart in
  // the smaller copies the GPU filters down to.
  bool done = false;
  for (const auto& [w, h] : {std::pair{512, 512}, {1024, 512}, {1024, 1024}, {2048, 2048}}) {
    coverage_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, coverage_.data(), w, h, 0, 4, nullptr)) break;
    // Zero means that some glyph found no room, so the next larger size is tried from an empty
    // picture.
    done = stbtt_PackFontRanges(&pack, data, 0, ranges, 2) != 0;
    stbtt_PackEnd(&pack);
    if (done) {
      width_ = w;
      height_ = h;
      break;
    }
  }
  if (!done) throw ArgumentError("The font's glyphs do not fit in a glyph atlas");

  const Vec2 size{static_cast<float>(width_), static_cast<float>(height_)};
  for (size_t i = 0; i < packed.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    glyphs_[i] = {Vec2{p.x0, p.y0} / size, Vec2{p.x1, p.y1} / size, Vec2{p.xoff, p.yoff},
                  Vec2{p.xoff2, p.yoff2}, p.xadvance};
  }
}

// Code point 233 lands at 95 + 233 - 160 = 168. A tab is as wide as one space, and anything
// outside both ranges, 0xFFFD included, becomes '?'.
const GlyphAtlas::Glyph& GlyphAtlas::glyph(uint32_t cp) const {
  if (cp == '\t') cp = ' ';
  if (cp >= kAsciiFirst && cp < kAsciiFirst + kAsciiCount) return glyphs_[cp - kAsciiFirst];
  if (cp >= kLatinFirst && cp < kLatinFirst + kLatinCount)
    return glyphs_[kAsciiCount + cp - kLatinFirst];
  return glyphs_[kReplacement - kAsciiFirst];
}

float GlyphAtlas::lineWidth(std::string_view line, float scale) const {
  float width = 0.0f;
  for (size_t i = 0; i < line.size();) {
    const uint32_t cp = nextCodepoint(line, i);
    // Skips the same control characters as layout, such as '\r'; if the two differed, lines would
    // be off centre.
    if (cp >= 32 || cp == '\t') width += glyph(cp).advance;
  }
  return width * scale;
}

Vec2 GlyphAtlas::measure(std::string_view text, float lineHeight) const {
  const float scale = lineHeight / static_cast<float>(kPixelHeight);
  float widest = 0.0f;
  int lines = 0;
  // The <= counts the line after a final '\n' too: "a\n" has two lines, and empty text has one. On
  // the last line end + 1 passes the size and stops the loop.
  for (size_t start = 0; start <= text.size(); ++lines) {
    const size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, lineWidth(text.substr(start, end - start), scale));
    start = end + 1;
  }
  return {widest, lineHeight * static_cast<float>(lines)};
}

void GlyphAtlas::layout(std::string_view text, float lineHeight,
                        std::vector<QuadVertex>& out) const {
  const float scale = lineHeight / static_cast<float>(kPixelHeight);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  // The block's top edge; each line's ascender touches the top of its share of the block.
  float baseline = lineHeight * static_cast<float>(lines) * 0.5f - ascent_ * scale;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    // Starting half the line's width left of zero centres it.
    float pen = -0.5f * lineWidth(line, scale);
    for (size_t i = 0; i < line.size();) {
      const uint32_t cp = nextCodepoint(line, i);
      if (cp < 32 && cp != '\t') continue;
      const Glyph& g = glyph(cp);
      // Atlas offsets run downwards from the baseline; the layout runs up.
      const float x0 = pen + g.offsetMin.x * scale, x1 = pen + g.offsetMax.x * scale;
      const float top = baseline - g.offsetMin.y * scale, bottom = baseline - g.offsetMax.y * scale;
      // A space has an empty box, so it adds no quad but still moves the pen.
      if (x1 > x0 && top > bottom) {
        const QuadVertex tl{{x0, top, 0}, g.uvMin}, tr{{x1, top, 0}, {g.uvMax.x, g.uvMin.y}};
        const QuadVertex bl{{x0, bottom, 0}, {g.uvMin.x, g.uvMax.y}}, br{{x1, bottom, 0}, g.uvMax};
        for (const QuadVertex& v : {bl, br, tr, bl, tr, tl})
          out.push_back(v);
      }
      pen += g.advance * scale;
    }
    baseline -= lineHeight;
    start = end + 1;
  }
}

}  // namespace engine
