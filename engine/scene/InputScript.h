#pragma once
// A scripted session for a headless run: timed input events, field assignments and calls of
// operations, read from JSON (docs/SCENES.md has the format).
//
// Input events go to a ScriptedInput; assignments and calls run in this source's pump, at the
// input step of their frame, before that frame's input is applied. Everything a script names
// is checked against the loaded scene when it is read, so a bad script is refused before the
// first frame. A target destroyed later makes its event log an error and the run goes on.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"
#include "engine/input/ScriptedInput.h"
#include "engine/reflection/LayerNames.h"
#include "engine/scene/ValuePath.h"

namespace engine {

class Engine;
class Scene;

// What a script says beside its events, read before the scene loads: all of it is optional, and
// a recording of play gives all of it.
struct ScriptHeader {
  // The format this build reads and writes; a script without "version" is of this one.
  static constexpr int kVersion = 1;

  // The input's devices, screen and cursor as the play began.
  struct InputState {
    int screenWidth = 1280;  // pixels
    int screenHeight = 720;
    bool keyboard = true;
    bool mouse = true;
    bool touch = false;
    CursorLock cursor = CursorLock::None;
    bool cursorVisible = true;
  };

  std::optional<uint64_t> seed;  // of engine::random()
  // The real duration of each frame from the first (s): the run plays these frames on the
  // real clock instead of its fixed step, and ends after the last.
  std::vector<double> steps;
  std::optional<InputState> input;
  // The local ad network's settings the play had.
  std::optional<double> adLatency;
  std::optional<double> adLatencyJitter;
  std::optional<double> adFailRate;
  // What the program that recorded the play keeps of its own (its settings, its configuration),
  // unread by the engine; null when absent.
  Json play;

  void applyInput(Input& input) const;
};

// The names scripts give the cursor's states and the devices, for programs that write scripts.
const char* cursorStateName(CursorLock lock);
// In the order keyboard, mouse, touch.
inline constexpr const char* kScriptDeviceNames[] = {"keyboard", "mouse", "touch"};

class InputScript final : public InputSource {
 public:
  // The header of a script document. LoadError naming the file and the place, as read() does;
  // a script of another format version is refused.
  static ScriptHeader readHeader(const Json& document, const std::string& file);

  // LoadError naming the file, the event's JSON pointer and what is wrong.
  static std::unique_ptr<InputScript> read(const Json& document, const std::string& file,
                                           Scene& scene, std::shared_ptr<AssetDatabase> assets);
  static std::unique_ptr<InputScript> readFile(const std::filesystem::path& file, Scene& scene,
                                               std::shared_ptr<AssetDatabase> assets);
  // A refusal of a script file as a program reports it: "the input script FILE: PLACE (line
  // L): PROBLEM", the line found in the file when the place is a JSON pointer.
  static std::string describeRefusal(const Error& error);

  void pump(Input& input, const Time& time) override;

  ScriptedInput& scriptedInput() { return input_; }
  std::size_t pendingActions() const {
    return (byFrame_.size() - nextFrame_) + (byTime_.size() - nextTime_);
  }

 private:
  InputScript() = default;

  struct Action {
    bool byFrame = false;
    double when = 0;  // frame number or game time (s)
    std::string place;
    // An assignment (path and value) or a call (operation, ready call).
    std::unique_ptr<ValuePath> path;
    Json value;
    std::unique_ptr<OperationPath> operation;
    OperationInfo::Call call;
    // Any other action (time scale, cursor, devices, screen, destruction, a scene to load).
    std::function<void(Engine&)> effect;
  };

  void run(Action& action);
  void schedule();

  std::string file_;
  Scene* scene_ = nullptr;
  std::shared_ptr<AssetDatabase> assets_;
  ScriptedInput input_;
  std::vector<Action> actions_;  // in the order written
  // Indices into actions_ by each clock, sorted once when read (by when, then as written); a
  // cursor into each marks what has run, so a frame looks only at what is due.
  std::vector<std::size_t> byFrame_;
  std::vector<std::size_t> byTime_;
  std::size_t nextFrame_ = 0;
  std::size_t nextTime_ = 0;
  std::vector<std::size_t> due_;  // the actions due in one pump; room for all, taken when read
};

}  // namespace engine
