#include "engine/core/Callbacks.h"

#include "engine/core/Errors.h"

namespace engine {

void CallbackList::add(Callback callback, std::string description) {
  entries_.push_back({Handle{}, false, std::move(callback), std::move(description)});
}

void CallbackList::add(const Object& target, Callback callback, std::string description) {
  entries_.push_back({target.handle(), true, std::move(callback), std::move(description)});
}

void CallbackList::invoke() const {
  for (const Entry& e : entries_) {
    if (e.bound && !handles::alive(e.target)) continue;
    if (e.callback) callGuarded(e.callback);
  }
}

}  // namespace engine
