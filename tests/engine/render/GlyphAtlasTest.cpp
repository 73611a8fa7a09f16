// Text layout over the glyph atlas: sizes, centring, lines and characters the atlas lacks.

#include "engine/render/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Errors.h"

namespace {

using engine::GlyphAtlas;
using engine::QuadVertex;
using engine::Vec2;

// The renderer's font, from the Debian package the build installs.
const GlyphAtlas& atlas() {
  // Built on the first call and shared by the tests after that, so the font is read and its atlas
  // made once.
  static const std::unique_ptr<GlyphAtlas> instance = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // If the font file cannot be opened, the stream yields an empty string and the constructor
    // throws ArgumentError, as the last test here expects for empty bytes.
    return std::make_unique<GlyphAtlas>(bytes.str());
  }();
  return *instance;
}

struct Box {
  // The box starts inside out so that the first vertex replaces both corners; with no vertices it
  // stays that way.
  Vec2 min{1e9f}, max{-1e9f};
};
Box boundsOf(const std::vector<QuadVertex>& vertices) {
  Box b;
  for (const QuadVertex& v : vertices) {
    b.min = glm::min(b.min, Vec2(v.position));
    b.max = glm::max(b.max, Vec2(v.position));
  }
  return b;
}

std::vector<QuadVertex> layout(const std::string& text, float lineHeight = 1.0f) {
  std::vector<QuadVertex> out;
  atlas().layout(text, lineHeight, out);
  return out;
}

TEST(GlyphAtlas, LinesAreCentredOnTheOriginAndAsTallAsAsked) {
  const std::vector<QuadVertex> one = layout("Hello", 2.0f);
  ASSERT_EQ(one.size(), 5u * 6u) << "two triangles per character";
  const Box b = boundsOf(one);
  // The sum of the two edges is twice the centre, so 0.1 allows the middle to be 0.05 off.
  EXPECT_NEAR(b.min.x + b.max.x, 0.0f, 0.1f) << "centred across";
  EXPECT_GT(b.max.y - b.min.y, 1.0f) << "ink of a line of 2";
  EXPECT_LE(b.max.y - b.min.y, 2.0f);
  EXPECT_GT(b.max.y, 0.0f);
  EXPECT_LT(b.min.y, 0.0f) << "the line straddles the centre";

  const Vec2 size = atlas().measure("Hello", 2.0f);
  EXPECT_NEAR(size.x, b.max.x - b.min.x, 0.3f);
  EXPECT_FLOAT_EQ(size.y, 2.0f);
  EXPECT_LT(atlas().measure("ii", 1).x, atlas().measure("WW", 1).x);
  EXPECT_FLOAT_EQ(atlas().measure("a\nb\nc", 0.5f).y, 1.5f);
}

TEST(GlyphAtlas, NewLinesStackLinesTopDownEachCentred) {
  const std::vector<QuadVertex> two = layout("WIDE LINE\nx");
  // The last six vertices are the "x" of the second line. Spaces produce no vertices, so the first
  // line holds 8 * 6 = 48.
  const std::vector<QuadVertex> top(two.begin(), two.end() - 6), bottom(two.end() - 6, two.end());
  const Box t = boundsOf(top), b = boundsOf(bottom);
  EXPECT_GT(t.min.y, b.min.y + 0.5f) << "the first line on top";
  EXPECT_NEAR(b.min.x + b.max.x, 0.0f, 0.05f) << "the short line centred on its own";
  EXPECT_NEAR(boundsOf(two).min.y + boundsOf(two).max.y, 0.0f, 0.6f) << "the block centred";
}

TEST(GlyphAtlas, CharactersItLacksShowAsQuestionMarks) {
  const std::vector<QuadVertex> question = layout("?");
  struct Case {
    const char* name;
    std::string text;
  };
  // Each text must give exactly one question mark, even the three-byte character and the two-byte
  // broken sequence.
  for (const Case& c : {Case{"a character beyond Latin-1", "\xe4\xb8\xad"},
                        Case{"a broken sequence", "\xe4\xb8"}, Case{"a stray byte", "\xff"}}) {
    SCOPED_TRACE(c.name);
    const std::vector<QuadVertex> got = layout(c.text);
    ASSERT_EQ(got.size(), question.size());
    // The texture coordinates tell which glyph is drawn, so equal ones mean the same picture.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i].uv, question[i].uv);
  }
  // Five bytes but four characters: the last two bytes encode one letter.
  EXPECT_EQ(layout("caf\xc3\xa9").size(), 4u * 6u) << "Latin-1 letters are in the atlas";
  EXPECT_NE(layout("\xc3\xa9")[0].uv, question[0].uv);
  EXPECT_TRUE(layout(" \r\n\t").empty()) << "nothing to draw for blanks";
}

TEST(GlyphAtlas, BytesThatAreNoFontAreRefused) {
  // The braces matter: GlyphAtlas(bytes) as a statement would declare a new variable called bytes
  // instead of building an atlas from the string.
  for (const std::string& bytes : {std::string(), std::string("not a font at all, not at all")})
    EXPECT_THROW(GlyphAtlas{bytes}, engine::ArgumentError) << bytes.size() << " bytes";
}

}  // namespace
