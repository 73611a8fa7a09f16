/*
 * Compiles shader stages, links them into programs and manages buffers whose storage grows by
 * doubling. A GlProgram constructor either ends with a linked program or deletes its GL objects
 * and throws with the driver's log, because a destructor does not run when its constructor throws.
 * StreamBuffer's calls leave the buffer bound to its target, and reserve has to come before write,
 * since only reserve allocates storage.
 */
#include "engine/render/GlResources.h"

#include <string>

#include "engine/core/Errors.h"

namespace engine {
namespace {

GLuint compile(const char* name, GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw ArgumentError(std::string("The ") + name + " shader does not compile: " + log);
  }
  return shader;
}

}  // namespace

GlProgram::GlProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
  const GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = 0;
  try {
    fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    // Nothing owns the vertex shader yet, so a fragment stage that fails must delete it here.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // GL only marks an attached shader for deletion and frees it along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    glDeleteProgram(id_);
    throw ArgumentError(std::string("The ") + name + " shader program does not link: " + log);
  }
}

GlProgram::~GlProgram() {
  glDeleteProgram(id_);
}

StreamBuffer::StreamBuffer(GLenum target) : target_(target) {
  glGenBuffers(1, &id_);
}

StreamBuffer::~StreamBuffer() {
  glDeleteBuffers(1, &id_);
}

void StreamBuffer::reserve(size_t bytes) {
  glBindBuffer(target_, id_);
  if (bytes <= capacity_) return;
  // Sizes start at 4096 and double: a first request for 5000 bytes allocates 8192, and a later one
  // for 9000 allocates 16384.
  size_t grown = capacity_ ? capacity_ : 4096;
  while (grown < bytes)
    grown *= 2;
  glBufferData(target_, static_cast<GLsizeiptr>(grown), nullptr, GL_DYNAMIC_DRAW);
  capacity_ = grown;
}

void StreamBuffer::write(size_t offset, const void* data, size_t bytes) {
  glBindBuffer(target_, id_);
  if (bytes > 0)
    glBufferSubData(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace engine
