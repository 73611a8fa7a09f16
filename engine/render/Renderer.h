#pragma once
// The renderer: at frame step 11 it draws every active, enabled Camera of the running scene into
// an offscreen framebuffer, lowest depth first. Each camera clears depth; the lowest-depth one
// also clears colour to its background colour. A camera draws the MeshRenderers on objects whose
// layer is in its culling mask, lit by one directional light and an ambient term.
//
// It owns a headless GL context (GlContext) and needs no window. Only one renderer exists at a
// time (current() names it).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Math.h"

namespace engine {

class Camera;
class GlContext;
class MeshRenderer;

struct RenderSettings {
  int width = 640;   // px
  int height = 360;  // px
  // The direction the light travels, world space (the light shines down and forward here).
  Vec3 lightDirection{0.3f, -1.0f, 0.5f};
  Rgba lightColor{0.8f, 0.8f, 0.8f, 1.0f};
  Rgba ambientColor{0.25f, 0.25f, 0.25f, 1.0f};
};

// Pixels of the framebuffer, RGBA 8 bits per channel, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  // The pixel at column x, row y counted from the top (OutOfRangeError outside the image).
  Rgba at(int x, int y) const;
};

class Renderer final : public FrameSystem {
 public:
  // Raises ArgumentError when the size is not positive, or (message starting "No headless GL: ")
  // when no GL context can be made.
  explicit Renderer(Engine& engine, RenderSettings settings = {});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The renderer of the running engine, or null.
  static Renderer* current();

  void runFrameStep() override { render(); }
  // Draws the scene's cameras now.
  void render();

  // What the last render drew.
  Image readPixels();
  // Writes readPixels() as a PNG file (ArgumentError when it cannot be written).
  void saveScreenshot(const std::filesystem::path& path);

  const RenderSettings& settings() const { return settings_; }
  // The camera's projection times view for this framebuffer's aspect; OpenGL clip space.
  Mat4 viewProjection(const Camera& camera) const;

 private:
  struct Mesh;
  struct Gl;

  const Mesh& meshFor(const MeshRenderer& renderer);
  void drawCamera(const Camera& camera, bool clearColor);

  Engine& engine_;
  RenderSettings settings_;
  std::unique_ptr<GlContext> context_;
  std::unique_ptr<Gl> gl_;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<Camera*> cameraScratch_;
  std::vector<MeshRenderer*> meshScratch_;
};

}  // namespace engine
