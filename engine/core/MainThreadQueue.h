#pragma once
// Callbacks that other threads hand to the main thread. Posting is safe from any thread; the
// engine runs what was posted, in order, at frame step 3, each inside the error guard.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  void post(std::function<void()> callback);
  // Runs what was posted before this call; callbacks posted meanwhile wait for the next one.
  void drain();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> running_;  // main thread only
};

}  // namespace engine
