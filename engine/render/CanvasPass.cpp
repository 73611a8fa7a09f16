#include "engine/render/CanvasPass.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/FontTexture.h"
#include "engine/render/QuadProgram.h"
#include "engine/sdk/AdsSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace {

constexpr float kPressedShade = 0.75f;  // a held button's colour, times this
constexpr float kHandleShare = 0.5f;    // the joystick handle's size, of the base's

}  // namespace

CanvasPass::CanvasPass(QuadProgram& quads, FontTexture& font, std::filesystem::path assetRoot)
    : quads_(quads), font_(font), sprites_(std::move(assetRoot)) {
  array_ = QuadProgram::vertexArray(buffer_.id());
}

CanvasPass::~CanvasPass() {
  glDeleteVertexArrays(1, &array_);
}

void CanvasPass::draw(const Canvas& canvas) {
  build(canvas);
  if (draws_.empty()) return;
  buffer_.upload(vertices_.data(), vertices_.size() * sizeof(QuadVertex));
  // Canvas pixels from the bottom-left onto the whole picture.
  const Vec2 screen = glm::max(canvas.screenSize(), Vec2(1.0f));
  Mat4 toClip(1.0f);
  toClip[0][0] = 2.0f / screen.x;
  toClip[1][1] = 2.0f / screen.y;
  toClip[3][0] = -1.0f;
  toClip[3][1] = -1.0f;
  quads_.begin(toClip);
  glBindVertexArray(array_);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  for (const Draw& d : draws_) {
    quads_.setColor(d.color);
    quads_.setFill(d.glyphs    ? QuadProgram::kGlyphs
                   : d.texture ? QuadProgram::kSprite
                               : QuadProgram::kColor,
                   d.disc);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glDrawArrays(GL_TRIANGLES, d.first, d.count);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

void CanvasPass::build(const Canvas& canvas) {
  draws_.clear();
  vertices_.clear();
  for (const CanvasElement& e : canvas.elements())
    addElement(e, canvas);
  if (const ads::AdsSystem* sdk = ads::AdsSystem::current()) addAds(*sdk);
}

// An element's own pieces in order: its image (or a joystick's base), the joystick's handle,
// its label.
void CanvasPass::addElement(const CanvasElement& e, const Canvas& canvas) {
  const GameObject& object = e.widget->gameObject();
  if (!object.activeInHierarchy() || object.destroying()) return;
  const Rect rect = canvas.pixelRect(*e.widget);
  const Joystick* stick = e.joystick && e.joystick->enabled() ? e.joystick : nullptr;
  Rgba handleColor{1.0f, 1.0f, 1.0f, 0.6f};

  if (const Image* image = e.image; image && image->enabled()) {
    Rgba color = image->color;
    if (e.button && e.button->enabled() && e.button->pressed())
      color = {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade, color.a};
    const GLuint sprite = image->sprite.empty() ? 0 : sprites_.texture(image->sprite, object);
    // A plain joystick base is round; a sprite brings its own shape.
    addQuad(rect.min, rect.max, color, sprite, stick && !sprite);
    handleColor = {lerp(color.r, 1.0f, 0.4f), lerp(color.g, 1.0f, 0.4f), lerp(color.b, 1.0f, 0.4f),
                   std::min(color.a + 0.2f, 1.0f)};
  }
  if (stick) {
    const Vec2 size = rect.size();
    const Vec2 half = Vec2(std::min(size.x, size.y) * kHandleShare * 0.5f);
    const Vec2 centre = rect.center() + stick->handleOffset() * canvas.scaleFactor();
    addQuad(centre - half, centre + half, handleColor, 0, true);
  }

  const Label* label = e.label;
  if (label && label->enabled())
    addText(label->text, rect.center(), label->fontSize * canvas.scaleFactor(), label->color);
}

// Over everything the canvas has: what the ads SDK puts on the screen.
void CanvasPass::addAds(const ads::AdsSystem& sdk) {
  buildAdOverlay(sdk.screen(), sdk.density(), ads_);
  for (const AdOverlay::Quad& q : ads_.quads)
    addQuad(q.rect.min, q.rect.max, q.color, 0, q.disc);
  for (const AdOverlay::Text& t : ads_.texts)
    addText(t.text, t.centre, t.lineHeight, t.color);
}

void CanvasPass::addText(std::string_view text, Vec2 centre, float lineHeight, Rgba color) {
  if (text.empty() || !(lineHeight > 0.0f)) return;
  const GlyphAtlas* atlas = font_.atlas();
  if (!atlas) return;
  const size_t first = vertices_.size();
  atlas->layout(text, lineHeight, vertices_);
  const Vec3 offset{centre, 0.0f};
  for (size_t i = first; i < vertices_.size(); ++i)
    vertices_[i].position += offset;
  draws_.push_back({static_cast<int>(first), static_cast<int>(vertices_.size() - first), color,
                    font_.texture(), true, false});
}

void CanvasPass::addQuad(Vec2 min, Vec2 max, Rgba color, GLuint texture, bool disc) {
  const auto first = static_cast<int>(vertices_.size());
  // Pictures keep their top row at v = 0.
  const QuadVertex bl{{min, 0}, {0, 1}}, br{{max.x, min.y, 0}, {1, 1}};
  const QuadVertex tr{{max, 0}, {1, 0}}, tl{{min.x, max.y, 0}, {0, 0}};
  for (const QuadVertex& v : {bl, br, tr, bl, tr, tl})
    vertices_.push_back(v);
  draws_.push_back({first, 6, color, texture, false, disc});
}

}  // namespace engine
