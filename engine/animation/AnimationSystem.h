#pragma once
// The animation step of the frame (step 9): every animator, then every clip player, on active
// objects and enabled, advances by the scaled frame time, writes its pose, and then has the
// clip events it passed called on its object.
//
// Event dispatch goes through AnimationEventDispatcher: the engine does not know the game's
// operations by name, so whoever does (the scene registry) implements it and is handed to
// the system. Without one, events are passed over silently.

#include <memory>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/loop/Engine.h"

namespace engine {

class Component;

// Calls an event's operation by name on the components of the object that played the clip.
class AnimationEventDispatcher {
 public:
  virtual ~AnimationEventDispatcher() = default;
  // `player` is the animator or clip player whose clip passed the event; its object is the
  // target. Called inside the error guard, after `player` has written this frame's pose.
  virtual void dispatch(Component& player, const AnimationClip& clip, const ClipEvent& event) = 0;
};

// Events one component passed in one frame, held until its pose is written so that an event
// operation that plays a state or changes a parameter acts on a finished evaluation.
class AnimationEventQueue {
 public:
  static constexpr size_t kCapacity = 64;

  AnimationEventQueue() { entries_.reserve(kCapacity); }
  // False, and the event is dropped, when the queue is full.
  bool push(const AnimationClipPtr& clip, const ClipEvent& event);
  void clear() {
    entries_.clear();
    overflowed_ = false;
  }
  bool overflowed() const { return overflowed_; }

  struct Entry {
    AnimationClipPtr clip;  // keeps the event alive while it is dispatched
    const ClipEvent* event;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  bool overflowed_ = false;
};

class AnimationSystem final : public FrameSystem {
 public:
  // Registers itself for the animation step of `engine`. One may exist at a time.
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // The system of the running engine, or null.
  static AnimationSystem* current();

  // Where clip events go; null passes them over. The dispatcher must outlive the system or be
  // unset first.
  void setEventDispatcher(AnimationEventDispatcher* dispatcher) { dispatcher_ = dispatcher; }
  AnimationEventDispatcher* eventDispatcher() const { return dispatcher_; }

  void runFrameStep() override;

 private:
  void dispatchEvents(Component& player);

  Engine& engine_;
  AnimationEventDispatcher* dispatcher_ = nullptr;
  AnimationEventQueue queue_;
};

}  // namespace engine
