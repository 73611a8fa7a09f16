#include "engine/core/Scene.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Errors.h"
#include "engine/core/Routine.h"

namespace engine {

Scene::Scene(Engine& engine, RoutineScheduler& routines, std::string name)
    : engine_(&engine), routines_(&routines), name_(std::move(name)) {}

Scene::~Scene() {
  unloading_ = true;
  loading_ = false;
  // Everything goes: rather than take each component out of every set, drop the sets. One asked
  // for again by a destruction hook is made afresh from what is still alive.
  sets_.clear();
  // Destruction hooks may destroy or even create objects; a few rounds settle them.
  for (int round = 0; round < 8 && !objects_.empty(); ++round) {
    for (GameObject* root : std::vector<GameObject*>(roots_))
      destroy(*root);
    destroyPending();
  }
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  if (parent && parent->dead_)
    throw ArgumentError("Cannot create '" + name + "' under a destroyed object");
  if (parent && &parent->scene() != this)
    throw ArgumentError("Cannot create '" + name + "' under an object of another scene");
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
  GameObject& object = *objects_.back();
  roots_.push_back(&object);
  ++hierarchyVersion_;
  if (parent) {
    object.transform().setParent(&parent->transform(), false);
    if (parent->destroying_) destroy(object);
  }
  return object;
}

Component& Scene::attach(GameObject& owner, std::unique_ptr<Component> component,
                         const ComponentTraits& traits) {
  if (owner.dead_)
    throw ArgumentError("Cannot add a component to '" + owner.name() + "': it has been destroyed");
  Component& c = *component;
  c.gameObject_ = &owner;
  c.objectActive_ = owner.activeInHierarchy();
  c.addedOrder_ = ++addedComponents_;
  owner.components_.push_back(std::move(component));
  ++owner.componentsVersion_;
  for (const auto& set : sets_)
    if (set) set->offer(c);
  startQueue_.push_back(&c);
  if (traits.hasUpdate) updates_.push_back(&c);
  if (traits.hasLateUpdate) lateUpdates_.push_back(&c);
  if (owner.destroying_) c.destroying_ = true;
  if (loading_)
    createOrder_.push_back(&c);
  else if (owner.activeInHierarchy())
    create(c);
  return c;
}

void Scene::create(Component& c) {
  c.created_ = true;
  callGuarded([&c] { c.onCreate(); });
}

void Scene::finishLoading() {
  loading_ = false;
  // Components added by creation hooks are created at once; this list covers the scene data.
  for (size_t i = 0; i < createOrder_.size(); ++i) {
    Component* c = createOrder_[i];
    if (!c->created_ && c->gameObject().activeInHierarchy()) create(*c);
  }
  createOrder_.clear();
  createOrder_.shrink_to_fit();
}

void Scene::activeChanged(GameObject& object) {
  if (object.activeInHierarchy()) {
    if (loading_) return;  // finishLoading runs the creation hooks in data order
    for (size_t i = 0; i < object.components_.size(); ++i) {
      Component& c = *object.components_[i];
      if (!c.created_ && !c.destroying_)
        create(c);
      else if (c.created_ && c.enabled_ && !c.dead_)
        callGuarded([&c] { c.onEnable(); });
    }
  } else {
    for (size_t i = 0; i < object.components_.size(); ++i) {
      Component& c = *object.components_[i];
      routines_->stopAll(c.handle());
      if (c.created_ && c.enabled_ && !c.dead_) callGuarded([&c] { c.onDisable(); });
    }
  }
}

void Scene::parentChanged(GameObject& object) {
  ++hierarchyVersion_;
  const bool isRoot = object.transform().parent() == nullptr;
  // From the back: an object made under a parent is the root added last.
  const auto it = std::find(roots_.rbegin(), roots_.rend(), &object);
  if (isRoot && it == roots_.rend()) roots_.push_back(&object);
  if (!isRoot && it != roots_.rend()) roots_.erase(std::next(it).base());
}

void Scene::destroy(GameObject& object) {
  if (object.destroying_) return;
  object.destroying_ = true;
  for (const auto& c : object.components_)
    c->destroying_ = true;
  pendingObjects_.push_back(&object);  // parents before children, for the destruction hooks
  for (const Transform* child : object.transform().children())
    destroy(child->gameObject());
}

void Scene::destroy(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  pendingComponents_.push_back(&component);
}

GameObject* Scene::findByPath(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* root : roots_) {
    if (root->name() != first) continue;
    if (slash == std::string_view::npos) return root;
    if (Transform* t = root->transform().find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

GameObject* Scene::findByName(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

void Scene::runStartHooks() {
  bool started = false;
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c || c->started_ || !c->created_ || c->destroying_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    started = true;
    callGuarded([c] { c->onStart(); });
  }
  if (started) std::erase_if(startQueue_, [](Component* c) { return c == nullptr || c->started_; });
}

void Scene::runUpdates() {
  // Components added during the step wait for the next frame; indices stay valid when the
  // list grows.
  const size_t count = updates_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = updates_[i];
    if (c->started_ && c->enabled_ && c->objectActive_) callGuarded([c] { c->onUpdate(); });
  }
}

void Scene::runLateUpdates() {
  const size_t count = lateUpdates_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = lateUpdates_[i];
    if (c->started_ && c->enabled_ && c->objectActive_) callGuarded([c] { c->onLateUpdate(); });
  }
}

void Scene::destroyQueued() {
  // Destruction hooks may destroy more; each round takes what the previous one left.
  std::vector<GameObject*> objects;
  std::vector<Component*> components;
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    objects.swap(pendingObjects_);
    components.swap(pendingComponents_);
    for (Component* c : components)
      if (!c->gameObject().destroying_) destroyNow(*c);
    for (GameObject* o : objects)
      destroyNow(*o);
    objects.clear();
    components.clear();
  }
  compactLists();
}

void Scene::destroyNow(Component& c) {
  if (c.dead_) return;
  c.dead_ = true;
  for (const auto& set : sets_)
    if (set) set->remove(c);
  routines_->stopAll(c.handle());
  if (c.created_) callGuarded([&c] { c.onDestroy(); });
  handles::retire(c.handle());
}

void Scene::destroyNow(GameObject& object) {
  if (object.dead_) return;
  object.dead_ = true;
  for (size_t i = 0; i < object.components_.size(); ++i)
    destroyNow(*object.components_[i]);
  // Children were queued with their parent; handle them here so that the whole subtree goes
  // before the parent leaves the hierarchy.
  for (size_t i = 0; i < object.transform().children().size(); ++i)
    destroyNow(object.transform().children()[i]->gameObject());
  handles::retire(object.handle());
}

void Scene::compactLists() {
  auto dead = [](Component* c) { return c->dead_; };
  std::erase_if(startQueue_, dead);
  std::erase_if(updates_, dead);
  std::erase_if(lateUpdates_, dead);
  std::erase_if(createOrder_, dead);
  // Detach dead objects from living parents, then free components and objects.
  for (const auto& o : objects_) {
    if (!o->dead_) {
      if (std::erase_if(o->components_, [](const auto& c) { return c->dead_; }))
        ++o->componentsVersion_;
      continue;
    }
    Transform* parent = o->transform().parent();
    if (parent && !parent->gameObject().dead_) o->transform().detach();
  }
  std::erase_if(roots_, [](GameObject* o) { return o->dead_; });
  if (std::erase_if(objects_, [](const auto& o) { return o->dead_; })) ++hierarchyVersion_;
}

uint32_t Scene::hierarchyOrder(const GameObject& object) const {
  if (numberedVersion_ != hierarchyVersion_) numberHierarchy();
  return object.hierarchyOrder_;
}

void Scene::numberHierarchy() const {
  numberedVersion_ = hierarchyVersion_;
  uint32_t next = 0;
  for (const GameObject* root : roots_)
    next = numberFrom(*root, next);
}

uint32_t Scene::numberFrom(const GameObject& object, uint32_t next) {
  object.hierarchyOrder_ = next++;
  for (const Transform* child : object.transform().children())
    next = numberFrom(child->gameObject(), next);
  return next;
}

const ComponentSetBase& Scene::addSet(size_t index, std::unique_ptr<ComponentSetBase> set) const {
  // The components alive now, in the order they were added (objects may have gained
  // components in any order).
  std::vector<Component*> alive;
  for (const auto& o : objects_)
    for (const auto& c : o->components_)
      if (!c->dead_) alive.push_back(c.get());
  std::sort(alive.begin(), alive.end(),
            [](const Component* a, const Component* b) { return a->addedOrder_ < b->addedOrder_; });
  for (Component* c : alive)
    set->offer(*c);
  if (sets_.size() <= index) sets_.resize(index + 1);
  sets_[index] = std::move(set);
  return *sets_[index];
}

}  // namespace engine
