/*
 * Sets up EGL without a window system and makes a GLES 3.0 context current, either with no surface
 * or with an offscreen one. Both public constructors delegate to the private one, which goes in a
 * fixed order: display, config, optional surface, API, context, then making it current. Each
 * failed step throws through fail(), and what was created up to then is released before the error
 * leaves the constructor.
 */
#include "engine/render/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Errors.h"

namespace engine {

struct GlContext::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;  // only with a surface size
};

namespace {

// Reads EGL's error code while building the message, before any clean-up call can replace it. The
// code is 3000, EGL's success value, when the last EGL call went well and only a check here
// failed.
[[noreturn]] void fail(const std::string& what) {
  throw NoHeadlessGlError("No headless GL: " + what + " (EGL error 0x" + [] {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(eglGetError()));
    return std::string(buf);
  }() + ")");
}

// Matches whole names in a space-separated list, since one extension's name can begin another's.
// Looking for "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image", the first hit is followed by
// "_" and passed over, and the second ends the list and counts. A null list has no extensions.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

}  // namespace

GlContext::GlContext() : GlContext(0, 0, true) {}

GlContext::GlContext(int surfaceWidth, int surfaceHeight)
    : GlContext(surfaceWidth, surfaceHeight, false) {}

GlContext::GlContext(int surfaceWidth, int surfaceHeight, bool surfaceless)
    : egl_(std::make_unique<Egl>()) {
  // Checked before any EGL call, so a bad size is reported as the caller's mistake and not as a
  // machine without headless GL.
  if (!surfaceless && (surfaceWidth <= 0 || surfaceHeight <= 0))
    throw ArgumentError("A GL surface needs a positive size, got " + std::to_string(surfaceWidth) +
                        "x" + std::to_string(surfaceHeight));
  // Client extensions (display-less query); without the surfaceless platform there is no way to
  // draw with no window system.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    fail("the EGL surfaceless platform is missing");
  // An extension function has to be fetched by name at run time, and the result can be null.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) fail("eglGetPlatformDisplayEXT is missing");
  egl_->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (egl_->display == EGL_NO_DISPLAY) fail("no surfaceless display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(egl_->display, &major, &minor)) {
    egl_->display = EGL_NO_DISPLAY;
    fail("eglInitialize failed");
  }
  // From here on there may be a surface or a context to release on failure.
  try {
    // Only the variant without a surface needs this extension, because makeCurrent() then passes
    // EGL_NO_SURFACE for both drawing and reading.
    if (surfaceless &&
        !hasExtension(eglQueryString(egl_->display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
      fail("the display cannot make a context current without a surface");
    // Without a surface no surface bits: the default asks for window surfaces, which a
    // surfaceless display lacks. A surface is RGBA8, as a window's usually is.
    const EGLint surfacelessConfig[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_ES3_BIT, EGL_NONE};
    const EGLint surfaceConfig[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    const EGLint* configAttributes = surfaceless ? surfacelessConfig : surfaceConfig;
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match nothing, so the count is tested too.
    if (!eglChooseConfig(egl_->display, configAttributes, &config, 1, &count) || count < 1)
      fail("no GLES 3 config");
    if (!surfaceless) {
      const EGLint surfaceAttributes[] = {EGL_WIDTH, surfaceWidth, EGL_HEIGHT, surfaceHeight,
                                          EGL_NONE};
      egl_->surface = eglCreatePbufferSurface(egl_->display, config, surfaceAttributes);
      if (egl_->surface == EGL_NO_SURFACE) fail("cannot create an offscreen surface");
    }
    // eglCreateContext makes a context for whichever API is bound on the thread, so this has to
    // come first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) fail("cannot bind the GLES API");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    egl_->context = eglCreateContext(egl_->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl_->context == EGL_NO_CONTEXT) fail("cannot create a GLES 3.0 context");
    makeCurrent();
  } catch (...) {
    // The destructor does not run when the constructor throws, so the handles are released here;
    // the unique_ptr frees the struct itself.
    if (egl_->context != EGL_NO_CONTEXT) eglDestroyContext(egl_->display, egl_->context);
    if (egl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->surface);
    throw;
  }
}

GlContext::~GlContext() {
  // EGL puts off destroying a context or surface while it is current, so it is unbound first.
  eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(egl_->display, egl_->context);
  if (egl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->surface);
  // The display stays initialised for the process: there is one surfaceless display, which a
  // later context reuses, and terminating it unloads the driver with memory it still holds.
  eglReleaseThread();
}

void GlContext::makeCurrent() {
  if (!eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context))
    fail("cannot make the context current");
}

}  // namespace engine
