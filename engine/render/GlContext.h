#pragma once
// A headless OpenGL ES 3.0 context: an EGL display on Mesa's surfaceless platform and a context,
// made current on the calling thread. Drawing goes into framebuffer objects. Asked for a surface
// size, the context also gets an offscreen surface of that size as its default framebuffer (0),
// standing in for a window's. The display is initialised once per process and never terminated;
// each context and surface is destroyed.

#include <memory>

#include "engine/core/Errors.h"

namespace engine {

// The machine cannot give a headless GL context (no EGL display, no GLES 3): what a caller that
// can do without pictures catches, and tests skip on. Its message starts "No headless GL: ".
class NoHeadlessGlError : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

class GlContext {
 public:
  // Raises NoHeadlessGlError when the machine has no EGL display or cannot make a GLES 3
  // context.
  GlContext();
  // The same with a default framebuffer of `surfaceWidth` x `surfaceHeight` pixels (RGBA8);
  // ArgumentError when a size is not positive.
  GlContext(int surfaceWidth, int surfaceHeight);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Makes this context current on the calling thread again (after another one was).
  void makeCurrent();

 private:
  struct Egl;
  GlContext(int surfaceWidth, int surfaceHeight, bool surfaceless);

  std::unique_ptr<Egl> egl_;
};

}  // namespace engine
