#include "app/DebugOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/ImGuiGles.h"
#include "engine/physics/CharacterControl.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Subsystems.h"
#include "feedback/HealthManager.h"
#include "player/PlayerController.h"
#include "player/PlayerRules.h"

namespace app {
namespace {

using engine::Rgba;
using engine::Vec2;
using engine::Vec3;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr float kFontSize = 15;        // px
constexpr int kCircleSegments = 24;    // per full circle of the probes
constexpr float kNormalLength = 0.4f;  // m, of a contact's normal
constexpr float kMarkSize = 0.05f;     // m, half the arms of a point's cross
constexpr float kLineWidth = 2;        // px
constexpr float kHalfTurn = 3.14159265f;

// An arc of a circle (m) through the points `centre + radius * (u cos a + v sin a)`, a from
// `from` to `to` (radians).
void circle(Vec3 centre, Vec3 u, Vec3 v, float radius, Rgba color, std::vector<DebugLine>& out,
            float from = 0, float to = 2 * kHalfTurn) {
  const int segments = std::max(2, static_cast<int>(std::ceil(static_cast<float>(kCircleSegments) *
                                                              (to - from) / (2 * kHalfTurn))));
  Vec3 last = centre + radius * (u * std::cos(from) + v * std::sin(from));
  for (int i = 1; i <= segments; ++i) {
    const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
    const Vec3 next = centre + radius * (u * std::cos(a) + v * std::sin(a));
    out.push_back({last, next, color});
    last = next;
  }
}

void cross(Vec3 at, Rgba color, std::vector<DebugLine>& out) {
  for (const Vec3& axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}})
    out.push_back({at - axis * kMarkSize, at + axis * kMarkSize, color});
}

// An upright capsule of `height` (hemispheres included) about `centre`; below twice the radius
// it is a sphere of the radius, as the mover keeps it.
// The player's horizontal axes turned by 45 degrees: the lines along the sides of its probes run
// then to the picture's edges rather than through its middle, seen from the eye inside them.
void diagonals(engine::Quat rotation, Vec3& a, Vec3& b) {
  Vec3 forward = rotation * Vec3{0, 0, 1};
  forward.y = 0;
  forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : Vec3{0, 0, 1};
  const Vec3 right{forward.z, 0, -forward.x};
  a = glm::normalize(right + forward);
  b = glm::normalize(right - forward);
}

// An upright capsule of `height` (hemispheres included) about `centre`, its side lines along
// the horizontal axes `a` and `b`; below twice the radius it is a sphere of the radius, as the
// mover keeps it.
void capsule(Vec3 centre, float height, float radius, Vec3 a, Vec3 b, Rgba color,
             std::vector<DebugLine>& out) {
  const Vec3 y{0, 1, 0};
  const float half = std::max(0.0f, height / 2 - radius);
  const Vec3 top = centre + y * half, bottom = centre - y * half;
  circle(top, a, b, radius, color, out);
  circle(bottom, a, b, radius, color, out);
  for (const Vec3& side : {a, -a, b, -b})
    out.push_back({top + side * radius, bottom + side * radius, color});
  // The hemispheres, each as two half circles across.
  for (const Vec3& side : {a, b}) {
    circle(top, side, y, radius, color, out, 0, kHalfTurn);
    circle(bottom, side, -y, radius, color, out, 0, kHalfTurn);
  }
}

void sphere(Vec3 centre, float radius, Vec3 a, Vec3 b, Rgba color, std::vector<DebugLine>& out) {
  const Vec3 y{0, 1, 0};
  circle(centre, a, b, radius, color, out);
  circle(centre, a, y, radius, color, out);
  circle(centre, b, y, radius, color, out);
}

// Two unit vectors across `direction` (unit), the first as near `hint` as can be.
void across(Vec3 direction, Vec3 hint, Vec3& u, Vec3& v) {
  Vec3 flat = hint - direction * glm::dot(hint, direction);
  if (glm::length(flat) < 1e-4f)
    flat = glm::cross(direction, std::abs(direction.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0});
  u = glm::normalize(flat);
  v = glm::cross(direction, u);
}

ImU32 imColor(Rgba c) {
  return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a});
}

const char* stanceName(PlayerController::CharacterState s) {
  switch (s) {
    case PlayerController::CharacterState::Stand:
      return "stand";
    case PlayerController::CharacterState::Crouch:
      return "crouch";
    case PlayerController::CharacterState::Prone:
      return "prone";
  }
  return "?";
}

const char* yesNo(bool b) {
  return b ? "yes" : "no";
}

// One name and value of a table whose rows hold two of each.
void cell(const char* name, const char* format, auto... values) {
  ImGui::TableNextColumn();
  ImGui::TextDisabled("%s", name);
  ImGui::TableNextColumn();
  ImGui::Text(format, values...);
}

}  // namespace

DebugOverlay::DebugOverlay(engine::Engine& engine, engine::Renderer& renderer, bool visible)
    : engine_(engine), renderer_(renderer) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the panel is kept between runs
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 4;
  ImGui::SetCurrentContext(previous);
  renderer_.addOverlay(*this);
  engine_.addSystem(engine::FrameStep::Overlay, *this);
  setVisible(visible);
}

DebugOverlay::~DebugOverlay() {
  engine_.removeSystem(*this);
  renderer_.removeOverlay(*this);
  setVisible(false);
  gles_.reset();
  ImGui::DestroyContext(context_);
}

void DebugOverlay::setVisible(bool visible) {
  visible_ = visible;
  engine_.setStepTiming(visible);
}

void DebugOverlay::runFrameStep() {
  if (engine_.input().getKeyDown(engine::Key::F3)) setVisible(!visible_);
}

void DebugOverlay::drawOver(int width, int height) {
  if (!visible_) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  if (!gles_) {
    // The font is read and its atlas built when the overlay is first shown, not before.
    std::error_code ec;
    if (std::filesystem::is_regular_file(kFont, ec))
      ImGui::GetIO().Fonts->AddFontFromFileTTF(kFont, kFontSize);
    gles_ = std::make_unique<ImGuiGles>();
  }
  // Once a frame: a screenshot's second render of the frame draws what the first built.
  if (builtFrame_ != engine_.time().frameCount()) {
    // A window that sizes itself to its content is measured in its first frame and shown from
    // the second: the first build makes two, so the very first picture has the panel.
    for (int pass = builtFrame_ < 0 ? 2 : 1; pass > 0; --pass)
      build(width, height);
    builtFrame_ = engine_.time().frameCount();
  }
  gles_->draw(*ImGui::GetDrawData(), width, height);
  ImGui::SetCurrentContext(previous);
}

void DebugOverlay::build(int width, int height) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {static_cast<float>(width), static_cast<float>(height)};
  const double dt = engine_.time().unscaledDeltaTime();
  io.DeltaTime = dt > 0 ? static_cast<float>(dt) : 1.0f / 60.0f;
  ImGui::NewFrame();

  PlayerController* player = engine::findObjectOfType<PlayerController>();
  ImGui::SetNextWindowPos({static_cast<float>(width) - 12.0f, 150.0f}, ImGuiCond_Always,
                          {1.0f, 0.0f});
  ImGui::SetNextWindowBgAlpha(0.8f);
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  ImGui::Begin("Debug", nullptr, kFlags);
  if (player)
    playerPanel(*player);
  else
    ImGui::TextUnformatted("no player in the scene");
  ImGui::Separator();
  framePanel();
  panelPosition_ = {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y};
  panelSize_ = {ImGui::GetWindowSize().x, ImGui::GetWindowSize().y};
  ImGui::End();

  screenLines_.clear();
  const engine::Camera* camera = engine::Camera::main();
  if (player && camera) drawProbes(*player, *camera, width, height);
  ImGui::Render();
}

void DebugOverlay::playerPanel(PlayerController& player) {
  const PlayerMotion& m = player.motionState();
  ImGui::Text("%s", player.gameObject().path().c_str());
  if (!ImGui::BeginTable("player", 4)) return;
  cell("stance", "%s%s", stanceName(player.characterState),
       player.movementState == PlayerController::MovementState::Ladder ? ", climbing" : "");
  cell("speed", "%.2f m/s", player.velMagnitude);
  cell("running", "%s", yesNo(player.isRunning));
  cell("ground", "%.2f m/s", player.movementSpeed);
  cell("grounded", "%s", yesNo(m.isGrounded));
  cell("sliding", "%s", yesNo(player.sliding));
  cell("water", "%s", yesNo(player.isInWater));
  cell("ladder", "%s", m.onLadder ? "on" : (player.ladderReady ? "ready" : "no"));
  if (player.controllerFeatures.enableStamina)
    cell("stamina", "%.2f/%.2f", m.currentStamina, player.staminaSettings.playerMaxStamina);
  else
    cell("stamina", "%s", "off");
  if (const auto* health = player.gameObject().getComponent<Umbral::Player::HealthManager>())
    cell("health", "%.0f%s", health->Health,
         health->isDead ? " dead" : (health->Health <= health->lowHealth ? " low" : ""));
  else
    cell("health", "%s", "none");
  if (m.isFalling)
    cell("falling", "%.2f m", m.highestPoint - player.transform().position().y);
  else
    cell("last fall", "%.2f m", m.fallDistance);
  cell("hard fall", "> %.1f m", m.fallDamageThreshold);
  ImGui::EndTable();
}

void DebugOverlay::framePanel() {
  const engine::StepTimes& times = engine_.stepTimes();
  const double total = times.total();
  ImGui::Text("frame %.3f ms in steps, %.1f ms apart", total * 1e3,
              engine_.time().unscaledDeltaTime() * 1e3);
  if (!ImGui::BeginTable("steps", 3)) return;
  const float bar = ImGui::GetTextLineHeight() * 0.6f;
  for (size_t i = 0; i < times.seconds.size(); ++i) {
    const double s = times.seconds[i];
    ImGui::TableNextColumn();
    ImGui::TextDisabled("%s", engine::timedStepName(static_cast<engine::TimedStep>(i)));
    ImGui::TableNextColumn();
    ImGui::Text("%7.3f ms", s * 1e3);
    ImGui::TableNextColumn();
    ImGui::ProgressBar(total > 0 ? static_cast<float>(s / total) : 0.0f, {100, bar}, "");
  }
  ImGui::EndTable();
}

void DebugOverlay::drawProbes(PlayerController& player, const engine::Camera& camera, int width,
                              int height) {
  worldLines_.clear();
  probeLines(player, worldLines_);
  const engine::Mat4 viewProjection = renderer_.viewProjection(camera);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  ScreenLine line;
  for (const DebugLine& l : worldLines_) {
    if (!project(l, viewProjection, static_cast<float>(width), static_cast<float>(height), line))
      continue;
    screenLines_.push_back(line);
    list->AddLine({line.from.x, line.from.y}, {line.to.x, line.to.y}, imColor(line.color),
                  kLineWidth);
  }
}

void DebugOverlay::probeLines(PlayerController& player, std::vector<DebugLine>& lines) {
  engine::CharacterControl& mover = player.CharacterControl();
  Vec3 a, b;
  diagonals(player.transform().rotation(), a, b);
  capsule(player.transform().position() + mover.center, mover.height(), mover.radius(), a, b,
          kCapsuleColor, lines);

  const PlayerController::Probe ground = player.groundProbe();
  if (ground.radius > 0) sphere(ground.from, ground.radius, a, b, kGroundProbeColor, lines);

  const PlayerController::Probe slope = player.slopeRay();
  const Vec3 slopeEnd = slope.from + slope.direction * slope.length;
  lines.push_back({slope.from, slopeEnd, kSlopeRayColor});
  cross(slopeEnd, kSlopeRayColor, lines);
  // The slope the test found, drawn where the ray starts.
  if (player.motionState().slopeNormal != Vec3{0, 0, 0})
    lines.push_back({slope.from, slope.from + player.motionState().slopeNormal * kNormalLength,
                     kSlopeRayColor});

  // The headroom cast as far as it decides: room for standing up is more than this.
  const PlayerController::Probe head = player.headroomCast();
  Vec3 u, v;
  across(head.direction, a, u, v);
  const Vec3 headEnd =
      head.from + head.direction * std::min(head.length, PlayerRules::kStandingRoom);
  circle(head.from, u, v, head.radius, kHeadroomColor, lines);
  circle(headEnd, u, v, head.radius, kHeadroomColor, lines);
  for (const Vec3& side : {u, -u, v, -v})
    lines.push_back({head.from + side * head.radius, headEnd + side * head.radius, kHeadroomColor});

  for (int i = 0; i < mover.contactCount(); ++i) {
    const engine::CharacterControl::Contact c = mover.contact(i);
    cross(c.point, kContactColor, lines);
    lines.push_back({c.point, c.point + c.normal * kNormalLength, kContactColor});
  }
  const engine::CharacterControl::GroundContact g = mover.groundContact();
  if (g.collider) {
    cross(g.point, kGroundContactColor, lines);
    lines.push_back({g.point, g.point + g.normal * kNormalLength, kGroundContactColor});
  }
}

bool DebugOverlay::project(const DebugLine& line, const engine::Mat4& viewProjection, float width,
                           float height, ScreenLine& out) {
  glm::vec4 a = viewProjection * glm::vec4(line.from, 1.0f);
  glm::vec4 b = viewProjection * glm::vec4(line.to, 1.0f);
  // In front of the near plane: z >= -w. A point on it or behind cannot be divided by w.
  constexpr float kInside = 1e-5f;
  const float da = a.z + a.w, db = b.z + b.w;
  if (da < kInside && db < kInside) return false;
  if (da < kInside) a = b + (a - b) * ((db - kInside) / (db - da));
  if (db < kInside) b = a + (b - a) * ((da - kInside) / (da - db));
  auto screen = [&](const glm::vec4& p) {
    return Vec2{(p.x / p.w * 0.5f + 0.5f) * width, (0.5f - p.y / p.w * 0.5f) * height};
  };
  out = {screen(a), screen(b), line.color};
  return std::isfinite(out.from.x) && std::isfinite(out.from.y) && std::isfinite(out.to.x) &&
         std::isfinite(out.to.y);
}

std::shared_ptr<void> addDebugOverlay(engine::Engine& engine, engine::Subsystems& systems) {
  engine::Renderer* renderer = systems.renderer();
  if (!renderer) return nullptr;
  return std::make_shared<DebugOverlay>(engine, *renderer, true);
}

}  // namespace app
