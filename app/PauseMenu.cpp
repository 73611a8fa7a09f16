/*
 * Builds the pause menu out of scene widgets and turns keys and presses into changed settings.
 * Each frame, input may open or close the menu, and while it is open every action ends in act,
 * which asks adjusted for the new settings and applies them if they differ. setOpen is the one
 * place that pauses, resumes, saves and asks for a restart. The widgets belong to the scene and
 * are held through Refs, so attach must build them again after a load, while settings and flags
 * live on in the menu.
 */
#include "app/PauseMenu.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widget.h"

namespace app {
namespace {

using engine::Key;
using engine::Rgba;
using engine::Vec2;
using Row = PauseMenu::Row;

// Row values index both kRowNames and rows_, so a new row needs its name at the same position and
// must stand before Count.
constexpr int kRowCount = static_cast<int>(Row::Count);
// The rows' objects, under PauseMenu/Panel.
constexpr const char* kRowNames[kRowCount] = {
    "Resume",       "LookHorizontal", "LookVertical", "InvertVertical",
    "MasterVolume", "Configuration",  "FrameRate",    "Quit"};
constexpr float kRowHeight = 54.0f;  // canvas units
constexpr float kRowWidth = 620.0f;
constexpr float kRowGap = 6.0f;
constexpr float kSensitivityStep = 0.1f;
constexpr float kVolumeStep = 0.1f;
// A press on this share of a line at either end changes its value down or up.
constexpr float kEndShare = 0.3f;
constexpr double kFrameRatePeriod = 0.5;  // s of real time per reading

// Calls `press(at)` for each place the screen was pressed this frame: the touches that began,
// or without touches a click of the left mouse button.
template <class Press>
void forEachPress(const engine::Input& in, Press&& press) {
  // Touches take precedence, so a touch that is also reported as a mouse click is not counted
  // twice.
  if (in.touchCount() > 0) {
    for (int i = 0; i < in.touchCount(); ++i)
      if (in.touch(i).phase == engine::TouchPhase::Began) press(in.touch(i).position);
  } else if (in.getMouseButtonDown(0)) {
    press(in.mousePosition());
  }
}

const Rgba kPanelColor{0.05f, 0.06f, 0.08f, 0.85f};
const Rgba kRowColor{1.0f, 1.0f, 1.0f, 0.08f};
const Rgba kSelectedColor{1.0f, 0.8f, 0.2f, 0.45f};
const Rgba kButtonColor{0.0f, 0.0f, 0.0f, 0.45f};

// A value off the grid snaps to it: 1.04 raised by 0.1 gives 1.14, which rounds to 1.1. Clamping
// comes last, so raising a volume of 1.0 stays at 1.0.
float stepped(float value, float step, int direction, float lo, float hi) {
  // On the grid of the step, so that repeated steps read 0.3, not 0.30000001.
  const float next = std::round((value + step * static_cast<float>(direction)) / step) * step;
  return std::clamp(next, lo, hi);
}

const char* onOff(bool on) {
  return on ? "On" : "Off";
}

engine::GameObject& widgetObject(engine::Scene& scene, const char* name, engine::GameObject* parent,
                                 Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
  engine::GameObject& object = scene.createObject(name, parent);
  auto& widget = object.addComponent<engine::Widget>();
  widget.anchor = anchor;
  widget.pivot = pivot;
  widget.position = position;
  widget.size = size;
  return object;
}

}  // namespace

// saved_ starts from the clamped settings, so clamping alone does not cause a write. This relies
// on settings_ being declared before saved_.
PauseMenu::PauseMenu(engine::Engine& engine, engine::Subsystems& systems, PlaySettings settings,
                     std::filesystem::path settingsFile, DeviceType playing)
    : engine_(engine),
      systems_(systems),
      settingsFile_(std::move(settingsFile)),
      settings_(clamped(settings)),
      saved_(settings_),
      playing_(playing) {
  engine_.addSystem(engine::FrameStep::Overlay, *this);
  attach(playing);
}

PauseMenu::~PauseMenu() {
  engine_.removeSystem(*this);
  // Gives back the menu's own pause, since Engine::pause counts. Nothing is saved here; that
  // happens when the menu closes through setOpen.
  if (open_) engine_.resume();
}

// Clears the request as it hands it over, so one change of configuration leads to one restart.
std::optional<PauseMenu::DeviceType> PauseMenu::takeRestart() {
  std::optional<DeviceType> out = restart_;
  restart_.reset();
  return out;
}

void PauseMenu::attach(DeviceType playing) {
  // Set before the menu is closed, because setOpen compares the chosen configuration with
  // playing_. A level reloaded in the chosen configuration thus asks for no further restart.
  playing_ = playing;
  if (open_) setOpen(false);
  // Emptied even when there is no scene, so no entries of the former scene remain. rows_ must hold
  // one entry per Row, in order.
  rows_.clear();
  looks_.clear();
  engine::Scene* scene = engine_.scene();
  if (!scene) return;

  engine::GameObject& root = scene->createObject("PauseMenu");
  root_ = &root;
  engine::GameObject& button =
      widgetObject(*scene, "PauseButton", &root, {0, 1}, {0, 1}, {20, -100}, {96, 72});
  button.addComponent<engine::Image>().color = kButtonColor;
  auto& pause = button.addComponent<engine::Label>();
  pause.text = "II";
  pause.fontSize = 40;
  pauseButton_ = &button;

  engine::GameObject& rate =
      widgetObject(*scene, "FrameRate", &root, {1, 1}, {1, 1}, {-20, -100}, {260, 40});
  rate.getComponent<engine::Widget>()->pointerTarget = false;
  rate.addComponent<engine::Label>().fontSize = 28;
  frameRate_ = &rate;

  // Eight rows of 54 + 6 units plus 90 for the title and margins make 570. Measured from the
  // panel's middle, the title is then at 240, the first row at 185 and the last at -235.
  const float height = kRowCount * (kRowHeight + kRowGap) + 90.0f;
  engine::GameObject& panel = widgetObject(*scene, "Panel", &root, {0.5f, 0.5f}, {0.5f, 0.5f},
                                           {0, 0}, {kRowWidth + 60.0f, height});
  panel.addComponent<engine::Image>().color = kPanelColor;
  panel_ = &panel;
  engine::GameObject& title = widgetObject(*scene, "Title", &panel, {0.5f, 0.5f}, {0.5f, 0.5f},
                                           {0, height / 2 - 45.0f}, {kRowWidth, 50});
  title.getComponent<engine::Widget>()->pointerTarget = false;
  auto& heading = title.addComponent<engine::Label>();
  heading.text = "Paused";
  heading.fontSize = 44;
  for (int i = 0; i < kRowCount; ++i) {
    const float y = height / 2 - 100.0f - static_cast<float>(i) * (kRowHeight + kRowGap);
    engine::GameObject& row = widgetObject(*scene, kRowNames[i], &panel, {0.5f, 0.5f}, {0.5f, 0.5f},
                                           {0, y}, {kRowWidth, kRowHeight});
    row.addComponent<engine::Image>();
    row.addComponent<engine::Label>().fontSize = 30;
    rows_.emplace_back(&row);
  }

  std::vector<Umbral::Player::MouseLook*> looks;
  for (engine::GameObject* r : scene->roots()) {
    r->getComponentsInChildren(looks, true);
    for (Umbral::Player::MouseLook* look : looks)
      looks_.push_back({look, look->sensitivityX, look->sensitivityY});
  }
  // Must follow the recording of the base sensitivities. applySettings overwrites the components'
  // values, and a base read afterwards would already be scaled.
  applySettings();
  refreshWidgets();
}

// The frame rate is counted first, so its tally goes on without widgets and with the menu closed.
// navigate may close the menu, which is why takePresses checks open_ again.
void PauseMenu::runFrameStep() {
  countFrameRate();
  if (!root_.get()) return;  // the scene went before the next attach
  openOrClose();
  if (!open_) return;
  navigate();
  takePresses();
}

// --- The steps of a frame ---

void PauseMenu::openOrClose() {
  // A full-screen ad has the screen, and its Escape: the menu waits for it to close.
  if (systems_.ads().screen().fullScreen) return;
  // While the menu is open the engine is paused by the menu itself, so only a closed menu is held
  // back here.
  if (!open_ && engine_.paused()) return;  // paused by another party
  const engine::Input& in = engine_.input();
  if (in.getKeyDown(Key::Escape)) {
    setOpen(!open_);
    // Escape uses up the frame's input here, so a press in the same frame cannot open the menu
    // that was just closed.
    return;
  }
  if (open_) return;
  if (engine::GameObject* button = pauseButton_.get(); button && button->activeInHierarchy()) {
    const engine::Canvas* canvas = engine::Canvas::current();
    auto pressed = [&](Vec2 at) {
      // The button counts as pressed only when the canvas finds it at that point, not merely when
      // the point lies in its rectangle.
      return canvas && canvas->widgetAt(at) == button->getComponent<engine::Widget>();
    };
    bool hit = false;
    // Gathers all presses before acting, so two touches on the button still open the menu once.
    forEachPress(in, [&](Vec2 at) { hit = hit || pressed(at); });
    if (hit) setOpen(true);
  }
}

void PauseMenu::navigate() {
  const engine::Input& in = engine_.input();
  const int row = static_cast<int>(selected_);
  // Adding kRowCount before the modulo keeps the number from going negative: from Resume, (0 + 8 -
  // 1) % 8 = 7, which is Quit. From Quit, down leads back to 0.
  if (in.getKeyDown(Key::UpArrow) || in.getKeyDown(Key::W))
    selected_ = static_cast<Row>((row + kRowCount - 1) % kRowCount);
  if (in.getKeyDown(Key::DownArrow) || in.getKeyDown(Key::S))
    selected_ = static_cast<Row>((row + 1) % kRowCount);
  // Acts on selected_ as the lines above left it, so a move and a change in the same frame affect
  // the newly chosen row.
  if (in.getKeyDown(Key::LeftArrow) || in.getKeyDown(Key::A)) act(selected_, -1);
  if (in.getKeyDown(Key::RightArrow) || in.getKeyDown(Key::D)) act(selected_, +1);
  if (in.getKeyDown(Key::Return) || in.getKeyDown(Key::Space)) act(selected_, 0);
  // act refreshes the widgets only when a setting changes or the menu closes, so a mere move of
  // the selection needs its own refresh.
  if (static_cast<int>(selected_) != row) refreshWidgets();
}

void PauseMenu::takePresses() {
  const engine::Input& in = engine_.input();
  const engine::Canvas* canvas = engine::Canvas::current();
  if (!canvas) return;
  forEachPress(in, [&](Vec2 at) {
    const engine::Widget* widget = canvas->widgetAt(at);
    // open_ is tested on every pass because an earlier press in this frame may have closed the
    // menu.
    for (size_t i = 0; widget && open_ && i < rows_.size(); ++i) {
      if (rows_[i].get() != &widget->gameObject()) continue;
      const engine::Rect rect = canvas->pixelRect(*widget);
      // The lower bound of 1 prevents a division by zero for a row without width.
      const float share = (at.x - rect.min.x) / std::max(rect.size().x, 1.0f);
      selected_ = static_cast<Row>(i);
      // On a row 620 px wide, a press within the first 186 px lowers the value and one within the
      // last 186 px raises it. Resume and Quit answer only to 0, so their ends merely select them.
      act(selected_, share < kEndShare ? -1 : share > 1.0f - kEndShare ? +1 : 0);
      refreshWidgets();
    }
  });
}

void PauseMenu::countFrameRate() {
  ++frameRateFrames_;
  // Unscaled time keeps the reading going while the game is paused.
  frameRateSeconds_ += engine_.time().unscaledDeltaTime();
  if (frameRateSeconds_ < kFrameRatePeriod) return;
  // Shows the average over the period: 30 frames in 0.5 s read as 60.
  if (engine::GameObject* rate = frameRate_.get(); rate && settings_.showFrameRate)
    rate->getComponent<engine::Label>()->text =
        fmt::format("{:.0f} frames/s", frameRateFrames_ / frameRateSeconds_);
  // Reset even while the counter is hidden, so turning it on does not show an average over all the
  // hidden time.
  frameRateFrames_ = 0;
  frameRateSeconds_ = 0.0;
}

// --- Helpers ---

void PauseMenu::setOpen(bool open) {
  // Keeps pause and resume in pairs: a repeated call must not add a second pause to the engine's
  // count.
  if (open == open_) return;
  open_ = open;
  engine::Input& in = engine_.input();
  if (open) {
    engine_.pause();
    // Escape may have freed the cursor already this frame; the lock to give back is the one
    // the game had, which a click takes back anyway in the PC configuration.
    lockBefore_ = in.cursorLock();
    in.setCursorLock(engine::CursorLock::None);
    in.setCursorVisible(true);
    selected_ = Row::Resume;
  } else {
    engine_.resume();
    // Saving on close writes a whole series of steps at once.
    save();
    // Choosing another configuration and then going back to the one being played requests nothing.
    if (settings_.configuration && *settings_.configuration != playing_)
      restart_ = *settings_.configuration;
  }
  refreshWidgets();
}

void PauseMenu::act(Row row, int direction) {
  if (row == Row::Resume && direction == 0) {
    setOpen(false);
    return;
  }
  if (row == Row::Quit && direction == 0) {
    // quit_ is raised before closing and never lowered here. Closing through setOpen means the
    // settings are saved on quitting too.
    quit_ = true;
    setOpen(false);
    return;
  }
  const PlaySettings next = adjusted(settings_, row, direction, playing_);
  // At a limit, or on a row without a value, adjusted returns the settings unchanged and nothing
  // needs applying.
  if (next == settings_) return;
  settings_ = next;
  applySettings();
  refreshWidgets();
}

// Always computes from the recorded base, so repeated changes do not build up. A base of 2.0 with
// a vertical setting of 1.5, inverted, gives -3.0. A look that has since been destroyed is passed
// over.
void PauseMenu::applySettings() {
  for (const LookBase& base : looks_)
    if (Umbral::Player::MouseLook* look = base.look.get()) {
      look->sensitivityX = base.sensitivityX * settings_.lookHorizontal;
      look->sensitivityY =
          base.sensitivityY * settings_.lookVertical * (settings_.invertVertical ? -1.0f : 1.0f);
    }
  systems_.audio().setMasterVolume(settings_.masterVolume);
}

void PauseMenu::refreshWidgets() {
  if (engine::GameObject* panel = panel_.get()) panel->setActive(open_);
  if (engine::GameObject* button = pauseButton_.get())
    button->setActive(!open_ && playing_ == DeviceType::Mobile);
  if (engine::GameObject* rate = frameRate_.get()) rate->setActive(settings_.showFrameRate);
  // Row texts and colours are left alone while the panel is hidden; setOpen calls this again on
  // opening, which brings them up to date.
  if (!open_) return;
  for (size_t i = 0; i < rows_.size(); ++i) {
    engine::GameObject* row = rows_[i].get();
    if (!row) continue;
    const Row which = static_cast<Row>(i);
    row->getComponent<engine::Image>()->color = which == selected_ ? kSelectedColor : kRowColor;
    std::string text = rowText(settings_, which, playing_);
    if (engine::Label* label = row->getComponent<engine::Label>(); label->text != text)
      label->text = std::move(text);
  }
}

void PauseMenu::save() {
  // An empty path means there is nowhere to write, and settings equal to the last saved ones need
  // no write.
  if (settings_ == saved_ || settingsFile_.empty()) return;
  std::string problem;
  // On failure saved_ keeps its old value, so the next close tries again.
  if (writeSettings(settingsFile_, settings_, problem))
    saved_ = settings_;
  else
    engine::log().info("Settings: could not be kept in {} ({})", settingsFile_.string(), problem);
}

// --- The menu's rules ---

PlaySettings PauseMenu::adjusted(PlaySettings s, Row row, int direction, DeviceType playing) {
  const int step = direction == 0 ? 1 : direction;  // acting on a value raises it
  switch (row) {
    case Row::LookHorizontal:
      s.lookHorizontal = stepped(s.lookHorizontal, kSensitivityStep, step,
                                 PlaySettings::kMinSensitivity, PlaySettings::kMaxSensitivity);
      break;
    case Row::LookVertical:
      s.lookVertical = stepped(s.lookVertical, kSensitivityStep, step,
                               PlaySettings::kMinSensitivity, PlaySettings::kMaxSensitivity);
      break;
    case Row::MasterVolume:
      s.masterVolume = stepped(s.masterVolume, kVolumeStep, step, 0.0f, 1.0f);
      break;
    case Row::InvertVertical:
      // With only two states, either direction flips the value.
      s.invertVertical = !s.invertVertical;
      break;
    case Row::FrameRate:
      s.showFrameRate = !s.showFrameRate;
      break;
    case Row::Configuration:
      // No choice counts as the configuration being played: under PC the first step picks Mobile,
      // the next one stores PC explicitly.
      s.configuration =
          s.configuration.value_or(playing) == DeviceType::PC ? DeviceType::Mobile : DeviceType::PC;
      break;
    case Row::Resume:
    case Row::Quit:
    case Row::Count:
      break;
  }
  return s;
}

// Each Row has its own case and there is no default, so compilers that warn about unhandled
// enumerators can point out a new row.
std::string PauseMenu::rowText(const PlaySettings& s, Row row, DeviceType playing) {
  switch (row) {
    case Row::Resume:
      return "Resume";
    case Row::LookHorizontal:
      return fmt::format("Look sensitivity, horizontal   < {:.1f} >", s.lookHorizontal);
    case Row::LookVertical:
      return fmt::format("Look sensitivity, vertical   < {:.1f} >", s.lookVertical);
    case Row::InvertVertical:
      return fmt::format("Invert vertical look   < {} >", onOff(s.invertVertical));
    case Row::MasterVolume:
      return fmt::format("Master volume   < {:.0f}% >", s.masterVolume * 100.0f);
    case Row::Configuration: {
      // Uses the same fallback as adjusted, so the line shows the played configuration until
      // another is chosen, and only then announces the restart.
      const DeviceType chosen = s.configuration.value_or(playing);
      return fmt::format("Configuration   < {} >{}", deviceName(chosen),
                         chosen != playing ? " (restarts the level)" : "");
    }
    case Row::FrameRate:
      return fmt::format("Frame-rate counter   < {} >", onOff(s.showFrameRate));
    case Row::Quit:
      return "Quit";
    case Row::Count:
      break;
  }
  return {};
}

}  // namespace app
