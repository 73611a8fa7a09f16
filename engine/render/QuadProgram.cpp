/*
 * Sets the uniforms of the quad shader and builds vertex arrays for its vertices. The setters
 * write to whichever program is in use, so they hold only after begin and until another program is
 * used. Colour, fill and shape stay in the program from quad to quad, and begin sets only the
 * texture unit and the transform, so a caller must set the rest itself.
 */
#include "engine/render/QuadProgram.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/shaders/quad.frag.h"
#include "engine/render/shaders/quad.vert.h"

namespace engine {

QuadProgram::QuadProgram() : program_("quad", shaders::kQuadVert, shaders::kQuadFrag) {
  const GlProgram& p = program_;
  // The order must match the struct's declaration: the members are all GLint, so two swapped names
  // would still compile.
  uniforms_ = {p.uniform("uTransform"), p.uniform("uColor"),        p.uniform("uFill"),
               p.uniform("uShaped"),    p.uniform("uHalfSize"),     p.uniform("uRadius"),
               p.uniform("uOutline"),   p.uniform("uOutlineColor"), p.uniform("uTexture")};
}

void QuadProgram::begin(const Mat4& transform) {
  glUseProgram(program_.id());
  glUniform1i(uniforms_.texture, 0);
  setTransform(transform);
}

void QuadProgram::setTransform(const Mat4& transform) {
  glUniformMatrix4fv(uniforms_.transform, 1, GL_FALSE, glm::value_ptr(transform));
}

void QuadProgram::setColor(Rgba c) {
  glUniform4f(uniforms_.color, c.r, c.g, c.b, c.a);
}

void QuadProgram::setFill(Fill fill) {
  glUniform1i(uniforms_.fill, fill);
}

void QuadProgram::setShape(bool shaped, Vec2 halfSize, float radius, float outline,
                           Rgba outlineColor) {
  glUniform1i(uniforms_.shaped, shaped);
  // The four values below keep what the last shaped quad left in them.
  if (!shaped) return;
  glUniform2f(uniforms_.halfSize, halfSize.x, halfSize.y);
  glUniform1f(uniforms_.radius, radius);
  glUniform1f(uniforms_.outline, outline);
  glUniform4f(uniforms_.outlineColor, outlineColor.r, outlineColor.g, outlineColor.b,
              outlineColor.a);
}

GLuint QuadProgram::vertexArray(GLuint buffer) {
  GLuint array = 0;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  // Must be bound before the attribute pointers are set, since each records the buffer bound at
  // that moment.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
  // Unbound so that later attribute calls do not alter this array; the buffer itself stays bound.
  glBindVertexArray(0);
  return array;
}

}  // namespace engine
