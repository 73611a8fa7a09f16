/*
 * Records a play session as JSON text and starts the game again from such a recording. While
 * playing, the recorder collects a time step per pump, the outside changes pump finds by comparing
 * snapshots, and the input events passed to observe; the last two share one list, so their order
 * is kept. text joins these with the seed and the state taken at construction. In the other
 * direction, recordedGame checks the "play" part and returns a game that is only created when load
 * is called.
 */
#include "app/Recording.h"

#include <random>

#include <fmt/format.h>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Codecs.h"
#include "engine/reflection/LoadError.h"

namespace app {
namespace {

using Ordered = nlohmann::ordered_json;
using DeviceType = First_Person_Controller_Manager::DeviceType;
using Type = engine::InputEvent::Type;

// Floats in the fewest digits that read back as the same float, as scene data writes them.
Ordered number(float v) {
  return Ordered(engine::detail::writeFloat(v));
}

Ordered vec2(engine::Vec2 v) {
  return Ordered::array({number(v.x), number(v.y)});
}

// The kind of event is told by which key stands next to the frame number. Of the touch events,
// only begin and move add a position.
Ordered eventJson(int64_t frame, const engine::InputEvent& e) {
  Ordered out{{"frame", frame}};
  switch (e.type) {
    case Type::KeyDown:
      out["keyDown"] = std::string(engine::keyName(e.key));
      break;
    case Type::KeyUp:
      out["keyUp"] = std::string(engine::keyName(e.key));
      break;
    case Type::MouseButtonDown:
      out["mouseDown"] = e.id;
      break;
    case Type::MouseButtonUp:
      out["mouseUp"] = e.id;
      break;
    case Type::MouseMoved:
      out["mouseMove"] = vec2(e.vector);
      break;
    case Type::MouseMovedTo:
      out["mouseTo"] = vec2(e.vector);
      break;
    case Type::TouchBegan:
      out["touchBegin"] = e.id;
      out["position"] = vec2(e.vector);
      break;
    case Type::TouchMoved:
      out["touchMove"] = e.id;
      out["position"] = vec2(e.vector);
      break;
    case Type::TouchEnded:
      out["touchEnd"] = e.id;
      break;
    case Type::TouchCancelled:
      out["touchCancel"] = e.id;
      break;
    case Type::SetAxisOverride:
      out["axis"] = std::string(e.axis);
      out["value"] = number(e.value);
      break;
    // Same keys as setting an axis; the null value marks the override as removed.
    case Type::ClearAxisOverride:
      out["axis"] = std::string(e.axis);
      out["value"] = nullptr;
      break;
  }
  return out;
}

Ordered stateJson(const engine::ScriptHeader::InputState& s) {
  return Ordered{{"screen", {s.screenWidth, s.screenHeight}},
                 {"keyboard", s.keyboard},
                 {"mouse", s.mouse},
                 {"touch", s.touch},
                 {"cursor", engine::cursorStateName(s.cursor)},
                 {"cursorVisible", s.cursorVisible}};
}

uint64_t freshSeed() {
  // The first draw reaches up to bit 51 and the second fills the lower 32 bits, so the seed stays
  // below 2^52.
  std::random_device device;
  return (uint64_t{device()} << 20) ^ device();  // within the 53 bits a script's number keeps
}

}  // namespace

// `between_` starts equal to `initial_`, so the first pump records only what changed after
// construction. The seed goes to the engine's shared generator here, so the recorder must exist
// before the game draws its first random number, or the stored seed does not describe the run.
PlayRecorder::PlayRecorder(engine::Engine& engine, Play play)
    : engine_(engine),
      play_(std::move(play)),
      seed_(freshSeed()),
      initial_(stateOf(engine.input())),
      between_(initial_) {
  engine::random().seed(seed_);
  engine_.addInputSource(*this);
  engine_.input().setObserver(this);
}

// The engine and its input were given this object, so both ties are cut before it goes; the engine
// must still be alive then.
PlayRecorder::~PlayRecorder() {
  engine_.input().setObserver(nullptr);
  engine_.removeInputSource(*this);
}

PlayRecorder::State PlayRecorder::stateOf(const engine::Input& input) {
  return {.screenWidth = input.screenWidth(),
          .screenHeight = input.screenHeight(),
          .keyboard = input.keyboardPresent(),
          .mouse = input.mousePresent(),
          .touch = input.touchSupported(),
          .cursor = input.cursorLock(),
          .cursorVisible = input.cursorVisible()};
}

// Takes what the frame itself changed as the new baseline. Call it after a frame and before the
// next pump; without it, a cursor lock set by the game would be recorded as a change from outside.
void PlayRecorder::betweenFrames() {
  between_ = stateOf(engine_.input());
}

void PlayRecorder::pump(engine::Input& input, const engine::Time& time) {
  // Added even when nothing else happened, so the list holds one step for each frame pumped.
  steps_.push_back(time.realDeltaTime());
  const State now = stateOf(input);
  const int64_t frame = time.frameCount();
  auto change = [&](Ordered event) {
    Ordered line{{"frame", frame}};
    for (auto& [key, value] : event.items())
      line[key] = value;
    events_.push_back(line.dump());
  };
  if (now.screenWidth != between_.screenWidth || now.screenHeight != between_.screenHeight)
    change({{"screen", {now.screenWidth, now.screenHeight}}});
  // Must be in the order of engine::kScriptDeviceNames, which the loop indexes with the same `i`.
  const std::pair<bool, bool> presence[] = {
      {between_.keyboard, now.keyboard}, {between_.mouse, now.mouse}, {between_.touch, now.touch}};
  for (size_t i = 0; i < std::size(presence); ++i)
    if (presence[i].first != presence[i].second)
      change({{presence[i].second ? "addDevice" : "removeDevice", engine::kScriptDeviceNames[i]}});
  if (now.cursor != between_.cursor || now.cursorVisible != between_.cursorVisible)
    change({{"cursor", engine::cursorStateName(now.cursor)}, {"visible", now.cursorVisible}});
  between_ = now;
}

void PlayRecorder::observe(const engine::InputEvent& event) {
  // Seen while the platform's events are pumped, so in the frame being begun.
  events_.push_back(eventJson(engine_.time().frameCount(), event).dump());
}

std::string PlayRecorder::text() const {
  Ordered ads{{"loadLatency", play_.ads.loadLatency},
              {"latencyJitter", play_.ads.latencyJitter},
              {"failRate", play_.ads.failRate}};
  // The settings take the form of the settings file, which readSettingValues reads back.
  // recordedGame refuses values out of range, so those in `play_` must already be clamped.
  Ordered playJson{
      {"configuration", play_.device ? Ordered(deviceName(*play_.device)) : Ordered(nullptr)},
      {"settings", Ordered::parse(settingsText(play_.settings))}};
  std::string out = "{\"version\": " + std::to_string(engine::ScriptHeader::kVersion) + ",\n";
  out += " \"seed\": " + std::to_string(seed_) + ",\n";
  out += " \"input\": " + stateJson(initial_).dump() + ",\n";
  out += " \"ads\": " + ads.dump() + ",\n";
  out += " \"play\": " + playJson.dump() + ",\n";
  out += " \"steps\": [";
  for (size_t i = 0; i < steps_.size(); ++i) {
    // Eight steps a line: the break comes before steps 8, 16 and so on.
    if (i) out += i % 8 == 0 ? ",\n  " : ", ";
    out += engine::Json(steps_[i]).dump();
  }
  out += "],\n \"events\": [";
  for (size_t i = 0; i < events_.size(); ++i)
    out += (i ? ",\n  " : "\n  ") + events_[i];
  out += "\n ]}\n";
  return out;
}

void PlayRecorder::save(const std::filesystem::path& file) const {
  engine::ReplacementFile out(file);
  out.stream() << text();
  out.commit();
}

namespace {

class RecordedPlay final : public engine::RecordedGame {
 public:
  RecordedPlay(engine::Engine& engine, engine::Subsystems& systems, PlayGame::Settings settings)
      : engine_(engine), systems_(systems), settings_(std::move(settings)) {}

  // beforeFrame dereferences `game_`, so load must have succeeded first. In both, a refused scene
  // is rethrown as an ArgumentError, so the caller need not know the game's own error type.
  void load() override {
    try {
      game_.emplace(engine_, systems_, settings_);
    } catch (const SceneRefusedError& e) {
      throw engine::ArgumentError(e.what());
    }
  }
  bool beforeFrame() override {
    try {
      return game_->beforeFrame();
    } catch (const SceneRefusedError& e) {
      throw engine::ArgumentError(e.what());
    }
  }

 private:
  engine::Engine& engine_;
  engine::Subsystems& systems_;
  PlayGame::Settings settings_;
  std::optional<PlayGame> game_;
};

}  // namespace

std::unique_ptr<engine::RecordedGame> recordedGame(engine::Engine& engine,
                                                   engine::Subsystems& systems,
                                                   const std::filesystem::path& scene,
                                                   std::shared_ptr<engine::AssetDatabase> assets,
                                                   const engine::Json& play,
                                                   const std::string& file) {
  // Keys missing from `play` keep these defaults.
  PlayGame::Settings settings{.scene = scene, .assetRoot = assets->root()};
  for (auto it = play.begin(); it != play.end(); ++it) {
    const std::string place = "/play/" + it.key();
    if (it.key() == "configuration") {
      if (it->is_string()) settings.device = deviceFromName(it->get<std::string>());
      // An unknown name and a value of another type both leave `device` unset; only null may do
      // that.
      if (!settings.device && !it->is_null())
        throw engine::LoadError(file, place, "expects \"Mobile\", \"PC\" or null");
    } else if (it.key() == "settings") {
      if (const std::string problem = readSettingValues(*it, settings.player); !problem.empty())
        throw engine::LoadError(file, place, "the player's settings: " + problem);
      // readSettings would clamp such a value and go on; here that would replay the game with
      // settings the recording does not hold.
      if (clamped(settings.player) != settings.player)
        throw engine::LoadError(file, place, "the player's settings are out of their range");
    } else {
      throw engine::LoadError(file, place,
                              "unknown key '" + it.key() + "' (expected configuration, settings)");
    }
  }
  return std::make_unique<RecordedPlay>(engine, systems, std::move(settings));
}

}  // namespace app
