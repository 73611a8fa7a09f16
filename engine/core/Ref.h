#pragma once
// A reference to an object, a transform or a component that reads as empty once its object
// is destroyed. Using an empty reference raises NullReferenceError; it never dangles.

#include <cstddef>
#include <type_traits>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

inline Handle liveHandle(const Object& object) {
  return object.handle();
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : target_(target), handle_(target ? liveHandle(*target) : Handle{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  // The target, or nullptr when never set or destroyed.
  T* get() const { return handles::alive(handle_) ? target_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T& operator*() const { return checked(); }
  T* operator->() const { return &checked(); }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T& checked() const {
    if (T* t = get()) return *t;
    if (!target_)
      throw NullReferenceError("A reference to a " + typeName<T>() + " was used before it was set");
    throw NullReferenceError("A reference to a " + typeName<T>() +
                             " was used after its object was destroyed");
  }

  T* target_ = nullptr;
  Handle handle_;
};

}  // namespace engine
