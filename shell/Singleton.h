#pragma once
// A component base that gives its class T one cached, lazily found instance in the loaded
// scene. T derives from Singleton<T>; an object may carry at most one T.

#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/loop/Engine.h"

template <class T>
class Singleton : public engine::Component {
 public:
  static constexpr bool kDisallowMultiple = true;

  // The scene's instance. Searches the scene while the cache is empty (or its object was
  // destroyed); raises MissingReferenceError when there is none.
  static T& Instance() {
    if (T* cached = Reference.get()) return *cached;
    Reference = engine::findObjectOfType<T>();
    if (T* found = Reference.get()) return *found;
    throw engine::MissingReferenceError("The singleton reference to a " + engine::typeName<T>() +
                                        " does not found!");
  }

  // Whether the scene has an instance; searches like Instance, never raises.
  static bool HasReference() {
    if (Reference) return true;
    Reference = engine::findObjectOfType<T>();
    return static_cast<bool>(Reference);
  }

 protected:
  // The cached instance; empty at start and, in effect, once its object is destroyed.
  static inline engine::Ref<T> Reference;
};
