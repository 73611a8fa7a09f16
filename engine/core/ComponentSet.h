#pragma once
// The components of one type in a scene, the way subsystems find theirs: a list kept by the
// scene (Scene::componentSet<T>()), in the order the components were added, holding every
// component of type T or derived from it that has not been destroyed. It changes only when
// components come and go, so a frame reads it without searching or allocating.
//
// It holds components whatever their state: a subsystem checks what it needs (created, active
// and enabled, not being destroyed). A component added while a subsystem walks the list is
// appended, so walk it by index, re-reading size(), where a step may add components; a
// component leaves it when it is destroyed (frame step 13, or the scene's unloading), never in
// the middle of another step.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// Where a version that caches compare starts: each start is 2^32 past the one before, and a
// version goes up by one per change, so a new set or scene never repeats a version of one that
// went before it at the same address.
uint64_t firstVersion();

class ComponentSetBase {
 public:
  virtual ~ComponentSetBase() = default;
  // Changes whenever a component joins or leaves.
  uint64_t version() const { return version_; }

 protected:
  friend class Scene;
  // Takes `component` when it is of the set's type; it is the newest of the scene's.
  virtual void offer(Component& component) = 0;
  virtual void remove(const Component& component) = 0;
  void changed() { ++version_; }

 private:
  uint64_t version_ = firstVersion();
};

template <class T>
class ComponentSet final : public ComponentSetBase {
 public:
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T* operator[](size_t i) const { return items_[i]; }
  // For loops that add no component on the way.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  void offer(Component& component) override {
    if (T* t = dynamic_cast<T*>(&component)) {
      items_.push_back(t);
      changed();
    }
  }
  void remove(const Component& component) override {
    for (size_t i = 0; i < items_.size(); ++i)
      if (static_cast<const Component*>(items_[i]) == &component) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        changed();
        return;
      }
  }

  std::vector<T*> items_;
};

namespace detail {
size_t nextComponentSetIndex();
// A small number per component type, the place of its set in a scene's table.
template <class T>
size_t componentSetIndex() {
  static const size_t index = nextComponentSetIndex();
  return index;
}
}  // namespace detail

}  // namespace engine
