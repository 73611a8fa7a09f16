#pragma once
// The renderer: at frame step 11 it draws the running scene into an offscreen framebuffer.
//
// Every active, enabled Camera draws, lowest depth first. Each clears depth; the lowest-depth
// one also clears colour to its background colour. A camera draws what is on a layer in its
// culling mask in two passes: the world pass (engine/render/WorldPass.h: opaque MeshRenderers,
// lit by one directional light and an ambient term, the SkinnedMeshRenderers in their bones'
// last pose, skinned on the GPU, the terrains, then world text) and the
// translucent pass
// (TranslucentPass.h: see-through MeshRenderers farthest first, then particles). Last, over the
// whole picture and whatever the layers, the canvas pass (CanvasPass.h) draws the
// user-interface canvas (Canvas::current(), when there is one). What the passes draw is
// gathered once a render from the scene's component sets (RenderFrame.h). The shaders are GLSL
// files of their own (engine/render/shaders/).
//
// The picture stays offscreen, so screenshots and readPixels work headless or in a window:
// present() copies it to the current context's window. Only one renderer exists at a time
// (current() names it). Its size is the screen size of the input, so the canvas lays out and
// takes presses on the picture the renderer draws.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/math/Math.h"

namespace engine {

class Camera;
class GlContext;
struct RenderFrame;

struct RenderSettings {
  int width = 640;   // px
  int height = 360;  // px
  // The light of a scene without a DirectionalLight (the direction it travels, world space: down
  // and forward here), and the ambient light of one without a Sky; colours as picked (sRGB).
  Vec3 lightDirection{0.3f, -1.0f, 0.5f};
  Rgba lightColor{0.9f, 0.9f, 0.9f, 1.0f};
  Rgba ambientColor{0.55f, 0.55f, 0.55f, 1.0f};
  // Samples per pixel of the picture, for smooth edges: 4 where the context allows, fewer where
  // it allows fewer, 1 for none.
  int samples = 4;
  // Texels a side of the sun's shadow map; 0 for no shadows.
  int shadowMapSize = 2048;
  // On a software rasteriser (currentContextIsSoftware()), where every frame drawn costs the
  // CPU, frames are drawn with at most `softwareSamples` and, unless `softwareShadows`, without
  // the sun's shadow map; screenshots still have `samples` and the map.
  int softwareSamples = 1;
  bool softwareShadows = false;
  // Unless this, such frames also take minified textures from their nearer mipmap instead of
  // blending two (a tenth of a software frame); screenshots blend.
  bool softwareTrilinear = false;
  // Off: the renderer makes its own headless context. On: it draws with the GL (ES 3.0) context
  // current on the calling thread when it is made, such as a window's, which must stay current
  // for every call, the destructor included.
  bool useCurrentContext = false;
  // The folder the sprite paths of Images are relative to, as the asset database's root.
  std::filesystem::path assetRoot = "assets";
  // The font of Labels and TextMeshes, read when text is first drawn.
  std::filesystem::path fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

// Whether the GL context current on this thread draws on the CPU (its renderer string names a
// software rasteriser, such as the one headless contexts and browser tests have).
bool currentContextIsSoftware();

// Pixels of the framebuffer, RGBA 8 bits per channel, top row first.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  // The pixel at column x, row y counted from the top (OutOfRangeError outside the image).
  Rgba at(int x, int y) const;
};

// Something drawn over every finished picture, after the canvas: in each render, a screenshot's
// render again included, so it shows in pictures as on screen. The debug overlay is one.
class RenderOverlay {
 public:
  virtual ~RenderOverlay() = default;
  // The picture's framebuffer is bound with its viewport, `width` x `height` px; the overlay
  // sets the state it draws with, and the renderer sets its own again after it.
  virtual void drawOver(int width, int height) = 0;
};

class Renderer final : public FrameSystem {
 public:
  // Sets the input's screen size to the render size. Raises ArgumentError when the size is not
  // positive or when a current context is asked for and none is current; NoHeadlessGlError
  // (engine/render/GlContext.h) when no headless GL context can be made.
  explicit Renderer(Engine& engine, RenderSettings settings = {});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The renderer of the running engine, or null.
  static Renderer* current();

  void runFrameStep() override { render(); }
  // Draws the scene's cameras and the canvas now.
  void render();

  // Makes the picture `width` x `height` pixels from the next render on, and the input's screen
  // that size. ArgumentError when a size is not positive.
  void resize(int width, int height);
  // Copies the last picture to the default framebuffer (0) of the current context, scaled to
  // `drawableWidth` x `drawableHeight` pixels; the caller swaps buffers after. A drawable with no
  // pixels (a minimised window) gets nothing, and so does a renderer with its own headless
  // context, which has no window. The window must not be multisampled.
  void present(int drawableWidth, int drawableHeight);

  // Overlays, drawn in the order added; each is removed before it goes.
  void addOverlay(RenderOverlay& overlay);
  void removeOverlay(RenderOverlay& overlay);

  // What the last render drew.
  PixelImage readPixels();
  // Writes the last render's picture as a PNG file (ArgumentError when it cannot be written),
  // drawn again with RenderSettings::samples when frames are drawn with fewer.
  void saveScreenshot(const std::filesystem::path& path);

  const RenderSettings& settings() const { return settings_; }
  // The samples per pixel frames are drawn with: RenderSettings::samples (softwareSamples on a
  // software rasteriser), or what the context could give (1 when it gives no multisampling).
  int samples() const { return samples_; }
  // Casters the last render drew into the sun's shadow map: the mesh renderers on the sun's
  // layers whose boxes reach into the map's volume, and the skinned meshes on them.
  int shadowCastersDrawn() const { return shadowCastersDrawn_; }
  // The camera's projection times view for this framebuffer's aspect; OpenGL clip space.
  Mat4 viewProjection(const Camera& camera) const;

 private:
  struct Gl;

  void makeCurrent();
  // The picture's buffers at the render size, and the multisampled ones for frames.
  void allocateFramebuffer();
  // Draws with `wanted` samples from the next render on, or as many as the context allows.
  void multisample(int wanted);
  // --- Steps of a render, in order ---
  void prepareFrame();
  void setDrawingState();
  void drawShadows();
  void bindPicture();
  void drawCamera(const Camera& camera, bool background);
  void resolve();
  void drawCanvas();
  void drawOverlays();

  Engine& engine_;
  RenderSettings settings_;
  bool frameShadows_ = true;            // whether frames draw the shadow map
  bool shadowsNow_ = true;              // whether this render does
  bool frameTrilinear_ = true;          // whether frames blend two mipmaps
  int frameSamples_ = 1;                // asked for every frame
  int samples_ = 1;                     // what renders draw with now
  int multisampledSamples_ = 0;         // what the multisampled buffers hold (0: not made)
  int shadowCastersDrawn_ = 0;          // by the last render
  std::unique_ptr<GlContext> context_;  // null when drawing with the caller's context
  std::unique_ptr<Gl> gl_;
  std::unique_ptr<RenderFrame> frame_;
  std::vector<RenderOverlay*> overlays_;
};

}  // namespace engine
