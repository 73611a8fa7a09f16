#pragma once
// Relays a named event fired by an animation clip to the callbacks designers wired for it.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"

namespace Umbral::Systems {

class AnimationEvent : public engine::Component {
 public:
  struct AnimEvents {
    std::string EventCallName;                      // selects this entry
    std::optional<engine::CallbackList> CallEvent;  // may be absent
  };

  // The named events this object answers, in the designers' order.
  std::vector<AnimEvents> AnimationEvents;

  // Called by name from animation clips with the event's name. Every entry with exactly this
  // name (case-sensitive) fires, in list order; no match does nothing.
  void SendEvent(const std::string& CallName);
};

}  // namespace Umbral::Systems
