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
constexpr float kShadowOffset = 2.0f;   // canvas units a label's shadow lies down and right

Rgba brighter(Rgba c, float towardsWhite, float alpha) {
  return {lerp(c.r, 1.0f, towardsWhite), lerp(c.g, 1.0f, towardsWhite),
          lerp(c.b, 1.0f, towardsWhite), std::min(c.a + alpha, 1.0f)};
}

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
                               : QuadProgram::kColor);
    quads_.setShape(d.shaped, d.halfSize, d.shape.radius, d.shape.outline, d.shape.outlineColor);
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

// An element's own pieces in order: its image (or a joystick's base), the joystick's handle
// over its shadow, its label over its shadow.
void CanvasPass::addElement(const CanvasElement& e, const Canvas& canvas) {
  const GameObject& object = e.widget->gameObject();
  if (!object.activeInHierarchy() || object.destroying()) return;
  const float scale = canvas.scaleFactor();
  const Rect rect = canvas.pixelRect(*e.widget);
  const Joystick* stick = e.joystick && e.joystick->enabled() ? e.joystick : nullptr;
  const bool held = stick && stick->held();
  Rgba handleColor{1.0f, 1.0f, 1.0f, 0.6f};

  if (const Image* image = e.image; image && image->enabled()) {
    Rgba color = image->color;
    if (e.button && e.button->enabled() && e.button->pressed())
      color = {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade, color.a};
    if (held) color = brighter(color, 0.15f, 0.1f);
    const GLuint sprite = image->sprite.empty() ? 0 : sprites_.texture(image->sprite, object);
    // A plain joystick base is round; a sprite brings its own shape.
    const Vec2 size = rect.size();
    const float radius =
        stick && !sprite ? 0.5f * std::min(size.x, size.y) : image->cornerRadius * scale;
    const Shape shape{radius, image->outlineWidth * scale,
                      held ? brighter(image->outlineColor, 0.0f, 0.2f) : image->outlineColor};
    addQuad(rect.min, rect.max, color, sprite, &shape);
    // The handle stands out from its base, whatever the base's alpha.
    handleColor = brighter(color, 0.4f, 0.55f);
  }
  if (stick) {
    const Vec2 size = rect.size();
    const float half = std::min(size.x, size.y) * kHandleShare * 0.5f;
    const Vec2 centre = rect.center() + stick->handleOffset() * scale;
    const Shape disc{half};
    // A soft shadow a little below the handle, then the handle, brighter while held.
    const Shape shadow{half + 3.0f * scale};
    const Vec2 drop{0.0f, -3.0f * scale};
    addQuad(centre + drop - Vec2(shadow.radius), centre + drop + Vec2(shadow.radius),
            {0.0f, 0.0f, 0.0f, 0.18f}, 0, &shadow);
    addQuad(centre - Vec2(half), centre + Vec2(half),
            held ? brighter(handleColor, 0.3f, 0.25f) : handleColor, 0, &disc);
  }

  const Label* label = e.label;
  if (label && label->enabled()) {
    const float lineHeight = label->fontSize * scale;
    if (label->shadowColor.a > 0.0f)
      addText(label->text, rect.center() + Vec2(1.0f, -1.0f) * (kShadowOffset * scale), lineHeight,
              label->shadowColor);
    addText(label->text, rect.center(), lineHeight, label->color);
  }
}

// Over everything the canvas has: what the ads SDK puts on the screen.
void CanvasPass::addAds(const ads::AdsSystem& sdk) {
  buildAdOverlay(sdk.screen(), sdk.density(), ads_);
  for (const AdOverlay::Quad& q : ads_.quads) {
    const Shape disc{0.5f * std::min(q.rect.max.x - q.rect.min.x, q.rect.max.y - q.rect.min.y)};
    addQuad(q.rect.min, q.rect.max, q.color, 0, q.disc ? &disc : nullptr);
  }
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
  draws_.push_back({static_cast<int>(first),
                    static_cast<int>(vertices_.size() - first),
                    color,
                    font_.texture(),
                    true,
                    false,
                    {},
                    {}});
}

void CanvasPass::addQuad(Vec2 min, Vec2 max, Rgba color, GLuint texture, const Shape* shape) {
  const auto first = static_cast<int>(vertices_.size());
  // Pictures keep their top row at v = 0.
  const QuadVertex bl{{min, 0}, {0, 1}}, br{{max.x, min.y, 0}, {1, 1}};
  const QuadVertex tr{{max, 0}, {1, 0}}, tl{{min.x, max.y, 0}, {0, 0}};
  for (const QuadVertex& v : {bl, br, tr, bl, tr, tl})
    vertices_.push_back(v);
  // Only what is rounded or outlined needs the shape's test.
  const bool shaped = shape && (shape->radius > 0.0f || shape->outline > 0.0f);
  draws_.push_back(
      {first, 6, color, texture, false, shaped, (max - min) * 0.5f, shape ? *shape : Shape{}});
}

}  // namespace engine
