/*
 * Turns a JSON input script into input events and timed actions, then plays them back into a
 * running engine frame by frame. The header (seed, steps, input state, ads, play) can be read on
 * its own without a scene, while the events are checked against a loaded scene so that a bad key,
 * path or value refuses the script before anything runs. Reading sorts the events into two stores:
 * key, mouse, touch and axis events go to the input queue, and the others become actions holding
 * either an effect, a bound call or a value to write. Once they are all read, the actions are
 * indexed by frame and by game time. The pump then runs those that have come due, in the order
 * written, before it passes the frame on to the input queue.
 */
#include "engine/scene/InputScript.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/assets/JsonText.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/LoadError.h"
#include "engine/scene/SceneLoader.h"

namespace engine {
namespace {

// Frames of a script, and the frames its events end at, stay within an int.
constexpr int64_t kLastScriptFrame = int64_t{1} << 30;

// The action keys of an event, and the further keys each takes.
struct Kind {
  const char* key;
  // Keys allowed beside the action and its time or frame. Being listed here does not make a key
  // required: "visible" and "args" may be left out, while "value", "position" and "duration" are
  // demanded where they are read.
  std::initializer_list<std::string_view> extra;
};
// A new action needs an entry here and a branch in InputScript::read or readEffect. Without one it
// falls through to the last case of readEffect, which takes its value for the name of a scene
// file.
const Kind kKinds[] = {
    {"keyDown", {}},
    {"keyUp", {}},
    {"mouseDown", {}},
    {"mouseUp", {}},
    {"mouseMove", {}},
    {"mouseTo", {}},
    {"touchBegin", {"position"}},
    {"touchMove", {"position"}},
    {"touchEnd", {}},
    {"touchCancel", {}},
    {"touchHold", {"position", "duration"}},
    {"axis", {"value"}},
    {"set", {"value"}},
    {"call", {"args"}},
    {"timeScale", {}},
    {"cursor", {"visible"}},
    {"addDevice", {}},
    {"removeDevice", {}},
    {"screen", {}},
    {"destroy", {}},
    {"loadScene", {}},
};

// The keys of a script beside its events.
constexpr std::string_view kHeaderKeys[] = {"version", "seed", "steps", "input", "ads", "play"};

// A real frame step of a recording (s): a hitch of a minute is still a step.
constexpr double kLongestStep = 3600.0;
constexpr int kLargestScreen = 1 << 15;  // pixels a side

// Fetches a key the event cannot do without. The refusal is raised at the event itself, since the
// missing key has no place of its own to point at.
const Json& required(const Json& event, const char* key, ReadContext& ctx) {
  const auto it = event.find(key);
  if (it == event.end()) ctx.fail(std::string("needs \"") + key + "\"");
  return *it;
}

// Goes through the reflection codec for Vec2, so positions and mouse moves in scripts are written
// the way that codec reads them.
Vec2 readVec2(const Json& json, ReadContext& ctx) {
  Vec2 v{};
  codecFor<Vec2>().read(&v, json, ctx, FieldOptions{});
  return v;
}

// A finger id is an integer from 0 to 1000000. It ties a touch's begin, move and end events
// together.
int readFinger(const Json& json, ReadContext& ctx) {
  return static_cast<int>(detail::readInteger(json, ctx, 0, 1000000));
}

// The upper bound is the last button Input has, so a script cannot name a button outside its
// range.
int readButton(const Json& json, ReadContext& ctx) {
  return static_cast<int>(detail::readInteger(json, ctx, 0, Input::kMouseButtonCount - 1));
}

// Key::None counts as unknown too: a script cannot press or lift a key that stands for no key.
Key readKey(const Json& json, ReadContext& ctx) {
  const std::string name = detail::readString(json, ctx);
  const auto key = keyFromName(name);
  if (!key || *key == Key::None)
    ctx.fail("'" + name + "' is not a key name (\"W\", \"LeftShift\", \"Alpha1\", \"Space\", ...)");
  return *key;
}

// The cursor's states by name, as scripts write them.
constexpr std::pair<const char*, CursorLock> kCursors[] = {
    {"free", CursorLock::None}, {"locked", CursorLock::Locked}, {"confined", CursorLock::Confined}};

CursorLock readCursor(const Json& json, ReadContext& ctx) {
  const std::string name = detail::readString(json, ctx);
  for (const auto& [n, lock] : kCursors)
    if (name == n) return lock;
  ctx.fail("'" + name + "' is not a cursor state (free, locked, confined)");
}

// In the order of kScriptDeviceNames.
enum class Device { Keyboard, Mouse, Touch };

// The index of the name found is cast straight to the enumerator, so the names and the enum must
// change together. A name put in at one place and an enumerator at another would switch the wrong
// device.
Device readDevice(const Json& json, ReadContext& ctx) {
  const std::string name = detail::readString(json, ctx);
  for (size_t i = 0; i < std::size(kScriptDeviceNames); ++i)
    if (name == kScriptDeviceNames[i]) return static_cast<Device>(i);
  ctx.fail("'" + name + "' is not a device (keyboard, mouse, touch)");
}

// Shared by addDevice (present is true) and removeDevice (false). For touch it is the support for
// touches that is switched.
void setDevice(Input& input, Device device, bool present) {
  switch (device) {
    case Device::Keyboard:
      input.setKeyboardPresent(present);
      break;
    case Device::Mouse:
      input.setMousePresent(present);
      break;
    case Device::Touch:
      input.setTouchSupported(present);
      break;
  }
}

// Each side is an integer from 1 to kLargestScreen (32768), so a size of zero is refused, and so
// is a list with a third number.
std::pair<int, int> readScreen(const Json& json, ReadContext& ctx) {
  if (!json.is_array() || json.size() != 2)
    ctx.fail("a screen size is [width, height] in pixels, got " + detail::describeJson(json));
  int size[2];
  for (size_t i = 0; i < 2; ++i) {
    // Entering the index makes a refusal name the side at fault, width (0) or height (1), rather
    // than the whole pair.
    const auto at = ctx.at(i);
    size[i] = static_cast<int>(detail::readInteger(json[i], ctx, 1, kLargestScreen));
  }
  return {size[0], size[1]};
}

// Reads the header's "input" object. Every key is optional, and one left out keeps the default of
// InputState; an unknown key is refused, so a misspelt one does not pass as a default.
ScriptHeader::InputState readInputState(const Json& json, ReadContext& ctx) {
  if (!json.is_object())
    ctx.fail(
        "the input as the play began is an object {\"screen\", \"keyboard\", \"mouse\", "
        "\"touch\", \"cursor\", \"cursorVisible\"}, got " +
        detail::describeJson(json));
  ScriptHeader::InputState state;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    const auto at = ctx.at(key);
    if (key == "screen")
      std::tie(state.screenWidth, state.screenHeight) = readScreen(*it, ctx);
    else if (key == "keyboard")
      state.keyboard = detail::readBool(*it, ctx);
    else if (key == "mouse")
      state.mouse = detail::readBool(*it, ctx);
    else if (key == "touch")
      state.touch = detail::readBool(*it, ctx);
    else if (key == "cursor")
      state.cursor = readCursor(*it, ctx);
    else if (key == "cursorVisible")
      state.cursorVisible = detail::readBool(*it, ctx);
    else
      ctx.fail("unknown key '" + key +
               "' (expected screen, keyboard, mouse, touch, cursor, cursorVisible)");
  }
  return state;
}

// The effect of an action other than an assignment or a call, checked against the scene now.
std::function<void(Engine&)> readEffect(const std::string& action, const Json& value,
                                        std::optional<bool> visible, ReadContext& ctx, Scene& scene,
                                        const std::shared_ptr<AssetDatabase>& assets) {
  if (action == "timeScale") {
    const double scale = detail::readNumber(value, ctx);
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with the negative scales. Zero is allowed and stops scaled time.
    if (!(scale >= 0) || scale > 100) ctx.fail("a time scale is 0 to 100");
    return [scale](Engine& e) { e.time().setTimeScale(static_cast<float>(scale)); };
  }
  if (action == "cursor") {
    const CursorLock lock = readCursor(value, ctx);
    // Unless told, a locked cursor is hidden and any other shown.
    return [lock, shown = visible.value_or(lock != CursorLock::Locked)](Engine& e) {
      e.input().setCursorLock(lock);
      e.input().setCursorVisible(shown);
    };
  }
  if (action == "addDevice" || action == "removeDevice") {
    const Device device = readDevice(value, ctx);
    const bool present = action == "addDevice";
    return [device, present](Engine& e) { setDevice(e.input(), device, present); };
  }
  if (action == "screen") {
    const std::pair<int, int> size = readScreen(value, ctx);
    return [size](Engine& e) { e.input().setScreenSize(size.first, size.second); };
  }
  if (action == "destroy") {
    // The place is kept as text now because the context has moved on by the time the effect runs,
    // and the error raised then should still name the event.
    const std::string where = ctx.file() + ": " + ctx.place();
    const std::string path = detail::readString(value, ctx);
    // The object is looked up while the script is read, so one that appears only during play
    // cannot be named here.
    GameObject* object = scene.findByPath(path);
    if (!object) ctx.fail("no object '" + path + "' in the scene");
    // Captures a Ref rather than the raw pointer: the game may destroy the object before the event
    // is due, and that is then reported as an error instead of being followed.
    return [target = Ref<GameObject>(object), path, where](Engine& e) {
      if (!target || !e.scene()) throw ArgumentError(where + ": '" + path + "' is gone already");
      e.scene()->destroy(*target);
    };
  }
  // loadScene: a scene file of the asset folder, read now so that a file that is missing or not
  // JSON refuses the script before the run.
  const std::string name = detail::readString(value, ctx);
  if (!assets) ctx.fail("a scene to load is a path in the asset folder, and this run has none");
  std::filesystem::path file;
  // An error of the path or the file is raised again through the context, so that it names the
  // event as well as the scene file. What was read is dropped; the effect loads the file afresh
  // when it runs.
  try {
    file = assets->root() / AssetDatabase::normalise(name);
    readSceneFile(file);
  } catch (const Error& e) {
    ctx.fail("the scene to load: " + std::string(e.what()));
  }
  // The captured shared pointer keeps the asset database alive for as long as the script holds
  // this effect.
  return [file, assets](Engine& e) { loadSceneFile(e, file, assets); };
}

}  // namespace

// The reverse of readCursor, from the same table, so a name given here reads back as the same
// state. A value the table lacks gives "free".
const char* cursorStateName(CursorLock lock) {
  for (const auto& [name, l] : kCursors)
    if (l == lock) return name;
  return kCursors[0].first;
}

// Puts the input into the state the recording began with. A script without an "input" object
// leaves the target untouched; one with it sets all six values, those not written being the
// defaults of InputState.
void ScriptHeader::applyInput(Input& target) const {
  if (!input) return;
  target.setScreenSize(input->screenWidth, input->screenHeight);
  target.setKeyboardPresent(input->keyboard);
  target.setMousePresent(input->mouse);
  target.setTouchSupported(input->touch);
  target.setCursorLock(input->cursor);
  target.setCursorVisible(input->cursorVisible);
}

// Needs no scene, so a caller can take the seed, the steps and the ad settings from a script
// before loading one. Events and unknown keys pass unnoticed here; read() checks those.
ScriptHeader InputScript::readHeader(const Json& document, const std::string& file) {
  ScriptHeader header;
  ReadContext ctx(file, nullptr, nullptr, nullptr);
  if (!document.is_object())
    ctx.fail("an input script is an object {\"events\": [...]}, got " +
             detail::describeJson(document));
  // The version first: a script of another format is refused as that, whatever else it holds.
  if (const auto v = document.find("version"); v != document.end()) {
    const auto at = ctx.at("version");
    // A script that gives no version at all passes this check and is read as the current format.
    const int64_t version = detail::readInteger(*v, ctx, 0, kLastScriptFrame);
    if (version != ScriptHeader::kVersion)
      ctx.fail(fmt::format(
          "this is a script of format version {}, and this build reads version {} only (record "
          "the play again with this build, or run it with the build that recorded it)",
          version, ScriptHeader::kVersion));
  }
  if (const auto v = document.find("seed"); v != document.end()) {
    const auto at = ctx.at("seed");
    // Up to 2^53 every whole number is exact in a double, so a seed survives JSON tools that hold
    // numbers as doubles.
    header.seed = static_cast<uint64_t>(detail::readInteger(*v, ctx, 0, uint64_t{1} << 53));
  }
  if (const auto v = document.find("steps"); v != document.end()) {
    const auto at = ctx.at("steps");
    if (!v->is_array())
      ctx.fail("expects a list of frame steps (s), got " + detail::describeJson(*v));
    if (v->size() > static_cast<size_t>(kLastScriptFrame))
      ctx.fail(fmt::format("more than {} frames", kLastScriptFrame));
    header.steps.reserve(v->size());
    for (size_t i = 0; i < v->size(); ++i) {
      const auto step = ctx.at(i);
      const double x = detail::readNumber((*v)[i], ctx);
      // A step of exactly 0 is accepted; NaN fails both comparisons and is refused.
      if (!(x >= 0 && x <= kLongestStep))
        ctx.fail(fmt::format("a frame step is 0 to {} s", kLongestStep));
      header.steps.push_back(x);
    }
  }
  if (const auto v = document.find("input"); v != document.end()) {
    const auto at = ctx.at("input");
    header.input = readInputState(*v, ctx);
  }
  if (const auto v = document.find("ads"); v != document.end()) {
    const auto at = ctx.at("ads");
    if (!v->is_object())
      ctx.fail(
          "expects the ad network's settings {\"loadLatency\", \"latencyJitter\", "
          "\"failRate\"}, got " +
          detail::describeJson(*v));
    for (auto it = v->begin(); it != v->end(); ++it) {
      const auto key = ctx.at(it.key());
      // Picks the field to fill by key; the same pointer then chooses the limit and the message
      // below. For example, failRate 1.5 is refused as above 1, while loadLatency 1.5 is taken as
      // seconds. A field whose key is absent stays empty, which differs from a given 0.
      std::optional<double>* out = it.key() == "loadLatency"     ? &header.adLatency
                                   : it.key() == "latencyJitter" ? &header.adLatencyJitter
                                   : it.key() == "failRate"      ? &header.adFailRate
                                                                 : nullptr;
      if (!out)
        ctx.fail("unknown key '" + it.key() + "' (expected loadLatency, latencyJitter, failRate)");
      const double x = detail::readNumber(*it, ctx);
      if (!(x >= 0) || (out == &header.adFailRate ? x > 1 : x > 1e6))
        ctx.fail(out == &header.adFailRate ? "a share of failing loads is 0 to 1"
                                           : "a latency is 0 to 1000000 s");
      *out = x;
    }
  }
  if (const auto v = document.find("play"); v != document.end()) {
    const auto at = ctx.at("play");
    if (!v->is_object()) ctx.fail("expects an object, got " + detail::describeJson(*v));
    // Kept as it stands, checked for being an object and no further: what it holds is for the
    // program that recorded the play to read.
    header.play = *v;
  }
  return header;
}

// Reads the whole script or refuses it: paths, values and arguments are checked against `scene`
// here, so that scene must be loaded first. An event's own value and its extra keys are read with
// their places entered in the context, which is how a message can point into the file.
std::unique_ptr<InputScript> InputScript::read(const Json& document, const std::string& file,
                                               Scene& scene,
                                               std::shared_ptr<AssetDatabase> assets) {
  std::unique_ptr<InputScript> script(new InputScript());
  script->file_ = file;
  script->scene_ = &scene;
  script->assets_ = assets;
  ReadContext ctx(file, &scene, assets.get(), nullptr);
  // Called for its refusals alone, the header it returns being dropped. It also establishes that
  // the document is an object, which the loop over its keys relies on.
  readHeader(document, file);
  for (auto it = document.begin(); it != document.end(); ++it)
    if (it.key() != "events" && std::find(std::begin(kHeaderKeys), std::end(kHeaderKeys),
                                          it.key()) == std::end(kHeaderKeys)) {
      const auto step = ctx.at(it.key());
      ctx.fail("unknown key '" + it.key() +
               "' (expected events, version, seed, steps, input, ads, play)");
    }
  const auto events = document.find("events");
  // A script may consist of a header only. There is nothing to schedule then, and the action lists
  // stay empty.
  if (events == document.end()) return script;
  const auto step = ctx.at("events");
  if (!events->is_array())
    ctx.fail("expects a list of events, got " + detail::describeJson(*events));

  for (size_t i = 0; i < events->size(); ++i) {
    const auto at = ctx.at(i);
    const Json& e = (*events)[i];
    if (!e.is_object())
      ctx.fail("an event is an object {\"time\" or \"frame\", and one action}, got " +
               detail::describeJson(e));
    const bool hasTime = e.contains("time");
    const bool hasFrame = e.contains("frame");
    // Equal flags mean both keys or neither, and both cases are refused.
    if (hasTime == hasFrame) ctx.fail("an event has either \"time\" (s) or \"frame\", not both");
    double when = 0;
    if (hasTime) {
      const auto t = ctx.at("time");
      when = detail::readNumber(e["time"], ctx);
      if (when < 0) ctx.fail("a time is at least 0");
    } else {
      const auto f = ctx.at("frame");
      when = static_cast<double>(detail::readInteger(e["frame"], ctx, 0, kLastScriptFrame));
    }
    const Kind* kind = nullptr;
    // The search goes on past the first match in order to catch an event with two actions, which
    // would otherwise lose one of them silently.
    for (const Kind& k : kKinds)
      if (e.contains(k.key)) {
        if (kind)
          ctx.fail(std::string("an event has one action, got both \"") + kind->key + "\" and \"" +
                   k.key + "\"");
        kind = &k;
      }
    if (!kind)
      ctx.fail(
          "an event needs an action: keyDown, keyUp, mouseDown, mouseUp, mouseMove, mouseTo, "
          "touchBegin, touchMove, touchEnd, touchCancel, touchHold, axis, set, call, timeScale, "
          "cursor, addDevice, removeDevice, screen, destroy or loadScene");
    // What is allowed depends on the action found: "visible" passes beside "cursor" but is refused
    // beside "timeScale".
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& key = it.key();
      if (key == "time" || key == "frame" || key == kind->key) continue;
      if (std::find(kind->extra.begin(), kind->extra.end(), key) != kind->extra.end()) continue;
      const auto k = ctx.at(key);
      ctx.fail("unknown key '" + key + "' for a " + kind->key + " event");
    }
    const std::string action = kind->key;
    const Json& value = e[kind->key];
    // The action's own value is read at its key; the keys beside it at theirs.
    auto own = [&](auto&& readValue) {
      const auto at = ctx.at(action);
      return readValue(value);
    };
    auto beside = [&](const char* key, auto&& readValue) {
      const Json& v = required(e, key, ctx);
      const auto at = ctx.at(key);
      return readValue(v);
    };
    // The offset is in the event's own unit, seconds or frames. The cast to int cannot overflow,
    // as frames and the ends of holds are kept within kLastScriptFrame.
    auto add = [&](const InputEvent& event, double offset = 0) {
      if (hasTime)
        script->input_.addAtTime(when + offset, event);
      else
        script->input_.addAtFrame(static_cast<int>(when + offset), event);
    };
    auto key = [&](const Json& v) { return readKey(v, ctx); };
    auto button = [&](const Json& v) { return readButton(v, ctx); };
    auto vec2 = [&](const Json& v) { return readVec2(v, ctx); };
    auto finger = [&](const Json& v) { return readFinger(v, ctx); };
    if (action == "keyDown") {
      add(InputEvent::keyDown(own(key)));
    } else if (action == "keyUp") {
      add(InputEvent::keyUp(own(key)));
    } else if (action == "mouseDown") {
      add(InputEvent::mouseButtonDown(own(button)));
    } else if (action == "mouseUp") {
      add(InputEvent::mouseButtonUp(own(button)));
    } else if (action == "mouseMove") {
      add(InputEvent::mouseMoved(own(vec2)));
    } else if (action == "mouseTo") {
      add(InputEvent::mouseMovedTo(own(vec2)));
    } else if (action == "touchEnd") {
      add(InputEvent::touchEnded(own(finger)));
    } else if (action == "touchCancel") {
      add(InputEvent::touchCancelled(own(finger)));
    } else if (action == "touchMove") {
      const int id = own(finger);
      add(InputEvent::touchMoved(id, beside("position", vec2)));
    } else if (action == "touchBegin" || action == "touchHold") {
      const int id = own(finger);
      add(InputEvent::touchBegan(id, beside("position", vec2)));
      if (action == "touchHold") {
        // Down and still for `duration` (seconds, or frames for a frame event), then lifted.
        const double length = beside("duration", [&](const Json& d) {
          const double x =
              hasTime ? detail::readNumber(d, ctx)
                      : static_cast<double>(detail::readInteger(d, ctx, 0, kLastScriptFrame));
          if (x < 0) ctx.fail("a duration is at least 0");
          // The lift is scheduled at the event's frame or time plus the duration.
          if (!hasTime && when + x > kLastScriptFrame)
            ctx.fail(
                fmt::format("the hold would end at frame {}, after the last frame a script "
                            "may name ({})",
                            when + x, kLastScriptFrame));
          // Two finite numbers can still add up to infinity, and a lift at that time would not
          // come.
          if (hasTime && !std::isfinite(when + x)) ctx.fail("the hold would end at no finite time");
          return x;
        });
        // One touchHold becomes two events: at frame 10 with duration 5, the finger goes down at
        // frame 10 and lifts at frame 15.
        add(InputEvent::touchEnded(id), length);
      }
    } else if (action == "axis") {
      const std::string axis = own([&](const Json& v) {
        std::string name = detail::readString(v, ctx);
        if (std::find(Input::kAxisNames.begin(), Input::kAxisNames.end(), name) ==
            Input::kAxisNames.end())
          ctx.fail("'" + name + "' is not an input axis (Horizontal, Vertical)");
        return name;
      });
      // An empty amount stands for null and releases the axis, which is not the same as holding it
      // at 0.
      const std::optional<float> amount = beside("value", [&](const Json& v) {
        if (v.is_null()) return std::optional<float>();
        const double x = detail::readNumber(v, ctx);
        if (x < -1 || x > 1) ctx.fail("an axis value is in -1..1, or null to release the axis");
        return std::optional<float>(static_cast<float>(x));
      });
      add(amount ? InputEvent::setAxisOverride(axis, *amount)
                 : InputEvent::clearAxisOverride(axis));
    } else if (action != "set" && action != "call") {
      Action act;
      act.byFrame = !hasTime;
      act.when = when;
      std::optional<bool> visible;
      // Only a cursor event can get here with "visible", the key check above having refused it for
      // the other actions. It is read before the effect because the effect captures it.
      if (e.contains("visible"))
        visible = beside("visible", [&](const Json& v) { return detail::readBool(v, ctx); });
      act.effect =
          own([&](const Json& v) { return readEffect(action, v, visible, ctx, scene, assets); });
      script->actions_.push_back(std::move(act));
    } else {
      Action act;
      act.byFrame = !hasTime;
      act.when = when;
      own([&](const Json& v) {
        const std::string path = detail::readString(v, ctx);
        try {
          if (action == "set")
            act.path = std::make_unique<ValuePath>(ValuePath::parse(path, scene));
          else
            act.operation = std::make_unique<OperationPath>(OperationPath::parse(path, scene));
        } catch (const LoadError&) {
          // LoadError is itself an Error, so it has to be caught first. It carries its own place
          // and goes on unchanged, while any other Error is given this event's place below.
          throw;
        } catch (const Error& error) {
          ctx.fail(std::string("'") + path + "': " + error.what());
        }
        return 0;
      });
      if (action == "set") {
        // Fetched before "value" is entered as a place, so a missing value is reported at the
        // event.
        act.value = required(e, "value", ctx);
        const auto at = ctx.at("value");
        act.place = ctx.place();
        // Tries the value against the path's type now, so that a wrong one refuses the script
        // instead of failing in mid-run. The write itself waits for run().
        act.path->check(act.value, ctx);
      } else {
        const auto args = e.find("args");
        const auto at = ctx.at("args");
        act.place = ctx.place();
        // Missing "args" means a call with no arguments. They are bound and checked now; the
        // object called on is asked for when the action runs.
        act.call = act.operation->operation().bind(args == e.end() ? Json::array() : *args, ctx);
      }
      script->actions_.push_back(std::move(act));
    }
  }
  script->schedule();
  return script;
}

// Splits the actions into two lists of indices, by frame and by time, each sorted by when it is
// due. Frame actions written for frames 30, 10 and 10 give the order 1, 2, 0. It must come after
// the last action is added, since later ones would be in neither list.
void InputScript::schedule() {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    (actions_[i].byFrame ? byFrame_ : byTime_).push_back(i);
  // std::sort does not keep equal elements in order, so the index settles ties and actions due at
  // the same moment stay as written.
  const auto byWhen = [&](std::size_t a, std::size_t b) {
    return actions_[a].when < actions_[b].when || (actions_[a].when == actions_[b].when && a < b);
  };
  std::sort(byFrame_.begin(), byFrame_.end(), byWhen);
  std::sort(byTime_.begin(), byTime_.end(), byWhen);
  // An action falls due once, so the list cannot outgrow this and pump() allocates nothing for it
  // during play.
  due_.reserve(actions_.size());
}

std::unique_ptr<InputScript> InputScript::readFile(const std::filesystem::path& file, Scene& scene,
                                                   std::shared_ptr<AssetDatabase> assets) {
  // The same reader as scenes: the same messages for missing files and malformed JSON.
  return read(readSceneFile(file), file.string(), scene, std::move(assets));
}

// Words a refusal for the user, with the line in the file when the error has a place in it. The
// line is found by reading the file again, so each failure on the way falls back to the plain
// message rather than hiding the original problem.
std::string InputScript::describeRefusal(const Error& error) {
  const std::string named = std::string("the input script ") + error.what();
  const auto* load = dynamic_cast<const LoadError*>(&error);
  // Only a place that starts with a slash is a JSON pointer that can be turned into a line.
  if (!load || load->place().empty() || load->place()[0] != '/') return named;
  int line = 0;
  try {
    line = lineOfJsonPointer(readRegularFile(load->file(), kMaxSceneFileBytes), load->place());
  } catch (const Error&) {
    return named;  // the file went away since it was read
  }
  if (line == 0) return named;
  return "the input script " + load->file() + ": " + load->place() + " (line " +
         std::to_string(line) + "): " + load->problem();
}

// Carries out one action in whichever of its three forms was filled in at reading: an effect, a
// bound call, or else a value written to a path. The early returns matter, because `path` is set
// for the "set" action alone.
void InputScript::run(Action& action) {
  if (action.effect) {
    action.effect(currentEngine());
    return;
  }
  if (action.call) {
    action.call(action.operation->target());
    return;
  }
  ReadContext ctx(file_, scene_, assets_.get(), nullptr);
  // Re-enters the place saved at reading, so that a write refused during play still points at the
  // script. "/events/2/value" is entered as "events/2/value", without its leading slash.
  const ReadContext::Step at(ctx, action.place.empty() ? "" : action.place.substr(1), "");
  action.path->write(action.value, ctx);
}

// To be called once a frame. The two positions only move forward, so an action runs once, even if
// the clock it is measured by were to go back.
void InputScript::pump(Input& input, const Time& time) {
  // Each action is due by its own clock (frame or game time); those due in one frame run in the
  // order written.
  due_.clear();
  const auto frame = static_cast<double>(time.frameCount());
  // Compares with <= instead of equality, so an action whose frame was passed between two calls
  // still runs, late, rather than being lost.
  for (; nextFrame_ < byFrame_.size() && actions_[byFrame_[nextFrame_]].when <= frame; ++nextFrame_)
    due_.push_back(byFrame_[nextFrame_]);
  // Game time rarely lands exactly on the time written: at steps of 1/60 s an action for 0.04 s
  // runs in the frame that reaches 0.05 s.
  for (; nextTime_ < byTime_.size() && actions_[byTime_[nextTime_]].when <= time.time();
       ++nextTime_)
    due_.push_back(byTime_[nextTime_]);
  // Indices follow the order of the script, so sorting them merges the two lists. If action 0 is
  // due by time and action 1 by frame, they were collected as 1, 0 and run as 0, 1.
  std::sort(due_.begin(), due_.end());
  // Each action has a guard of its own, and the positions have already moved past all of them, so
  // one that raises an error is not tried again in the next frame.
  for (const std::size_t i : due_)
    callGuarded([&] { run(actions_[i]); });
  // Comes after the actions, so a frame's key, mouse, touch and axis events follow its actions
  // even when the script lists them first.
  input_.pump(input, time);
}

}  // namespace engine
