/*
 * Runs coroutines from numbered slots. start takes over the frame and runs it at once until it
 * suspends; awaiting one of the wait types records in the slot what the routine waits for. The two
 * resume passes then scan the slots and continue those that are due. A routine that ends, or is
 * stopped, goes through finish, which frees the slot and destroys the frame. Generations keep an
 * old id from matching a slot's next routine.
 */
#include "engine/core/Routine.h"

#include "engine/core/Errors.h"
#include "engine/core/FramePool.h"
#include "engine/core/Time.h"

namespace engine {

// Returning from here sends the coroutine to its final suspend point, so a routine that throws
// ends like one that completes and the exception does not leave resume.
void Routine::promise_type::unhandled_exception() noexcept {
  logCurrentException();
}

void* Routine::promise_type::operator new(std::size_t size) {
  return frame_pool::allocate(size);
}

// The sized form is needed because the pool finds the block's free list from its size.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  frame_pool::deallocate(frame, size);
}

Routine& Routine::operator=(Routine&& other) noexcept {
  // Without this check, assigning a routine to itself would destroy the frame it is about to keep.
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.release();
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void NextFrame::await_suspend(Routine::Handle routine) const noexcept {
  routine.promise().scheduler->setWait(routine.promise().slot, RoutineScheduler::Wait::NextFrame,
                                       0);
}

void WaitSeconds::await_suspend(Routine::Handle routine) const noexcept {
  routine.promise().scheduler->setWait(routine.promise().slot, RoutineScheduler::Wait::Seconds,
                                       seconds);
}

void EndOfFrame::await_suspend(Routine::Handle routine) const noexcept {
  routine.promise().scheduler->setWait(routine.promise().slot, RoutineScheduler::Wait::EndOfFrame,
                                       0);
}

RoutineScheduler::~RoutineScheduler() {
  stopEverything();
}

RoutineId RoutineScheduler::start(Routine routine, engine::Handle owner) {
  Routine::Handle handle = routine.release();
  if (!handle) return {};
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.handle = handle;
  slot.owner = owner;
  // Skips 0 on wrapping, because running() reads generation 0 as no routine.
  slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
  slot.wait = Wait::None;
  slot.stopRequested = false;
  // Must be set before the first resume: the wait types reach their slot through the promise.
  handle.promise().scheduler = this;
  handle.promise().slot = index;
  ++live_;
  // Copied out before resuming, as `slot` may dangle once the routine starts others and the array
  // grows.
  const RoutineId id{index, slot.generation};
  resume(index);
  // The routine may have ended or stopped itself already; the caller then gets an empty id.
  return running(id) ? id : RoutineId{};
}

// A routine asked to stop counts as not running, even while its frame is still executing.
bool RoutineScheduler::running(RoutineId id) const {
  return id.generation != 0 && id.slot < slots_.size() && slots_[id.slot].handle &&
         slots_[id.slot].generation == id.generation && !slots_[id.slot].stopRequested;
}

void RoutineScheduler::stop(RoutineId id) {
  if (!running(id)) return;
  Slot& slot = slots_[id.slot];
  // A routine that stops itself is still on the stack: it is freed once it suspends.
  if (slot.running)
    slot.stopRequested = true;
  else
    finish(id.slot);
}

void RoutineScheduler::stopAll(engine::Handle owner) {
  // Walked by index, since stopping destroys locals whose destructors may start routines and move
  // the array.
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].handle && slots_[i].owner == owner) stop({i, slots_[i].generation});
}

void RoutineScheduler::stopEverything() {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].handle) stop({i, slots_[i].generation});
}

void RoutineScheduler::setWait(uint32_t index, Wait wait, float seconds) {
  Slot& slot = slots_[index];
  slot.wait = wait;
  // Keeps a wait from ending in the frame it began: a wait of 0 seconds made in frame 10 ends in
  // frame 11 at the earliest.
  slot.waitFrame = time_->frameCount();
  slot.sequence = nextSequence_++;
  slot.wakeTime = time_->time() + static_cast<double>(seconds);
}

void RoutineScheduler::resume(uint32_t index) {
  slots_[index].running = true;
  slots_[index].wait = Wait::None;
  Routine::Handle handle = slots_[index].handle;
  handle.resume();
  // The routine may have started others meanwhile, so the slot array may have moved.
  Slot& slot = slots_[index];
  slot.running = false;
  // Covers both a routine that ran to its end and one that was stopped while it ran.
  if (handle.done() || slot.stopRequested) finish(index);
}

void RoutineScheduler::finish(uint32_t index) {
  Slot& slot = slots_[index];
  Routine::Handle handle = slot.handle;
  slot.handle = {};
  slot.wait = Wait::None;
  slot.stopRequested = false;
  free_.push_back(index);
  --live_;
  // Destroying the frame runs the destructors of the routine's locals, which may stop or
  // start routines: the slot is already free by then.
  handle.destroy();
}

void RoutineScheduler::resumeTimedWaits() {
  const int64_t frame = time_->frameCount();
  const double now = time_->time();
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (!s.handle || s.running || s.stopRequested || s.waitFrame >= frame) continue;
    // `s` must not be used after resume, which may move the array.
    if (s.wait == Wait::NextFrame || (s.wait == Wait::Seconds && now >= s.wakeTime)) resume(i);
  }
}

void RoutineScheduler::resumeEndOfFrame() {
  // A wait begun during this very step belongs to the next frame's end.
  const uint64_t passStart = nextSequence_;
  // If passStart is 40, a routine started during the pass gets 40 or more, so it is skipped even
  // when the loop reaches its slot later.
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.handle && !s.running && !s.stopRequested && s.wait == Wait::EndOfFrame &&
        s.sequence < passStart)
      resume(i);
  }
}

}  // namespace engine
