#pragma once
// Small owners of GL objects shared by the renderer's parts: a linked shader program and a
// vertex buffer refilled every frame. Each needs the renderer's context current when it is
// made, used and destroyed.

#include <GLES3/gl3.h>

#include <cstddef>

namespace engine {

class GlProgram {
 public:
  // Compiles and links a program from GLSL ES 3.00 sources; ArgumentError naming `name` with the
  // compiler's log when a stage does not compile or the program does not link.
  GlProgram(const char* name, const char* vertexSource, const char* fragmentSource);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint id() const { return id_; }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

// One GL buffer whose whole contents are replaced each frame. Its storage only grows (to the
// next power of two), so steady frames reuse it.
class StreamBuffer {
 public:
  explicit StreamBuffer(GLenum target = GL_ARRAY_BUFFER);
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  GLuint id() const { return id_; }
  // Binds the buffer and makes it hold at least `bytes`; growing it loses its contents.
  void reserve(size_t bytes);
  // Binds the buffer and writes `bytes` from `data` at `offset`, inside what was reserved.
  void write(size_t offset, const void* data, size_t bytes);
  // reserve, then write at the start.
  void upload(const void* data, size_t bytes) {
    reserve(bytes);
    write(0, data, bytes);
  }

 private:
  GLenum target_;
  GLuint id_ = 0;
  size_t capacity_ = 0;
};

}  // namespace engine
