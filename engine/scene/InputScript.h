#pragma once
// A scripted session for a headless run: timed input events, field assignments and calls of
// operations, read from JSON (docs/SCENES.md has the format).
//
// Input events go to a ScriptedInput; assignments and calls run in this source's pump, at the
// input step of their frame, before that frame's input is applied. Everything a script names
// is checked against the loaded scene when it is read, so a bad script is refused before the
// first frame. A target destroyed later makes its event log an error and the run goes on.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/input/ScriptedInput.h"
#include "engine/reflection/LayerNames.h"
#include "engine/scene/ValuePath.h"

namespace engine {

class Scene;

class InputScript final : public InputSource {
 public:
  // LoadError naming the file, the event's JSON pointer and what is wrong.
  static std::unique_ptr<InputScript> read(const Json& document, const std::string& file,
                                           Scene& scene, std::shared_ptr<AssetDatabase> assets);
  static std::unique_ptr<InputScript> readFile(const std::filesystem::path& file, Scene& scene,
                                               std::shared_ptr<AssetDatabase> assets);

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
