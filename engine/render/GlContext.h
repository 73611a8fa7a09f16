#pragma once
// A headless OpenGL ES 3.0 context: an EGL display on Mesa's surfaceless platform and a context
// with no surface, made current on the calling thread. Drawing goes into framebuffer objects.
// The display is initialised once per process and never terminated; each context is destroyed.

#include <memory>

namespace engine {

class GlContext {
 public:
  // Raises ArgumentError (message starting "No headless GL: ") when the machine has no EGL
  // display or cannot make a GLES 3 context, so callers and tests can tell it apart.
  GlContext();
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Makes this context current on the calling thread again (after another one was).
  void makeCurrent();

 private:
  struct Egl;
  std::unique_ptr<Egl> egl_;
};

}  // namespace engine
