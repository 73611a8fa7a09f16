#include "engine/sdk/AdNetwork.h"

#include <algorithm>

namespace engine::ads {

namespace {
// A browser build without threads runs the network's work on the main thread, as the clock
// is handed over each frame: the same tasks in the same order at the same network times.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kOwnThread = false;
#else
constexpr bool kOwnThread = true;
#endif
}  // namespace

AdNetwork::AdNetwork(uint64_t seed, int jitter) : random_(seed), jitter_(std::max(jitter, 0)) {
  if constexpr (kOwnThread) thread_ = std::thread([this] { loop(); });
}

AdNetwork::~AdNetwork() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool AdNetwork::later(const Task& a, const Task& b) {
  return a.due != b.due ? a.due > b.due : a.order > b.order;
}

void AdNetwork::post(double delay, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    const bool fromTask =
        running_ && (!kOwnThread || std::this_thread::get_id() == thread_.get_id());
    const double now = fromTask ? runningDue_ : clock_;
    tasks_.push_back({now + std::max(delay, 0.0), posted_++, std::move(task)});
    std::push_heap(tasks_.begin(), tasks_.end(), later);
  }
  wake_.notify_all();
}

void AdNetwork::advanceClock(double now) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    clock_ = std::max(clock_, now);
    wake = due();
  }
  if constexpr (!kOwnThread) {
    runDue();
    return;
  }
  // Most frames bring nothing due: the thread sleeps on.
  if (wake) wake_.notify_all();
}

double AdNetwork::clock() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

bool AdNetwork::due() const {
  return !tasks_.empty() && tasks_.front().due <= clock_;
}

void AdNetwork::settle() {
  if constexpr (!kOwnThread) {
    runDue();
    return;
  }
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [this] { return stop_ || (!running_ && !due()); });
}

double AdNetwork::draw() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

void AdNetwork::runFirst(std::unique_lock<std::mutex>& lock) {
  std::pop_heap(tasks_.begin(), tasks_.end(), later);
  Task task = std::move(tasks_.back());
  tasks_.pop_back();
  running_ = true;
  runningDue_ = task.due;
  lock.unlock();
  if (jitter_ > 0)
    for (int i = std::uniform_int_distribution<int>(0, jitter_)(random_); i > 0; --i)
      std::this_thread::yield();
  task.run();
  task.run = nullptr;  // what it holds goes on this thread, outside the lock
  lock.lock();
  running_ = false;
  settled_.notify_all();
}

void AdNetwork::runDue() {
  std::unique_lock lock(mutex_);
  while (!stop_ && due())
    runFirst(lock);
}

void AdNetwork::loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || due(); });
    if (stop_) break;
    runFirst(lock);
  }
  // Work not yet due goes with the network; what it holds is released here, on this thread.
  std::vector<Task> dropped;
  dropped.swap(tasks_);
  lock.unlock();
  settled_.notify_all();
}

}  // namespace engine::ads
