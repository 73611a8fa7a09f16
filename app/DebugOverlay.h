#pragma once
// The debug overlay of `umbral play` (F3 shows and hides it) and `umbral run --debug`: a panel
// with the player's state at a glance and the last frame's time split by the engine's steps,
// and the player's probes drawn in the world as lines over the picture: the capsule, the ground
// probe, the slope ray, the headroom cast, and the contacts of the last move with their normals.
//
// It only reads the game, and casts nothing into the physics world (a query there can bring a
// sync forward), so the game runs the same with it as without. It draws over the renderer's
// pictures (a RenderOverlay) with Dear ImGui, building its panel at the first render of each
// frame, so frames that are not drawn cost nothing; hidden, it builds and draws nothing, and the
// engine does not time its steps.

#include <memory>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/math/Math.h"
#include "engine/render/Renderer.h"

class PlayerController;
struct ImGuiContext;

namespace engine {
class Camera;
class Subsystems;
}  // namespace engine

namespace app {

class ImGuiGles;

// A line in the world (m), in one of the probe colours.
struct DebugLine {
  engine::Vec3 from;
  engine::Vec3 to;
  engine::Rgba color;
};

// A line on the picture (px, top left (0, 0)).
struct ScreenLine {
  engine::Vec2 from;
  engine::Vec2 to;
  engine::Rgba color;
};

// The probe colours.
inline constexpr engine::Rgba kCapsuleColor{0.25f, 1.0f, 0.35f, 1.0f};
inline constexpr engine::Rgba kGroundProbeColor{0.2f, 0.9f, 1.0f, 1.0f};
inline constexpr engine::Rgba kSlopeRayColor{1.0f, 0.6f, 0.1f, 1.0f};
inline constexpr engine::Rgba kHeadroomColor{0.4f, 0.5f, 1.0f, 1.0f};
inline constexpr engine::Rgba kContactColor{1.0f, 0.2f, 0.9f, 1.0f};
inline constexpr engine::Rgba kGroundContactColor{1.0f, 1.0f, 0.2f, 1.0f};

class DebugOverlay final : public engine::RenderOverlay, public engine::FrameSystem {
 public:
  DebugOverlay(engine::Engine& engine, engine::Renderer& renderer, bool visible);
  ~DebugOverlay() override;
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  void setVisible(bool visible);
  bool visible() const { return visible_; }

  // F3 shows or hides it (the overlay part of step 5, so also while paused).
  void runFrameStep() override;
  void drawOver(int width, int height) override;

  // --- What the last frame built showed, for tests ---
  // The panel's rectangle (px): top left and size; zero before a frame was built.
  engine::Vec2 panelPosition() const { return panelPosition_; }
  engine::Vec2 panelSize() const { return panelSize_; }
  // The probe lines as drawn on the picture, clipped to the camera's near plane.
  const std::vector<ScreenLine>& screenLines() const { return screenLines_; }

  // The probes of `player` as lines in the world, appended to `lines`.
  static void probeLines(PlayerController& player, std::vector<DebugLine>& lines);
  // `line` on a picture of `width` x `height` px seen through `viewProjection` (OpenGL clip
  // space), cut where it passes behind the near plane; false when nothing of it is in front.
  static bool project(const DebugLine& line, const engine::Mat4& viewProjection, float width,
                      float height, ScreenLine& out);

 private:
  void build(int width, int height);
  void playerPanel(PlayerController& player);
  void framePanel();
  void drawProbes(PlayerController& player, const engine::Camera& camera, int width, int height);

  engine::Engine& engine_;
  engine::Renderer& renderer_;
  bool visible_ = false;
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<ImGuiGles> gles_;  // made at the first draw, in the renderer's context
  int64_t builtFrame_ = -1;
  std::vector<DebugLine> worldLines_;
  std::vector<ScreenLine> screenLines_;
  engine::Vec2 panelPosition_{0, 0};
  engine::Vec2 panelSize_{0, 0};
};

// For RunOptions::addOn: the overlay shown over a headless run's pictures (`umbral run --debug`);
// a run without pictures has no renderer and gets none.
std::shared_ptr<void> addDebugOverlay(engine::Engine& engine, engine::Subsystems& systems);

}  // namespace app
