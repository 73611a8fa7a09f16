#include "engine/core/Callbacks.h"

#include <array>

#include "engine/core/Errors.h"

namespace engine {

void CallbackList::add(Callback callback, std::string description) {
  entries_.push_back({Handle{}, false, std::move(callback), std::move(description)});
}

void CallbackList::add(const Object& target, Callback callback, std::string description) {
  entries_.push_back({target.handle(), true, std::move(callback), std::move(description)});
}

namespace {

// The lists running on this thread, one inside another: what each one's running entry calls.
struct Nesting {
  int depth = 0;
  std::array<const std::string*, kMaxCallbackNesting> calls{};
  bool stopping = false;  // a loop was found: the inner lists return at once
};

thread_local Nesting tNesting;

std::string describe(const std::string* call) {
  return call && !call->empty() ? *call : "(a callback)";
}

// The innermost call back to the one before it that calls the same: the loop.
std::string loopMessage(const Nesting& n) {
  const std::string last = describe(n.calls[kMaxCallbackNesting - 1]);
  int first = kMaxCallbackNesting - 2;
  while (first > 0 && describe(n.calls[static_cast<size_t>(first)]) != last)
    --first;
  std::string chain;
  for (int i = first; i < kMaxCallbackNesting; ++i)
    chain += (i > first ? " -> " : "") + describe(n.calls[static_cast<size_t>(i)]);
  return "callback lists nest more than " + std::to_string(kMaxCallbackNesting) +
         " deep: they call each other in a loop, " + chain + "; stopped";
}

}  // namespace

void CallbackList::invoke() const {
  Nesting& n = tNesting;
  if (n.stopping) return;
  if (n.depth == kMaxCallbackNesting) {
    n.stopping = true;
    // Ends the call that made this one; its list logs it.
    throw ArgumentError(loopMessage(n));
  }
  const int level = n.depth++;
  for (const Entry& e : entries_) {
    if (e.bound && !handles::alive(e.target)) continue;
    if (!e.callback) continue;
    n.calls[static_cast<size_t>(level)] = &e.description;
    callGuarded(e.callback);
    if (n.stopping) {
      if (level > 0) break;
      n.stopping = false;  // the loop is over; the outermost list's other entries run
    }
  }
  n.depth = level;
}

}  // namespace engine
