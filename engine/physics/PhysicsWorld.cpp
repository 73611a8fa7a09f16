#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletQueries.h"
#include "engine/physics/CharacterControl.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {

PhysicsWorld* gCurrent = nullptr;

// Contacts closer than this count as touching (m).
constexpr float kTouching = 1.0e-3f;

// Broadphase groups: only dynamic bodies need pairs (the simulation moves nothing else), so
// static geometry, kinematic bodies and movers, which sweep their way, pair with them alone.
// Bodies still collide with all three.
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                            btBroadphaseProxy::CharacterFilter ^ btBroadphaseProxy::KinematicFilter;
constexpr int kMoverGroup = btBroadphaseProxy::CharacterFilter;
constexpr int kMoverMask = btBroadphaseProxy::DefaultFilter;
constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kKinematicMask = btBroadphaseProxy::DefaultFilter;

using bt::colliderOf;

// Bit for bit: a shape key changes when any field it is made from does.
bool sameKey(const std::array<float, 8>& a, const std::array<float, 8>& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

void checkFinite(Vec3 v, const char* what) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    throw ArgumentError(std::string("A physics query needs a finite ") + what);
}

Vec3 checkedDirection(Vec3 direction) {
  checkFinite(direction, "direction");
  const float length = glm::length(direction);
  if (!(length > 1e-6f)) throw ArgumentError("A physics query needs a non-zero direction");
  return direction / length;
}

float checkedDistance(float distance) {
  if (std::isnan(distance) || distance < 0)
    throw ArgumentError("A physics query needs a distance >= 0, not " + std::to_string(distance));
  return std::min(distance, kQueryDistanceLimit);
}

float checkedRadius(float radius) {
  if (!(radius > 0) || !std::isfinite(radius))
    throw ArgumentError("A physics query needs a radius > 0, not " + std::to_string(radius));
  return radius;
}

// Collects colliders touching a shape, once each.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  bt::Filter filter;
  std::span<Collider*> out;
  int count = 0;

  OverlapCallback(const bt::Filter& f, std::span<Collider*> o) : filter(f), out(o) {}

  bool movingOnly = false;  // leave static colliders out

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!filter.accepts(proxy)) return false;
    if (!movingOnly) return true;
    const Collider* c = colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return c && (c->isMover() || c->attachedRigidbody());
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > kTouching) return 0;
    const btCollisionObject* other =
        a->getCollisionObject() == filter.self ? b->getCollisionObject() : a->getCollisionObject();
    Collider* c = colliderOf(other);
    if (!c || count >= static_cast<int>(out.size())) return 0;
    for (int i = 0; i < count; ++i)
      if (out[static_cast<size_t>(i)] == c) return 0;
    out[static_cast<size_t>(count++)] = c;
    return 0;
  }
};

// The first blocking hit of a swept shape.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  bt::Filter filter;
  SweepCallback(const btVector3& from, const btVector3& to, const bt::Filter& f)
      : ClosestConvexResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
};

void fill(RaycastHit& hit, Collider* c, Vec3 point, Vec3 normal, float distance) {
  hit.point = point;
  hit.normal = normalizeSafe(normal);
  hit.distance = distance;
  hit.collider = c;
  hit.gameObject = c ? &c->gameObject() : nullptr;
  hit.rigidbody = c ? c->attachedRigidbody() : nullptr;
}

}  // namespace

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : engine_(engine), settings_(settings), bt_(std::make_unique<Bullet>()) {
  if (gCurrent) throw ArgumentError("Only one physics world may exist at a time");
  if (!(settings_.fixedTimeStep > 0)) throw ArgumentError("The physics step must be > 0 s");
  world_ = &bt_->world;
  world_->setGravity(bt::vec(settings_.gravity));
  // Bounding boxes are recomputed each step only for what moves by itself: static geometry's
  // are set where it is added or moved (most of the step on a large level otherwise).
  world_->setForceUpdateAllAabbs(false);
  gCurrent = this;
  engine_.addSystem(FrameStep::Physics, *this);
  // A scene loaded before the world existed: take over its colliders and bodies.
  if (Scene* scene = engine_.scene()) {
    std::vector<Collider*> found;
    std::vector<RigidBody*> bodies;
    for (GameObject* root : scene->roots()) {
      root->getComponentsInChildren(found, true);
      for (Collider* c : found)
        add(*c);
      root->getComponentsInChildren(bodies, true);
      for (RigidBody* b : bodies)
        add(*b);
    }
  }
  colliders_.reserve(256);
  moved_.reserve(64);
  pairs_.reserve(64);
  previousPairs_.reserve(64);
  scratch_.resize(64);
}

PhysicsWorld::~PhysicsWorld() {
  engine_.removeSystem(*this);
  for (RigidBody* b : bodies_)
    removeBody(*b);
  for (Collider* c : colliders_)
    removeStatic(*c);
  gCurrent = nullptr;
}

PhysicsWorld* PhysicsWorld::current() {
  return gCurrent;
}

void PhysicsWorld::add(Collider& c) {
  if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) {
    colliders_.push_back(&c);
    if (c.isMover()) movers_.push_back(static_cast<CharacterControl*>(&c));
  }
  dirty_ = true;
}

void PhysicsWorld::remove(Collider& c) {
  removeStatic(c);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
  std::erase(movers_, &c);
  for (RigidBody* b : bodies_)
    if (b->builtFrom_ == &c) removeBody(*b);
  for (auto* list : {&pairs_, &previousPairs_})
    std::erase_if(*list, [&](const Pair& p) { return p.trigger == &c || p.other == &c; });
  dirty_ = true;
}

void PhysicsWorld::add(RigidBody& b) {
  if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
  dirty_ = true;
}

void PhysicsWorld::remove(RigidBody& b) {
  removeBody(b);
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
  dirty_ = true;
}

void PhysicsWorld::removeStatic(Collider& c) {
  if (c.static_ && c.inWorld_) world_->removeCollisionObject(c.static_.get());
  c.inWorld_ = false;
  c.settledStatic_ = false;
}

void PhysicsWorld::removeBody(RigidBody& b) {
  if (b.body_ && b.inWorld_) world_->removeRigidBody(b.body_.get());
  b.inWorld_ = false;
  b.builtFrom_ = nullptr;
}

void PhysicsWorld::runFrameStep() {
  sync();
  simulate();
  writeBack();
  raiseTriggers();
}

void PhysicsWorld::sync() {
  staticAdded_ = false;
  moved_.clear();
  for (Collider* c : colliders_)
    syncCollider(*c);
  for (RigidBody* b : bodies_)
    syncBody(*b);
  if (!moved_.empty()) moveMovers();
  // Geometry added one piece at a time leaves the broadphase's tree unbalanced, and every sweep
  // and ray pays for that: rebuild it when static geometry arrived (a level loading).
  if (staticAdded_) bt_->broadphase.optimize();
  dirty_ = false;
}

void PhysicsWorld::syncCollider(Collider& c) {
  // Static geometry that has not moved or changed: most of a level, every frame. Its object's
  // components are as they were (no body came), and the cheapest tests go first.
  if (c.settledStatic_ && c.syncedVersion_ == c.transform().worldVersion() &&
      c.syncedCenter_ == c.center && c.syncedTrigger_ == c.isTrigger &&
      c.syncedComponents_ == c.gameObject().componentsVersion() && c.isActiveAndEnabled() &&
      !c.gameObject().destroying() && sameKey(c.shapeKey(), c.builtKey_))
    return;
  c.settledStatic_ = false;
  const bool active = c.isActiveAndEnabled() && !c.gameObject().destroying();
  RigidBody* body = c.attachedRigidbody();
  const bool isMover = c.isMover();
  if (!isMover) ++solidVersion_;  // static geometry came, went or changed

  // The shape, for every collider a body or the world may use.
  const Vec3 scale = isMover ? Vec3{1, 1, 1} : c.transform().lossyScale();
  const Collider::ShapeKey key = c.shapeKey();
  if (isMover && c.shape_ && key != c.builtKey_) {
    // Stance changes resize the capsule every frame: resize it in place, without allocating.
    auto& mover = static_cast<CharacterControl&>(c);
    *static_cast<btCapsuleShape*>(c.shape_.get()) = btCapsuleShape(mover.radius(), mover.segment());
    c.builtKey_ = key;
    if (c.inWorld_) world_->updateSingleAabb(c.static_.get());
    ++solidVersion_;  // it may now reach into another mover
  }
  if (!c.shape_ || key != c.builtKey_ || scale != c.builtScale_) {
    const char* problem = "";
    Vec3 offset{0, 0, 0};
    auto shape = c.makeShape(scale, offset, problem);
    c.builtKey_ = key;
    c.builtScale_ = scale;
    if (!shape) {
      if (!c.invalidReported_)
        log().error("ArgumentError: The collider on '{}' takes part in nothing: {}",
                    c.gameObject().path(), problem);
      c.invalidReported_ = true;
      removeStatic(c);
      c.shape_.reset();
      return;
    }
    c.invalidReported_ = false;
    removeStatic(c);
    c.shape_ = std::move(shape);
    c.builtOffset_ = offset;
    if (c.static_) c.static_->setCollisionShape(c.shape_.get());
    c.builtPose_ = Mat4(0.0f);
  }
  if (!c.shape_) return;

  if (!active || body) {
    removeStatic(c);
    return;
  }
  if (!c.static_) {
    c.static_ = BulletPtr<btCollisionObject>(new btCollisionObject());
    c.static_->setCollisionShape(c.shape_.get());
    c.static_->setUserPointer(&c);
  }
  int flags = c.static_->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= isMover ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.static_->setCollisionFlags(flags);

  // Where the shape sits in the world: movers stay upright around their centre.
  const Transform& t = c.transform();
  const Quat rotation = isMover ? kIdentity : t.rotation();
  const Vec3 position = isMover ? static_cast<CharacterControl&>(c).capsuleCenter()
                                : t.transformPoint(c.center) + rotate(rotation, c.builtOffset_);
  const Mat4 pose = trs(position, rotation, {1, 1, 1});
  if (pose != c.builtPose_) {
    const btTransform was = c.static_->getWorldTransform();
    c.static_->setWorldTransform(bt::pose(position, rotation));
    c.builtPose_ = pose;
    if (c.inWorld_ && !isMover)
      recordMove(c, *c.static_, {bt::vec(was.getOrigin()), bt::quat(was.getRotation())},
                 {position, rotation});
    else if (c.inWorld_)
      world_->updateSingleAabb(c.static_.get());
    if (isMover) ++solidVersion_;  // put somewhere by code, not by its own move
  }
  if (!c.inWorld_) {
    if (isMover) {
      c.static_->setActivationState(DISABLE_DEACTIVATION);
      world_->addCollisionObject(c.static_.get(), kMoverGroup, kMoverMask);
    } else {
      // Never active, so the step leaves its bounding box alone; bodies still collide with it.
      c.static_->setActivationState(ISLAND_SLEEPING);
      world_->addCollisionObject(c.static_.get(), kStaticGroup, kStaticMask);
      staticAdded_ = true;
    }
    c.inWorld_ = true;
  }
  c.syncedVersion_ = t.worldVersion();
  c.syncedCenter_ = c.center;
  c.syncedTrigger_ = c.isTrigger;
  c.syncedComponents_ = c.gameObject().componentsVersion();
  c.settledStatic_ = !isMover;
}

void PhysicsWorld::syncBody(RigidBody& b) {
  Collider* c = b.collider();
  const bool active = b.isActiveAndEnabled() && !b.gameObject().destroying() && c && c->shape_;
  if (!active) {
    removeBody(b);
    return;
  }
  const bool kinematic = b.isKinematic;
  const float mass = kinematic ? 0.0f : std::max(b.mass, 1e-4f);
  const Transform& t = b.transform();
  if (!b.body_ || b.builtFrom_ != c || b.compound_->getChildShape(0) != c->shape_.get() ||
      b.builtKinematic_ != kinematic || b.builtMass_ != mass || b.builtGravity_ != b.useGravity ||
      b.builtFreeze_ != b.freezeRotation) {
    const Vec3 keptVelocity = b.body_ ? bt::vec(b.body_->getLinearVelocity()) : Vec3{};
    removeBody(b);
    b.compound_ = BulletPtr<btCompoundShape>(new btCompoundShape(false, 1));
    const Vec3 offset = c->center * t.lossyScale() + c->builtOffset_;
    b.compound_->addChildShape(btTransform(btQuaternion::getIdentity(), bt::vec(offset)),
                               c->shape_.get());
    btVector3 inertia(0, 0, 0);
    if (!kinematic) b.compound_->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound_.get(), inertia);
    info.m_linearDamping = std::clamp(b.drag, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(b.angularDrag, 0.0f, 1.0f);
    b.body_ = BulletPtr<btRigidBody>(new btRigidBody(info));
    b.body_->setUserPointer(c);
    b.body_->setWorldTransform(bt::pose(t.position(), t.rotation()));
    int flags = b.body_->getCollisionFlags();
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body_->setCollisionFlags(flags);
    if (kinematic) b.body_->setActivationState(DISABLE_DEACTIVATION);
    if (b.freezeRotation) b.body_->setAngularFactor(0.0f);
    world_->addRigidBody(b.body_.get(), kinematic ? kKinematicGroup : kBodyGroup,
                         kinematic ? kKinematicMask : btBroadphaseProxy::AllFilter);
    // The world's gravity is applied on adding; a body without gravity gets none.
    if (!b.useGravity) {
      b.body_->setFlags(b.body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.body_->setGravity(btVector3(0, 0, 0));
    }
    if (!kinematic) b.body_->setLinearVelocity(bt::vec(keptVelocity));
    b.builtFrom_ = c;
    b.builtKinematic_ = kinematic;
    b.builtMass_ = mass;
    b.builtGravity_ = b.useGravity;
    b.builtFreeze_ = b.freezeRotation;
    b.inWorld_ = true;
    if (kinematic) ++solidVersion_;
  }
  // Kinematic bodies follow their transform; dynamic ones are teleported when code moved them.
  const btTransform wanted = bt::pose(t.position(), t.rotation());
  const btTransform& now = b.body_->getWorldTransform();
  if (!(wanted.getOrigin() == now.getOrigin()) || !(wanted.getRotation() == now.getRotation())) {
    const Pose from{bt::vec(now.getOrigin()), bt::quat(now.getRotation())};
    b.body_->setWorldTransform(wanted);
    b.body_->setInterpolationWorldTransform(wanted);
    b.body_->activate(true);
    if (kinematic) {
      recordMove(*c, *b.body_, from, {t.position(), t.rotation()});
      ++solidVersion_;
    } else {
      world_->updateSingleAabb(b.body_.get());
    }
  }
  if (b.hasPendingVelocity_ && !kinematic) {
    b.body_->setLinearVelocity(bt::vec(b.pendingVelocity_));
    b.body_->activate(true);
  }
  b.hasPendingVelocity_ = false;
}

void PhysicsWorld::recordMove(Collider& c, btCollisionObject& object, const Pose& from,
                              const Pose& to) {
  // The broadphase's boxes before and after the move hold its whole path.
  const btBroadphaseProxy& proxy = *object.getBroadphaseHandle();
  const Vec3 lo = bt::vec(proxy.m_aabbMin), hi = bt::vec(proxy.m_aabbMax);
  world_->updateSingleAabb(&object);
  moved_.push_back({&c, &object, from, to, glm::min(lo, bt::vec(proxy.m_aabbMin)),
                    glm::max(hi, bt::vec(proxy.m_aabbMax))});
}

void PhysicsWorld::moveMovers() {
  const float dt = engine_.time().deltaTime();
  for (CharacterControl* mover : movers_) {
    if (!mover->static_ || !mover->inWorld_) continue;
    const btBroadphaseProxy& proxy = *mover->static_->getBroadphaseHandle();
    const Vec3 lo = bt::vec(proxy.m_aabbMin), hi = bt::vec(proxy.m_aabbMax);
    for (const Moved& m : moved_) {
      if (m.collider == mover->ground())
        mover->rideWith(*m.collider, m.from, m.to, dt);
      else if (glm::all(glm::lessThanEqual(m.lo, hi)) && glm::all(glm::lessThanEqual(lo, m.hi)))
        mover->pushedBy(*m.collider, *m.object, m.from, m.to);
    }
  }
}

void PhysicsWorld::simulate() {
  accumulator_ += engine_.time().deltaTime();
  const double step = settings_.fixedTimeStep;
  int steps = 0;
  while (accumulator_ >= step && steps < settings_.maxStepsPerFrame) {
    world_->stepSimulation(static_cast<btScalar>(step), 0, static_cast<btScalar>(step));
    accumulator_ -= step;
    ++steps;
  }
  if (steps == settings_.maxStepsPerFrame) accumulator_ = std::min(accumulator_, step);
}

void PhysicsWorld::writeBack() {
  for (RigidBody* b : bodies_) {
    if (!b->inWorld_ || b->builtKinematic_) continue;
    const btTransform& pose = b->body_->getWorldTransform();
    Transform& t = b->transform();
    t.setPosition(bt::vec(pose.getOrigin()));
    t.setRotation(bt::quat(pose.getRotation()));
  }
}

int PhysicsWorld::overlapping(const btCollisionShape& shape, const Vec3& position, LayerMask mask,
                              QueryTriggers triggers, std::span<Collider*> out) {
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::vec(position)));
  bt::Filter filter{.mask = mask, .triggers = triggers, .self = &probe};
  OverlapCallback callback(filter, out);
  world_->contactTest(&probe, callback);
  return callback.count;
}

void PhysicsWorld::raiseTriggers() {
  pairs_.clear();
  for (Collider* c : colliders_) {
    if (!c->isTrigger) continue;
    RigidBody* body = c->attachedRigidbody();
    const btCollisionObject* object = body && body->inWorld_
                                          ? static_cast<btCollisionObject*>(body->body_.get())
                                          : (c->inWorld_ ? c->static_.get() : nullptr);
    if (!object) continue;
    OverlapCallback callback({.self = object}, scratch_);
    // A trigger that does not move only reports what moves into it: the static geometry it
    // stands on or in (a floor, a pit's walls) is left out before the exact shape test, which
    // would cost far more than the rest of the trigger's work.
    callback.movingOnly = body == nullptr;
    world_->contactTest(const_cast<btCollisionObject*>(object), callback);
    for (int i = 0; i < callback.count; ++i) {
      Collider* other = scratch_[static_cast<size_t>(i)];
      // Static geometry in a trigger is no event: something has to move into it.
      const bool moving = other->isMover() || other->attachedRigidbody() || body;
      if (moving && other != c) pairs_.push_back({c, other, c->handle(), other->handle()});
    }
  }
  std::sort(pairs_.begin(), pairs_.end());

  auto notify = [](Collider& self, Collider& other, void (Component::*hook)(Collider&)) {
    GameObject& object = self.gameObject();
    for (size_t i = 0; i < object.components().size(); ++i) {
      Component* component = object.components()[i].get();
      callGuarded([&] { (component->*hook)(other); });
    }
  };
  auto both = [&](const Pair& p, void (Component::*hook)(Collider&)) {
    if (!handles::alive(p.triggerHandle) || !handles::alive(p.otherHandle)) return;
    notify(*p.trigger, *p.other, hook);
    if (handles::alive(p.triggerHandle) && handles::alive(p.otherHandle))
      notify(*p.other, *p.trigger, hook);
  };
  // Merge the sorted lists: enter for new pairs, stay for kept ones, exit for gone ones.
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < previousPairs_.size()) {
    if (j == previousPairs_.size() || (i < pairs_.size() && pairs_[i] < previousPairs_[j])) {
      both(pairs_[i++], &Component::onTriggerEnter);
    } else if (i == pairs_.size() || previousPairs_[j] < pairs_[i]) {
      both(previousPairs_[j++], &Component::onTriggerExit);
    } else {
      both(pairs_[i], &Component::onTriggerStay);
      ++i;
      ++j;
    }
  }
  previousPairs_.swap(pairs_);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
  checkFinite(origin, "origin");
  const Vec3 dir = checkedDirection(direction);
  const float distance = checkedDistance(maxDistance);
  if (dirty_) sync();
  const bt::RayHit ray =
      bt::castRay(*world_, origin, origin + dir * distance, {.mask = mask, .triggers = triggers});
  if (!ray.object) return false;
  fill(hit, colliderOf(ray.object), ray.point, ray.normal, ray.fraction * distance);
  return true;
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
  checkFinite(origin, "origin");
  const Vec3 dir = checkedDirection(direction);
  const float distance = checkedDistance(maxDistance);
  const btSphereShape sphere(checkedRadius(radius));
  if (dirty_) sync();
  Collider* skip[32];
  const int skipped = overlapping(sphere, origin, mask, triggers, skip);
  if (distance == 0) return false;
  const btTransform from(btQuaternion::getIdentity(), bt::vec(origin));
  const btTransform to(btQuaternion::getIdentity(), bt::vec(origin + dir * distance));
  SweepCallback callback(from.getOrigin(), to.getOrigin(),
                         {.mask = mask,
                          .triggers = triggers,
                          .skip = std::span<Collider* const>(skip, static_cast<size_t>(skipped))});
  world_->convexSweepTest(&sphere, from, to, callback);
  if (!callback.hasHit()) return false;
  fill(hit, colliderOf(callback.m_hitCollisionObject), bt::vec(callback.m_hitPointWorld),
       bt::vec(callback.m_hitNormalWorld), callback.m_closestHitFraction * distance);
  return true;
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
  Collider* one[1];
  return overlapSphere(center, radius, one, mask, triggers) > 0;
}

int PhysicsWorld::overlapSphere(Vec3 center, float radius, std::span<Collider*> out, LayerMask mask,
                                QueryTriggers triggers) {
  checkFinite(center, "centre");
  const btSphereShape sphere(checkedRadius(radius));
  if (dirty_) sync();
  return overlapping(sphere, center, mask, triggers, out);
}

namespace physics {

bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
             QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w && w->raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                LayerMask mask, QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w && w->sphereCast(origin, radius, direction, hit, maxDistance, mask, triggers);
}

bool checkSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w && w->checkSphere(center, radius, mask, triggers);
}

int overlapSphere(Vec3 center, float radius, std::span<Collider*> out, LayerMask mask,
                  QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w ? w->overlapSphere(center, radius, out, mask, triggers) : 0;
}

}  // namespace physics
}  // namespace engine
