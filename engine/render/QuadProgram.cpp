#include "engine/render/QuadProgram.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/shaders/quad.frag.h"
#include "engine/render/shaders/quad.vert.h"

namespace engine {

QuadProgram::QuadProgram() : program_("quad", shaders::kQuadVert, shaders::kQuadFrag) {
  uniforms_ = {program_.uniform("uTransform"), program_.uniform("uColor"),
               program_.uniform("uFill"), program_.uniform("uDisc"), program_.uniform("uTexture")};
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

void QuadProgram::setFill(Fill fill, bool disc) {
  glUniform1i(uniforms_.fill, fill);
  glUniform1i(uniforms_.disc, disc);
}

GLuint QuadProgram::vertexArray(GLuint buffer) {
  GLuint array = 0;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
  glBindVertexArray(0);
  return array;
}

}  // namespace engine
