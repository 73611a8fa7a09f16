/*
 * Advances the scene's enabled animators and clip players once per frame and delivers the clip
 * events they passed. runFrameStep lets one component evaluate into the shared queue_, then
 * dispatchEvents sends out and empties that queue before the next component starts. One queue can
 * therefore serve all components without mixing up their events, and its capacity counts per
 * component and frame.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
AnimationSystem* gCurrent = nullptr;
}

bool AnimationEventQueue::push(const AnimationClipPtr& clip, const ClipEvent& event) {
  // The first 64 events are kept and delivered; a 65th only sets overflowed_, which dispatchEvents
  // turns into one log line.
  if (entries_.size() >= kCapacity) {
    overflowed_ = true;
    return false;
  }
  entries_.push_back({clip, &event});
  return true;
}

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
  // Throwing before gCurrent is written leaves the existing system current, because the destructor
  // does not run for an object whose constructor threw.
  if (gCurrent) throw ArgumentError("Only one animation system may exist at a time");
  gCurrent = this;
  engine_.addSystem(FrameStep::Animation, *this);
}

AnimationSystem::~AnimationSystem() {
  engine_.removeSystem(*this);
  gCurrent = nullptr;
}

AnimationSystem* AnimationSystem::current() {
  return gCurrent;
}

void AnimationSystem::dispatchEvents(Component& player) {
  if (queue_.overflowed())
    log().error(
        "ArgumentError: '{}' passed more than {} animation events in one frame; the "
        "rest were dropped",
        player.gameObject().path(), AnimationEventQueue::kCapacity);
  if (dispatcher_)
    for (const AnimationEventQueue::Entry& e : queue_.entries())
      callGuarded([&] { dispatcher_->dispatch(player, *e.clip, *e.event); });
  // Needed without a dispatcher too, or entries and the overflow flag would carry over to the next
  // component.
  queue_.clear();
}

void AnimationSystem::runFrameStep() {
  const Scene* scene = engine_.scene();
  if (!scene) return;
  const float dt = engine_.time().deltaTime();
  // By index: an event operation may add an animator or a clip player, which grows the sets.
  const ComponentSet<Animator>& animators = scene->componentSet<Animator>();
  for (size_t i = 0; i < animators.size(); ++i) {
    Animator* a = animators[i];
    if (!a->created() || !a->isActiveAndEnabled()) continue;
    callGuarded([&] { a->evaluate(dt, queue_); });
    dispatchEvents(*a);
  }
  const ComponentSet<ClipPlayer>& players = scene->componentSet<ClipPlayer>();
  for (size_t i = 0; i < players.size(); ++i) {
    ClipPlayer* p = players[i];
    if (!p->created() || !p->isActiveAndEnabled()) continue;
    callGuarded([&] { p->evaluate(dt, queue_); });
    dispatchEvents(*p);
  }
}

}  // namespace engine
