// In a browser the page's canvas is the only GL context there is: the web build takes this file
// instead of the EGL one, and the renderer draws into the window's context (useCurrentContext).
#include "engine/render/GlContext.h"

namespace engine {

struct GlContext::Egl {};

GlContext::GlContext() : GlContext(0, 0, true) {}

GlContext::GlContext(int surfaceWidth, int surfaceHeight)
    : GlContext(surfaceWidth, surfaceHeight, false) {}

GlContext::GlContext(int, int, bool) {
  throw NoHeadlessGlError("No headless GL: a browser draws only into the page's canvas");
}

GlContext::~GlContext() = default;

void GlContext::makeCurrent() {}

}  // namespace engine
