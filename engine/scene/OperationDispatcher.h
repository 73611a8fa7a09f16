#pragma once
// Clip events by name: the animation system's event dispatcher on top of the operations that
// component types register for scene data.
//
// An event {"function": "PlayFootstep"} or {"function": "SendEvent", "string": "Punch"} calls
// the registered operation of that name on every component of the playing object that has one
// (enabled or not, as a callback list calls its entries), in the object's component order, each
// inside its own error guard. The event's argument goes
// through the operation's parameter codec, as an argument written in data would: a string
// argument for a string parameter, a number (float or int) for a number parameter (a whole one
// for an integer). An operation without parameters ignores the argument.
//
// A function that no component of the object has, or whose parameters the event cannot give,
// writes one error line naming the object, the clip and the function, once per function and
// object, and calls nothing. Bound calls are kept per operation and argument, so an event that
// fired once fires again without allocating.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/animation/AnimationSystem.h"
#include "engine/reflection/Registration.h"

namespace engine {

class OperationDispatcher final : public AnimationEventDispatcher {
 public:
  void dispatch(Component& player, const AnimationClip& clip, const ClipEvent& event) override;

 private:
  // One operation with one argument. The argument is kept by value (not by the event's address)
  // because a clip may be unloaded and another made at the same place.
  struct CallKey {
    const OperationInfo* operation;
    ClipEvent::Argument argument;
    std::string text;
    uint32_t number;  // the float's bits: an exact key
    int integer;
  };
  struct CallKeyView {
    const OperationInfo* operation;
    ClipEvent::Argument argument;
    std::string_view text;
    uint32_t number;
    int integer;
  };
  struct KeyLess {
    using is_transparent = void;
    // Texts compare as views, so keys and views order the same way with every standard
    // library (tuples of a string and of a view do not compare everywhere).
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const std::string_view at = a.text, bt = b.text;
      return std::tie(a.operation, a.argument, at, a.number, a.integer) <
             std::tie(b.operation, b.argument, bt, b.number, b.integer);
    }
  };

  // A call bound once, or why the event cannot make it (then `call` is empty).
  struct Bound {
    OperationInfo::Call call;
    std::string problem;
  };

  const Bound& bind(const OperationInfo& operation, const ClipEvent& event);
  // Writes `problem` as an error line, once per function and object.
  void reportOnce(const Component& player, const AnimationClip& clip, const ClipEvent& event,
                  std::string_view problem);

  std::map<CallKey, Bound, KeyLess> calls_;
  // (object slot, object generation, function) already reported.
  // (object slot, generation, function): looked up by view, so a repeated error allocates nothing.
  struct ReportLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const std::string_view at = std::get<2>(a), bt = std::get<2>(b);
      return std::tie(std::get<0>(a), std::get<1>(a), at) <
             std::tie(std::get<0>(b), std::get<1>(b), bt);
    }
  };
  std::set<std::tuple<uint32_t, uint32_t, std::string>, ReportLess> reported_;
};

}  // namespace engine
