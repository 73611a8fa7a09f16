#pragma once
// Flat textured quads, for world text and the canvas: the quad shader program and a vertex
// array reading QuadVertex. A quad is filled with a colour, a tinted sprite or glyph coverage,
// and on the canvas may be shaped: a rounded rectangle with an outline. Needs the renderer's
// GL context current.

#include "engine/math/Math.h"
#include "engine/render/GlResources.h"

namespace engine {

class QuadProgram {
 public:
  enum Fill : GLint { kColor = 0, kSprite = 1, kGlyphs = 2 };

  QuadProgram();

  // Uses the program with `transform` from the quads' space to clip space.
  void begin(const Mat4& transform);
  void setTransform(const Mat4& transform);
  void setColor(Rgba color);
  void setFill(Fill fill);
  // A rounded rectangle of `halfSize` pixels, corners of `radius` pixels, an outline `outline`
  // pixels wide inside its edge; or, with `shaped` off, the whole quad.
  void setShape(bool shaped, Vec2 halfSize = {}, float radius = 0, float outline = 0,
                Rgba outlineColor = {});

  // A vertex array reading QuadVertex from `buffer`; the caller deletes it.
  static GLuint vertexArray(GLuint buffer);

 private:
  GlProgram program_;
  struct {
    GLint transform, color, fill, shaped, halfSize, radius, outline, outlineColor, texture;
  } uniforms_{};
};

}  // namespace engine
