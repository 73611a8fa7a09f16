#include "engine/scene/InputScript.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Errors.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/reflection/LoadError.h"
#include "engine/scene/SceneLoader.h"

namespace engine {
namespace {

// Frames of a script, and the frames its events end at, stay within an int.
constexpr int64_t kLastScriptFrame = int64_t{1} << 30;

// The action keys of an event, and the further keys each takes.
struct Kind {
  const char* key;
  std::initializer_list<std::string_view> extra;
};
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
};

const Json& required(const Json& event, const char* key, ReadContext& ctx) {
  const auto it = event.find(key);
  if (it == event.end()) ctx.fail(std::string("needs \"") + key + "\"");
  return *it;
}

Vec2 readVec2(const Json& json, ReadContext& ctx) {
  Vec2 v{};
  codecFor<Vec2>().read(&v, json, ctx, FieldOptions{});
  return v;
}

int readFinger(const Json& json, ReadContext& ctx) {
  return static_cast<int>(detail::readInteger(json, ctx, 0, 1000000));
}

int readButton(const Json& json, ReadContext& ctx) {
  return static_cast<int>(detail::readInteger(json, ctx, 0, Input::kMouseButtonCount - 1));
}

Key readKey(const Json& json, ReadContext& ctx) {
  const std::string name = detail::readString(json, ctx);
  const auto key = keyFromName(name);
  if (!key || *key == Key::None)
    ctx.fail("'" + name + "' is not a key name (\"W\", \"LeftShift\", \"Alpha1\", \"Space\", ...)");
  return *key;
}

}  // namespace

std::unique_ptr<InputScript> InputScript::read(const Json& document, const std::string& file,
                                               Scene& scene,
                                               std::shared_ptr<AssetDatabase> assets) {
  std::unique_ptr<InputScript> script(new InputScript());
  script->file_ = file;
  script->scene_ = &scene;
  script->assets_ = assets;
  ReadContext ctx(file, &scene, assets.get(), nullptr);
  if (!document.is_object())
    ctx.fail("an input script is an object {\"events\": [...]}, got " +
             detail::describeJson(document));
  for (auto it = document.begin(); it != document.end(); ++it)
    if (it.key() != "events") {
      const auto step = ctx.at(it.key());
      ctx.fail("unknown key '" + it.key() + "' (expected events)");
    }
  const auto events = document.find("events");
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
          "touchBegin, touchMove, touchEnd, touchCancel, touchHold, axis, set or call");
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
          if (hasTime && !std::isfinite(when + x)) ctx.fail("the hold would end at no finite time");
          return x;
        });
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
      const std::optional<float> amount = beside("value", [&](const Json& v) {
        if (v.is_null()) return std::optional<float>();
        const double x = detail::readNumber(v, ctx);
        if (x < -1 || x > 1) ctx.fail("an axis value is in -1..1, or null to release the axis");
        return std::optional<float>(static_cast<float>(x));
      });
      add(amount ? InputEvent::setAxisOverride(axis, *amount)
                 : InputEvent::clearAxisOverride(axis));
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
          throw;
        } catch (const Error& error) {
          ctx.fail(std::string("'") + path + "': " + error.what());
        }
        return 0;
      });
      if (action == "set") {
        act.value = required(e, "value", ctx);
        const auto at = ctx.at("value");
        act.place = ctx.place();
        act.path->check(act.value, ctx);
      } else {
        const auto args = e.find("args");
        const auto at = ctx.at("args");
        act.place = ctx.place();
        act.call = act.operation->operation().bind(args == e.end() ? Json::array() : *args, ctx);
      }
      script->actions_.push_back(std::move(act));
    }
  }
  script->schedule();
  return script;
}

void InputScript::schedule() {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    (actions_[i].byFrame ? byFrame_ : byTime_).push_back(i);
  const auto byWhen = [&](std::size_t a, std::size_t b) {
    return actions_[a].when < actions_[b].when || (actions_[a].when == actions_[b].when && a < b);
  };
  std::sort(byFrame_.begin(), byFrame_.end(), byWhen);
  std::sort(byTime_.begin(), byTime_.end(), byWhen);
  due_.reserve(actions_.size());
}

std::unique_ptr<InputScript> InputScript::readFile(const std::filesystem::path& file, Scene& scene,
                                                   std::shared_ptr<AssetDatabase> assets) {
  // The same reader as scenes: the same messages for missing files and malformed JSON.
  return read(readSceneFile(file), file.string(), scene, std::move(assets));
}

void InputScript::run(Action& action) {
  if (action.call) {
    action.call(action.operation->target());
    return;
  }
  ReadContext ctx(file_, scene_, assets_.get(), nullptr);
  const ReadContext::Step at(ctx, action.place.empty() ? "" : action.place.substr(1), "");
  action.path->write(action.value, ctx);
}

void InputScript::pump(Input& input, const Time& time) {
  // Each action is due by its own clock (frame or game time); those due in one frame run in the
  // order written.
  due_.clear();
  const auto frame = static_cast<double>(time.frameCount());
  for (; nextFrame_ < byFrame_.size() && actions_[byFrame_[nextFrame_]].when <= frame; ++nextFrame_)
    due_.push_back(byFrame_[nextFrame_]);
  for (; nextTime_ < byTime_.size() && actions_[byTime_[nextTime_]].when <= time.time();
       ++nextTime_)
    due_.push_back(byTime_[nextTime_]);
  std::sort(due_.begin(), due_.end());
  for (const std::size_t i : due_)
    callGuarded([&] { run(actions_[i]); });
  input_.pump(input, time);
}

}  // namespace engine
