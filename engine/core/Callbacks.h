#pragma once
// An ordered list of callbacks wired in the scene (button clicks, animation-event relays).
// Invoking it calls each entry in order, each inside the error guard, so one failing callback
// does not keep the others from running. An entry bound to an object is skipped once that
// object has been destroyed.
//
// Lists may call lists (a relay entry that sends another event), up to kMaxCallbackNesting deep.
// A deeper call is a loop in the data (an event that sends itself, two that send each other): it
// logs one error naming the chain of calls, and the lists inside the outermost one stop, so the
// frame goes on.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

inline constexpr int kMaxCallbackNesting = 32;

class CallbackList {
 public:
  using Callback = std::function<void()>;

  void add(Callback callback, std::string description = {});
  void add(const Object& target, Callback callback, std::string description = {});
  void invoke() const;
  void clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // What each entry calls, for messages and tools ("Player:Health.ApplyDamage").
  const std::string& description(std::size_t index) const { return entries_.at(index).description; }

 private:
  struct Entry {
    Handle target;
    bool bound = false;
    Callback callback;
    std::string description;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
