#pragma once
// Flat textured quads, for world text and the canvas: the quad shader program and a vertex
// array reading QuadVertex. A quad is filled with a colour, a tinted sprite or glyph coverage,
// and may be cut to the disc inscribed in it. Needs the renderer's GL context current.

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
  void setFill(Fill fill, bool disc = false);

  // A vertex array reading QuadVertex from `buffer`; the caller deletes it.
  static GLuint vertexArray(GLuint buffer);

 private:
  GlProgram program_;
  struct {
    GLint transform, color, fill, disc, texture;
  } uniforms_{};
};

}  // namespace engine
