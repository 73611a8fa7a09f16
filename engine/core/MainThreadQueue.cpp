/*
 * Swaps the posted callbacks into a second list under the lock and runs them after releasing it,
 * so a callback can post again without deadlock.
 */
#include "engine/core/MainThreadQueue.h"

#include "engine/core/Errors.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(callback));
}

void MainThreadQueue::drain() {
  {
    std::lock_guard lock(mutex_);
    if (posted_.empty()) return;
    // Hands the emptied list's capacity back to posted_.
    running_.swap(posted_);
  }
  for (auto& callback : running_)
    callGuarded(callback);
  running_.clear();  // keeps its capacity for the next batch
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

}  // namespace engine
