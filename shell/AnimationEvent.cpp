/*
 * Compares the name sent by a clip with each wired entry and invokes the callback lists of those
 * that match.
 */
#include "shell/AnimationEvent.h"

#include "engine/reflection/Registration.h"

namespace Umbral::Systems {
namespace {

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<AnimationEvent>("AnimationEvent", [](auto& t) {
      t.doc("Relays named events fired by animation clips to the callbacks wired for them.");
      t.list("AnimationEvents", &AnimationEvent::AnimationEvents, [](auto& e) {
        e.field("EventCallName", &AnimationEvent::AnimEvents::EventCallName);
        e.field("CallEvent", &AnimationEvent::AnimEvents::CallEvent);
      });
      t.operation("SendEvent", &AnimationEvent::SendEvent);
    });

}  // namespace

// The loop does not stop at a match: with entries A, B, A, sending A invokes the first and third.
// It walks the live list, so a callback must not add or remove entries.
void AnimationEvent::SendEvent(const std::string& CallName) {
  for (const AnimEvents& entry : AnimationEvents)
    if (entry.EventCallName == CallName && entry.CallEvent) entry.CallEvent->invoke();
}

}  // namespace Umbral::Systems
