/*
 * Keeps each object's effective active state in step with its own flag and its ancestors. A change
 * of flag or parent takes two passes: refreshActive settles the flags of the whole subtree, then
 * notifyActiveChanged tells the scene about the objects that flipped. The hooks of the second pass
 * thus start from settled flags. Components are checked here, but attached by the scene.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31)
    throw OutOfRangeError("Layer " + std::to_string(layer) + " of '" + name_ +
                          "' is outside 0..31");
  layer_ = layer;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  hierarchyChanged();
}

// Climbs to the root and prepends each name: "C", then "B/C", then "A/B/C".
std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent())
    p = t->gameObject().name() + "/" + p;
  return p;
}

Component& GameObject::addComponent(std::unique_ptr<Component> component,
                                    const ComponentTraits& traits) {
  if (!component) throw ArgumentError("Cannot add an empty component to '" + name_ + "'");
  // Compares exact dynamic types, so a class derived from one already present is not a duplicate.
  if (traits.disallowMultiple) {
    const Component& added = *component;
    for (const auto& c : components_)
      if (typeid(*c) == typeid(added))
        throw ArgumentError("'" + name_ + "' already has a " + simpleTypeName(typeid(added)) +
                            "; only one is allowed on an object");
  }
  return scene_->attach(*this, std::move(component), traits);
}

void GameObject::parentChanged() {
  scene_->parentChanged(*this);
  hierarchyChanged();
}

void GameObject::hierarchyChanged() {
  const Transform* parent = transform_.parent();
  // A root counts as having an active parent.
  refreshActive(parent ? parent->gameObject().activeInHierarchy_ : true);
  notifyActiveChanged();
}

void GameObject::refreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive;
  if (now != activeInHierarchy_) {
    // Toggled, not set: an object switched off and on again before its notification ends where it
    // began and is not reported.
    activeChangePending_ = !activeChangePending_;
    for (const auto& c : components_)
      c->objectActive_ = now;
  }
  activeInHierarchy_ = now;
  for (const Transform* c : transform_.children())
    c->gameObject().refreshActive(now);
}

void GameObject::notifyActiveChanged() {
  // Parents before children. The hooks this runs may change the hierarchy, so children are
  // walked by index and re-read each time.
  if (activeChangePending_) {
    // Cleared before the call, so that a hook flipping this object again sets it anew instead of
    // cancelling it.
    activeChangePending_ = false;
    scene_->activeChanged(*this);
  }
  for (size_t i = 0; i < transform_.children().size(); ++i)
    transform_.children()[i]->gameObject().notifyActiveChanged();
}

}  // namespace engine
