#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasPass.h"
#include "engine/render/FontTexture.h"
#include "engine/render/GlContext.h"
#include "engine/render/MeshProgram.h"
#include "engine/render/QuadProgram.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/ShadowPass.h"
#include "engine/render/Sky.h"
#include "engine/render/TerrainPass.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TranslucentPass.h"
#include "engine/render/WorldPass.h"
#include "engine/ui/Canvas.h"

#ifdef __EMSCRIPTEN__
// A browser may name its own renderer instead of the driver's; the debug extension, where it is
// offered, names the driver underneath. (JavaScript: kept out of the C++ formatter.)
// clang-format off
EM_JS(int, webglDriverIsSoftware, (), {
  const gl = typeof GLctx !== "undefined" ? GLctx : null;
  const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
  const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
  return /SwiftShader|llvmpipe|softpipe|swrast/.test(name) ? 1 : 0;
});
// clang-format on
#endif

namespace engine {
namespace {

Renderer* gCurrent = nullptr;

constexpr double kTimeWrap = 3600.0;  // s; keeps shader time precise in floats

}  // namespace

// The GL objects, made once the context is current and deleted while it still is.
struct Renderer::Gl {
  // The picture: one sample a pixel, what readPixels and present read, with its own depth for
  // renders drawn straight into it. With multisampling the passes draw into the multisampled
  // buffers, resolved into the picture at the end.
  GLuint picture = 0, pictureColor = 0, pictureDepth = 0;
  GLuint multisampled = 0, multisampledColor = 0, multisampledDepth = 0;

  // Shared by the passes.
  TextureCache textures;  // sRGB but on a software rasteriser
  MeshProgram meshes{textures};
  QuadProgram quads;
  FontTexture font;
  TerrainPass terrains{textures};

  ShadowPass shadows;
  WorldPass world{meshes, terrains, quads, font};
  TranslucentPass translucent{meshes};
  CanvasPass canvas;

  Gl(const RenderSettings& settings, bool software)
      : textures(!software),
        font(settings.fontPath),
        shadows(meshes.meshes(), meshes.skinnedMeshes(), settings.shadowMapSize),
        canvas(quads, font, settings.assetRoot) {
    for (GLuint* f : {&picture, &multisampled})
      glGenFramebuffers(1, f);
    for (GLuint* r : {&pictureColor, &pictureDepth, &multisampledColor, &multisampledDepth})
      glGenRenderbuffers(1, r);
  }

  ~Gl() {
    for (GLuint r : {pictureColor, pictureDepth, multisampledColor, multisampledDepth})
      glDeleteRenderbuffers(1, &r);
    for (GLuint f : {picture, multisampled})
      glDeleteFramebuffers(1, &f);
  }

  // The framebuffer the passes draw into.
  GLuint target(int samples) const { return samples > 1 ? multisampled : picture; }
};

bool currentContextIsSoftware() {
#ifdef __EMSCRIPTEN__
  if (webglDriverIsSoftware()) return true;
#endif
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  const std::string_view renderer = name;
  for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (renderer.find(cpu) != std::string_view::npos) return true;
  return false;
}

Rgba PixelImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    throw OutOfRangeError("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                          ") is outside the " + std::to_string(width) + "x" +
                          std::to_string(height) + " image");
  const uint8_t* p =
      &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Renderer::Renderer(Engine& engine, RenderSettings settings) : engine_(engine), settings_(settings) {
  if (settings_.width <= 0 || settings_.height <= 0)
    throw ArgumentError("The render size must be positive, got " + std::to_string(settings_.width) +
                        "x" + std::to_string(settings_.height));
  if (settings_.useCurrentContext) {
    if (!glGetString(GL_VERSION))
      throw ArgumentError(
          "The renderer was asked to draw with the current GL context, and none "
          "is current on this thread");
  } else {
    context_ = std::make_unique<GlContext>();
  }
  frameSamples_ = settings_.samples;
  const bool software = currentContextIsSoftware();
  if (software) {
    frameSamples_ = std::min(frameSamples_, settings_.softwareSamples);
    frameShadows_ = settings_.softwareShadows;
    frameTrilinear_ = settings_.softwareTrilinear;
  }
  shadowsNow_ = frameShadows_;
  gl_ = std::make_unique<Gl>(settings_, software);
  gl_->textures.setTrilinear(frameTrilinear_);
  frame_ = std::make_unique<RenderFrame>();
  allocateFramebuffer();
  engine_.input().setScreenSize(settings_.width, settings_.height);

  engine_.addSystem(FrameStep::Render, *this);
  gCurrent = this;
}

Renderer::~Renderer() {
  engine_.removeSystem(*this);
  if (gCurrent == this) gCurrent = nullptr;
  // GL objects go before their context, deleted in it; a context that can no longer be made
  // current goes with its objects at eglTerminate.
  try {
    makeCurrent();
  } catch (const Error&) {
  }
  gl_.reset();
}

Renderer* Renderer::current() {
  return gCurrent;
}

void Renderer::makeCurrent() {
  if (context_) context_->makeCurrent();
}

void Renderer::allocateFramebuffer() {
  const int w = settings_.width, h = settings_.height;
  // The picture, with a depth buffer of its own for the renders drawn straight into it.
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->picture);
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->pictureColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            gl_->pictureColor);
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->pictureDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                            gl_->pictureDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw ArgumentError("The offscreen framebuffer of " + std::to_string(w) + "x" +
                        std::to_string(h) + " is incomplete");
  multisampledSamples_ = 0;  // of the old size
  multisample(frameSamples_);
}

void Renderer::multisample(int wanted) {
  GLint most = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  wanted = std::min(wanted, static_cast<int>(most));
  samples_ = 1;
  if (wanted <= 1) return;
  if (wanted != multisampledSamples_) {
    multisampledSamples_ = 1;
    const int w = settings_.width, h = settings_.height;
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->multisampled);
    glBindRenderbuffer(GL_RENDERBUFFER, gl_->multisampledColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              gl_->multisampledColor);
    glBindRenderbuffer(GL_RENDERBUFFER, gl_->multisampledDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              gl_->multisampledDepth);
    // A context that cannot multisample these buffers draws with one sample (the fallback).
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      GLint got = 1;
      glBindRenderbuffer(GL_RENDERBUFFER, gl_->multisampledColor);
      glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
      multisampledSamples_ = std::max(1, static_cast<int>(got));
    }
  }
  samples_ = multisampledSamples_;
}

void Renderer::resize(int width, int height) {
  if (width <= 0 || height <= 0)
    throw ArgumentError("The render size must be positive, got " + std::to_string(width) + "x" +
                        std::to_string(height));
  makeCurrent();
  settings_.width = width;
  settings_.height = height;
  allocateFramebuffer();
  engine_.input().setScreenSize(width, height);
}

void Renderer::present(int drawableWidth, int drawableHeight) {
  // A headless context has no window to show the picture in.
  if (context_ || drawableWidth <= 0 || drawableHeight <= 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->picture);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  const bool sameSize = drawableWidth == settings_.width && drawableHeight == settings_.height;
  glBlitFramebuffer(0, 0, settings_.width, settings_.height, 0, 0, drawableWidth, drawableHeight,
                    GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->picture);
}

Mat4 Renderer::viewProjection(const Camera& camera) const {
  const Transform& t = camera.transform();
  // The view ignores the camera object's scale; engine space is left-handed (z forward) and
  // OpenGL's eye space looks down -z, so the view flips z.
  const Mat4 cameraToWorld = trs(t.position(), t.rotation(), kOne3);
  const Mat4 view = glm::scale(Mat4(1.0f), Vec3{1, 1, -1}) * glm::inverse(cameraToWorld);
  const float aspect = static_cast<float>(settings_.width) / static_cast<float>(settings_.height);
  const Mat4 projection = glm::perspectiveRH_NO(camera.fieldOfView * kDegToRad, aspect,
                                                camera.nearClip, camera.farClip);
  return projection * view;
}

void Renderer::render() {
  makeCurrent();
  prepareFrame();
  setDrawingState();
  drawShadows();
  bindPicture();
  if (frame_->cameras.empty()) {
    // Nothing looks at the scene: the picture is black rather than last frame's.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < frame_->cameras.size(); ++i)
    drawCamera(*frame_->cameras[i], i == 0);
  drawCanvas();
  drawOverlays();
  resolve();
  glBindVertexArray(0);
  glFlush();
}

// What this render draws, gathered once for every camera, and what the passes upload once: the
// world text, the particles.
void Renderer::prepareFrame() {
  RenderFrame& f = *frame_;
  ++f.number;
  f.time = static_cast<float>(std::fmod(engine_.time().time(), kTimeWrap));
  gl_->meshes.meshes().sweep(f.number);
  gl_->meshes.skinnedMeshes().sweep();
  gl_->textures.sweep(f.number);
  f.gather(engine_.scene(), settings_);
  f.light.srgbTextures = gl_->textures.srgb();
  gl_->world.prepare(f);
  gl_->translucent.prepare(f);
}

void Renderer::setDrawingState() {
  // A window's context may carry other state; set everything the passes rely on.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Blending keeps the picture's alpha at 1 over an opaque background, so screenshots stay
  // opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The z flip of the view mirrors winding, and planes are seen from both sides: no culling.
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
}

// The sun's shadow map round the first camera, once for every camera.
void Renderer::drawShadows() {
  RenderFrame& f = *frame_;
  shadowCastersDrawn_ = 0;
  if (shadowsNow_ && !f.cameras.empty()) {
    gl_->shadows.render(f, *f.cameras.front(), f.light);
    shadowCastersDrawn_ = gl_->shadows.castersDrawn();
  }
}

void Renderer::bindPicture() {
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->target(samples_));
  glViewport(0, 0, settings_.width, settings_.height);
}

void Renderer::drawCamera(const Camera& camera, bool background) {
  GLbitfield clear = GL_DEPTH_BUFFER_BIT;
  if (background) {
    // Under a sky, the horizon's colour: what shows where the sky has not drawn yet.
    const Rgba& c = frame_->sky ? frame_->sky->horizonColor : camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  glClear(clear);
  CameraView view{&camera, viewProjection(camera), camera.transform().position(), background};
  view.inverseViewProjection = glm::inverse(view.viewProjection);
  gl_->world.draw(*frame_, view);
  gl_->translucent.draw(*frame_, view);
}

// Multisampled pixels to the picture's one sample each.
void Renderer::resolve() {
  if (samples_ <= 1) return;
  const int w = settings_.width, h = settings_.height;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->multisampled);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl_->picture);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->picture);
}

void Renderer::drawCanvas() {
  if (const Canvas* canvas = Canvas::current()) gl_->canvas.draw(*canvas);
}

void Renderer::addOverlay(RenderOverlay& overlay) {
  overlays_.push_back(&overlay);
}

void Renderer::removeOverlay(RenderOverlay& overlay) {
  overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), &overlay), overlays_.end());
}

void Renderer::drawOverlays() {
  if (overlays_.empty()) return;
  for (RenderOverlay* overlay : overlays_)
    callGuarded([&] { overlay->drawOver(settings_.width, settings_.height); });
  // The resolve and the next render start from the state the passes expect.
  bindPicture();
  setDrawingState();
}

PixelImage Renderer::readPixels() {
  makeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->picture);
  PixelImage image;
  image.width = settings_.width;
  image.height = settings_.height;
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(image.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's first row is the bottom one; images start at the top.
  image.pixels.resize(bottomUp.size());
  for (int y = 0; y < image.height; ++y)
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
                image.pixels.begin() +
                    static_cast<std::ptrdiff_t>(row * static_cast<size_t>(image.height - 1 - y)));
  return image;
}

void Renderer::saveScreenshot(const std::filesystem::path& path) {
  PixelImage image;
  if (settings_.samples > frameSamples_ || !frameShadows_ || !frameTrilinear_) {
    // The same frame again, smoother, shadowed and filtered: the scene has not moved since its
    // render.
    makeCurrent();
    multisample(settings_.samples);
    shadowsNow_ = true;
    gl_->textures.setTrilinear(true);
    render();
    image = readPixels();
    gl_->textures.setTrilinear(frameTrilinear_);
    shadowsNow_ = frameShadows_;
    multisample(frameSamples_);
  } else {
    image = readPixels();
  }
  if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4))
    throw ArgumentError("Cannot write the screenshot " + path.string());
}

}  // namespace engine
