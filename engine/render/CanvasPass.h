#pragma once
// The last pass, over the whole picture after the cameras and whatever their layers: the
// user-interface canvas in its drawing order (Canvas::elements()), the way a mobile game draws
// its controls. An enabled Image is its colour, or its sprite tinted by it, with its rounded
// corners and outline; a held Button is drawn darker. A Joystick's plain base is a disc, and its
// handle a lighter disc half its size with a soft shadow under it, both brighter while the
// stick is held. A Label is centred in its widget over its shadow. Over all of it, what the ads
// SDK puts on the screen (engine/render/AdOverlay.h). Needs the renderer's GL context current.

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/AdOverlay.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/SpriteCache.h"

namespace engine {

class Canvas;
class FontTexture;
class QuadProgram;
struct CanvasElement;

class CanvasPass {
 public:
  // Sprites are read from under `assetRoot`.
  CanvasPass(QuadProgram& quads, FontTexture& font, std::filesystem::path assetRoot);
  ~CanvasPass();
  CanvasPass(const CanvasPass&) = delete;
  CanvasPass& operator=(const CanvasPass&) = delete;

  void draw(const Canvas& canvas);

 private:
  // A quad's outline: a rounded rectangle (pixels) with an outline inside its edge.
  struct Shape {
    float radius = 0.0f;
    float outline = 0.0f;
    Rgba outlineColor{};
  };
  // One draw: a coloured, sprite or glyph quad run.
  struct Draw {
    int first, count;
    Rgba color;
    GLuint texture;  // a sprite, the glyph atlas, or 0 for plain colour
    bool glyphs;
    bool shaped;
    Vec2 halfSize;  // px, of a shaped quad
    Shape shape;
  };

  void build(const Canvas& canvas);
  void addElement(const CanvasElement& element, const Canvas& canvas);
  void addAds(const ads::AdsSystem& sdk);
  void addQuad(Vec2 min, Vec2 max, Rgba color, GLuint texture, const Shape* shape);
  // A line of text centred on `centre` (pixels), `lineHeight` pixels tall.
  void addText(std::string_view text, Vec2 centre, float lineHeight, Rgba color);

  QuadProgram& quads_;
  FontTexture& font_;
  SpriteCache sprites_;
  StreamBuffer buffer_;
  GLuint array_ = 0;
  // Refilled every render; they only grow.
  std::vector<Draw> draws_;
  std::vector<QuadVertex> vertices_;
  AdOverlay ads_;
};

}  // namespace engine
