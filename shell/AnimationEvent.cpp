#include "shell/AnimationEvent.h"

namespace Umbral::Systems {

void AnimationEvent::SendEvent(const std::string& CallName) {
  for (const AnimEvents& entry : AnimationEvents)
    if (entry.EventCallName == CallName && entry.CallEvent) entry.CallEvent->invoke();
}

}  // namespace Umbral::Systems
