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
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WorldRecords.h"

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
inline bool sameKey(const std::array<float, 8>& a, const std::array<float, 8>& b) {
  uint64_t x[4], y[4];
  std::memcpy(x, a.data(), sizeof x);
  std::memcpy(y, b.data(), sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) == 0;
}

// A collider whose object, transform and fields are as the world last found it: most of a
// level, every frame, so the test is made where the sync loops, cheapest parts first.
bool unchanged(const Collider& c, const bt::ColliderRecord& r) {
  const GameObject& o = c.gameObject();
  return r.settled && r.componentsVersion == o.componentsVersion() && r.center == c.center &&
         r.trigger == c.isTrigger && !o.destroying() &&
         r.transformVersion == o.transform().worldVersion() && c.isActiveAndEnabled() &&
         sameKey(c.shapeKey(), r.key);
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
    std::vector<Joint*> joints;
    for (GameObject* root : scene->roots()) {
      root->getComponentsInChildren(found, true);
      for (Collider* c : found)
        add(*c);
      root->getComponentsInChildren(bodies, true);
      for (RigidBody* b : bodies)
        add(*b);
      root->getComponentsInChildren(joints, true);
      for (Joint* j : joints)
        add(*j);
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
  for (Joint* j : joints_)
    removeJoint(*j);
  for (RigidBody* b : bodies_)
    removeBody(*b);
  for (Collider* c : colliders_)
    removeObject(*c);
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
  removeObject(c);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
  std::erase(movers_, &c);
  std::erase(triggers_, &c);
  for (RigidBody* b : bodies_)
    if (b->record().builtFrom == &c) removeBody(*b);
  for (auto* list : {&pairs_, &previousPairs_})
    std::erase_if(*list, [&](const Pair& p) { return p.trigger == &c || p.other == &c; });
  dirty_ = true;
}

void PhysicsWorld::add(RigidBody& b) {
  if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
  bodiesOrdered_ = 0;
  dirty_ = true;
}

void PhysicsWorld::remove(RigidBody& b) {
  removeBody(b);
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
  dirty_ = true;
}

void PhysicsWorld::add(Joint& j) {
  if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end()) joints_.push_back(&j);
  dirty_ = true;
}

void PhysicsWorld::remove(Joint& j) {
  removeJoint(j);
  std::erase(joints_, &j);
  dirty_ = true;
}

void PhysicsWorld::removeObject(Collider& c) {
  bt::ColliderRecord& r = c.record();
  if (r.object && r.inWorld) {
    world_->removeCollisionObject(r.object.get());
    ++solidVersion_;  // it went
  }
  r.inWorld = false;
  r.settled = false;
}

void PhysicsWorld::removeBody(RigidBody& b) {
  bt::BodyRecord& r = b.record();
  // Bullet's joints point at their bodies: none may outlive the body it holds in the world.
  if (r.body)
    for (Joint* j : joints_) {
      const bt::JointRecord& jr = j->record();
      if (jr.builtA == r.body.get() || jr.builtB == r.body.get()) removeJoint(*j);
    }
  if (r.body && r.inWorld) {
    world_->removeRigidBody(r.body.get());
    if (r.kinematic) ++solidVersion_;
  }
  r.inWorld = false;
  r.builtFrom = nullptr;
}

void PhysicsWorld::runFrameStep() {
  sync();
  simulate();
  writeBack();
  noticeBodiesNearMovers();
  raiseTriggers();
}

void PhysicsWorld::sync() {
  staticAdded_ = false;
  moved_.clear();
  triggers_.clear();
  for (Collider* c : colliders_) {
    if (!unchanged(*c, c->record())) syncCollider(*c);
    if (c->isTrigger) triggers_.push_back(c);
  }
  for (RigidBody* b : bodies_)
    syncBody(*b);
  for (Joint* j : joints_)
    syncJoint(*j);
  if (!moved_.empty()) moveMovers();
  // Geometry added one piece at a time leaves the broadphase's tree unbalanced, and every sweep
  // and ray pays for that: rebuild it when static geometry arrived (a level loading).
  if (staticAdded_) bt_->broadphase.optimize();
  dirty_ = false;
}

void PhysicsWorld::syncCollider(Collider& c) {
  bt::ColliderRecord& r = c.record();
  const Transform& t = c.transform();
  if (unchanged(c, r)) return;
  r.settled = false;
  const bool active = c.isActiveAndEnabled() && !c.gameObject().destroying();

  // The shape, for every collider a body or the world may use: changed fields reshape it in
  // place where the collider can (a mover's stance changes, every frame), else make it anew.
  const Vec3 scale = c.shapeScale();
  const Collider::ShapeKey key = c.shapeKey();
  if (!r.shape || !sameKey(key, r.key) || scale != r.scale) {
    if (r.shape && scale == r.scale && c.reshape(*r.shape)) {
      r.key = key;
      if (r.inWorld) world_->updateSingleAabb(r.object.get());
    } else {
      const char* problem = "";
      Vec3 offset{0, 0, 0};
      auto shape = c.makeShape(scale, offset, problem);
      r.key = key;
      r.scale = scale;
      removeObject(c);
      if (!shape) {
        if (!r.invalidReported)
          log().error("ArgumentError: The collider on '{}' takes part in nothing: {}",
                      c.gameObject().path(), problem);
        r.invalidReported = true;
        r.shape.reset();
        return;
      }
      r.invalidReported = false;
      r.shape = std::move(shape);
      r.offset = offset;
      if (r.object) r.object->setCollisionShape(r.shape.get());
      r.posed = false;
    }
    ++solidVersion_;  // it may now reach into a mover
  }

  // A body's shape, or nothing while inactive: no object of its own.
  if (active && !c.attachedRigidbody()) {
    if (!r.object) {
      r.object = BulletPtr<btCollisionObject>(new btCollisionObject());
      r.object->setCollisionShape(r.shape.get());
      r.object->setUserPointer(&c);
    }
    // A mover moves by itself, as a kinematic object; everything else here is static.
    int flags = r.object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |=
        c.isMover() ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (flags != r.object->getCollisionFlags()) {
      r.object->setCollisionFlags(flags);
      ++solidVersion_;
    }

    const Pose pose = c.shapePose(r.offset);
    if (!r.posed || !(pose == r.pose)) {
      const Pose from = r.pose;
      r.object->setWorldTransform(bt::pose(pose.position, pose.rotation));
      r.pose = pose;
      if (r.inWorld && r.posed && !c.isMover()) {
        recordMove(c, *r.object, from, pose);  // geometry moved by code
      } else if (r.inWorld) {
        world_->updateSingleAabb(r.object.get());
        ++solidVersion_;  // a mover put somewhere by code, not by its own move
      }
      r.posed = true;
    }
    if (!r.inWorld) {
      if (c.isMover()) {
        r.object->setActivationState(DISABLE_DEACTIVATION);
        world_->addCollisionObject(r.object.get(), kMoverGroup, kMoverMask);
      } else {
        // Never active, so the step leaves its bounding box alone; bodies still collide with it.
        r.object->setActivationState(ISLAND_SLEEPING);
        world_->addCollisionObject(r.object.get(), kStaticGroup, kStaticMask);
        staticAdded_ = true;
      }
      r.inWorld = true;
      ++solidVersion_;  // it came
    }
  } else {
    removeObject(c);
  }
  r.transformVersion = t.worldVersion();
  r.center = c.center;
  r.trigger = c.isTrigger;
  r.componentsVersion = c.gameObject().componentsVersion();
  r.settled = active;
}

void PhysicsWorld::syncBody(RigidBody& b) {
  bt::BodyRecord& r = b.record();
  Collider* c = b.collider();
  const bool active =
      b.isActiveAndEnabled() && !b.gameObject().destroying() && c && c->record().shape;
  if (!active) {
    removeBody(b);
    return;
  }
  const bt::ColliderRecord& shape = c->record();
  const bool kinematic = b.isKinematic;
  const float mass = kinematic ? 0.0f : std::max(b.mass, 1e-4f);
  const Transform& t = b.transform();
  if (!r.body || r.builtFrom != c || r.compound->getChildShape(0) != shape.shape.get() ||
      r.kinematic != kinematic || r.mass != mass || r.gravity != b.useGravity ||
      r.freeze != b.freezeRotation) {
    const Vec3 keptVelocity = r.body ? bt::vec(r.body->getLinearVelocity()) : Vec3{};
    removeBody(b);
    r.compound = BulletPtr<btCompoundShape>(new btCompoundShape(false, 1));
    const Vec3 offset = c->center * t.lossyScale() + shape.offset;
    r.compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt::vec(offset)),
                              shape.shape.get());
    btVector3 inertia(0, 0, 0);
    if (!kinematic) r.compound->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, r.compound.get(), inertia);
    info.m_linearDamping = std::clamp(b.drag, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(b.angularDrag, 0.0f, 1.0f);
    r.body = BulletPtr<btRigidBody>(new btRigidBody(info));
    r.body->setUserPointer(c);
    r.body->setWorldTransform(bt::pose(t.position(), t.rotation()));
    int flags = r.body->getCollisionFlags();
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.body->setCollisionFlags(flags);
    if (kinematic) r.body->setActivationState(DISABLE_DEACTIVATION);
    if (b.freezeRotation) r.body->setAngularFactor(0.0f);
    world_->addRigidBody(r.body.get(), kinematic ? kKinematicGroup : kBodyGroup,
                         kinematic ? kKinematicMask : btBroadphaseProxy::AllFilter);
    // The world's gravity is applied on adding; a body without gravity gets none.
    if (!b.useGravity) {
      r.body->setFlags(r.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      r.body->setGravity(btVector3(0, 0, 0));
    }
    if (!kinematic) r.body->setLinearVelocity(bt::vec(keptVelocity));
    r.builtFrom = c;
    r.kinematic = kinematic;
    r.mass = mass;
    r.gravity = b.useGravity;
    r.freeze = b.freezeRotation;
    r.inWorld = true;
    if (kinematic) ++solidVersion_;
  }
  // Kinematic bodies follow their transform; dynamic ones are teleported when code moved them.
  const btTransform wanted = bt::pose(t.position(), t.rotation());
  const btTransform& now = r.body->getWorldTransform();
  if (!(wanted.getOrigin() == now.getOrigin()) || !(wanted.getRotation() == now.getRotation())) {
    const Pose from{bt::vec(now.getOrigin()), bt::quat(now.getRotation())};
    r.body->setWorldTransform(wanted);
    r.body->setInterpolationWorldTransform(wanted);
    r.body->activate(true);
    if (kinematic)
      recordMove(*c, *r.body, from, {t.position(), t.rotation()});
    else
      world_->updateSingleAabb(r.body.get());
  }
  if (r.hasPendingVelocity && !kinematic) {
    r.body->setLinearVelocity(bt::vec(r.pendingVelocity));
    r.body->activate(true);
  }
  r.hasPendingVelocity = false;
}

void PhysicsWorld::removeJoint(Joint& j) {
  bt::JointRecord& r = j.record();
  if (r.constraint && r.inWorld) world_->removeConstraint(r.constraint.get());
  r.constraint.reset();
  r.inWorld = false;
  r.builtA = r.builtB = nullptr;
}

void PhysicsWorld::syncJoint(Joint& j) {
  bt::JointRecord& r = j.record();
  RigidBody* own = j.body();
  RigidBody* other = j.connectedBody.get();
  const char* problem = nullptr;
  if (!own)
    problem = "has no rigid body on its object to link";
  else if (other == own)
    problem = "links its body to itself";
  if (problem) {
    if (!r.problemReported)
      log().error("Joint on '{}' {}; it links nothing", j.gameObject().path(), problem);
    r.problemReported = true;
    removeJoint(j);
    return;
  }
  r.problemReported = false;
  if (other) r.hadConnected = true;
  const bool toWorld = !other && !r.hadConnected;
  // The joint's frame on this body: at the anchor, its x axis along the twist axis.
  const Transform& t = own->transform();
  const float length = glm::length(j.axis);
  const Vec3 axis = length > 1e-4f ? j.axis / length : Vec3{1, 0, 0};
  const btTransform frameA(shortestArcQuat(btVector3(1, 0, 0), bt::vec(axis)),
                           bt::vec(j.anchor * t.lossyScale()));
  // Its frame on the connected body, from where the two objects stand the first time both are
  // there (the scene's pose, also for a ragdoll whose bodies join the world only on its death).
  const std::array<float, 6> frameKey{j.anchor.x, j.anchor.y, j.anchor.z,
                                      j.axis.x,   j.axis.y,   j.axis.z};
  if ((toWorld || other) && (!r.framed || r.framedFor != other || r.frameKey != frameKey)) {
    const btTransform where = bt::pose(t.position(), t.rotation()) * frameA;
    const Transform* b = other ? &other->transform() : nullptr;
    r.connectedFrame = b ? bt::pose(b->position(), b->rotation()).inverse() * where : where;
    r.framed = true;
    r.framedFor = other;
    r.frameKey = frameKey;
  }

  const bt::BodyRecord& a = own->record();
  const bool active = j.isActiveAndEnabled() && !j.gameObject().destroying() && a.inWorld &&
                      (toWorld || (other && other->record().inWorld));
  if (!active) {
    removeJoint(j);
    return;
  }
  btRigidBody& bodyA = *a.body;
  btRigidBody& bodyB = toWorld ? btTypedConstraint::getFixedBody() : *other->record().body;
  const std::array<float, 9> key{j.anchor.x,   j.anchor.y,   j.anchor.z,
                                 j.axis.x,     j.axis.y,     j.axis.z,
                                 j.swingLimit, j.twistLimit, j.enableCollision ? 1.0f : 0.0f};
  if (r.constraint && r.builtA == &bodyA && r.builtB == &bodyB &&
      std::memcmp(key.data(), r.key.data(), sizeof key) == 0)
    return;
  removeJoint(j);
  r.constraint = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, r.connectedFrame);
  const float swing = std::clamp(j.swingLimit, 0.0f, 175.0f) * kDegToRad;
  const float twist = std::clamp(j.twistLimit, 0.0f, 175.0f) * kDegToRad;
  r.constraint->setLimit(swing, swing, twist);
  // At the world's error reduction a chain of light parts whipping about drifts apart by
  // several centimetres; its joints close their gaps faster.
  for (int axis = 0; axis < 3; ++axis)
    r.constraint->setParam(BT_CONSTRAINT_ERP, 0.9f, axis);
  world_->addConstraint(r.constraint.get(), !j.enableCollision);
  bodyA.activate(true);
  if (!toWorld) bodyB.activate(true);
  r.inWorld = true;
  r.builtA = &bodyA;
  r.builtB = &bodyB;
  r.key = key;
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
    const bt::ColliderRecord& r = mover->record();
    if (!r.object || !r.inWorld) continue;
    const btBroadphaseProxy& proxy = *r.object->getBroadphaseHandle();
    const Vec3 lo = bt::vec(proxy.m_aabbMin), hi = bt::vec(proxy.m_aabbMax);
    for (const Moved& m : moved_) {
      const bool near =
          glm::all(glm::lessThanEqual(m.lo, hi)) && glm::all(glm::lessThanEqual(lo, m.hi));
      if (m.collider == mover->ground()) {
        mover->rideWith(*m.collider, m.from, m.to, dt);
      } else if (near) {
        mover->disturb();
        mover->pushedBy(*m.collider, *m.object, m.from, m.to);
      }
    }
  }
}

void PhysicsWorld::simulate() {
  accumulator_ += engine_.time().deltaTime();
  const double step = settings_.fixedTimeStep;
  const bool idle = nothingToSimulate();
  int steps = 0;
  while (accumulator_ >= step && steps < settings_.maxStepsPerFrame) {
    if (!idle) world_->stepSimulation(static_cast<btScalar>(step), 0, static_cast<btScalar>(step));
    accumulator_ -= step;
    ++steps;
  }
  if (steps == settings_.maxStepsPerFrame) accumulator_ = std::min(accumulator_, step);
}

bool PhysicsWorld::nothingToSimulate() const {
  // Without a dynamic body and without a broadphase pair (movers, static and kinematic geometry
  // pair with dynamic bodies only), a step moves nothing and meets nothing, yet costs several
  // passes over every object in the world: a level of static geometry and movers skips it.
  if (world_->getPairCache()->getNumOverlappingPairs() > 0) return false;
  for (RigidBody* b : bodies_) {
    const bt::BodyRecord& r = b->record();
    if (r.inWorld && !r.kinematic) return false;
  }
  return true;  // kinematic bodies are placed at the sync, not by the step
}

void PhysicsWorld::orderBodies() {
  // A dynamic body written back moves its children with it: parents go first, so a chain of
  // bodies (a ragdoll) is written as the simulation left it.
  const Scene* scene = engine_.scene();
  if (!scene || bodiesOrdered_ == scene->hierarchyVersion()) return;
  std::sort(bodies_.begin(), bodies_.end(), [scene](const RigidBody* a, const RigidBody* b) {
    return scene->hierarchyOrder(a->gameObject()) < scene->hierarchyOrder(b->gameObject());
  });
  bodiesOrdered_ = scene->hierarchyVersion();
}

void PhysicsWorld::writeBack() {
  orderBodies();
  for (RigidBody* b : bodies_) {
    const bt::BodyRecord& r = b->record();
    if (!r.inWorld || r.kinematic) continue;
    const btTransform& pose = r.body->getWorldTransform();
    Transform& t = b->transform();
    t.setPosition(bt::vec(pose.getOrigin()));
    t.setRotation(bt::quat(pose.getRotation()));
  }
}

void PhysicsWorld::noticeBodiesNearMovers() {
  // Movers pair with dynamic bodies alone, and only where their boxes overlap: each pair with an
  // awake body is a body that may have moved up to a mover since its last move.
  if (movers_.empty()) return;
  const btBroadphasePairArray& pairs = world_->getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    const btBroadphaseProxy* a = pairs[i].m_pProxy0;
    const btBroadphaseProxy* b = pairs[i].m_pProxy1;
    if (b->m_collisionFilterGroup & kMoverGroup) std::swap(a, b);
    if (!(a->m_collisionFilterGroup & kMoverGroup)) continue;
    if (!static_cast<const btCollisionObject*>(b->m_clientObject)->isActive()) continue;
    if (auto* mover = static_cast<CharacterControl*>(
            colliderOf(static_cast<const btCollisionObject*>(a->m_clientObject))))
      mover->bodyNear();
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
  for (Collider* c : triggers_) {
    RigidBody* body = c->attachedRigidbody();
    const btCollisionObject* object =
        body && body->record().inWorld ? static_cast<btCollisionObject*>(body->record().body.get())
                                       : (c->record().inWorld ? c->record().object.get() : nullptr);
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

bool PhysicsWorld::raycastAgainst(const Collider& target, Vec3 origin, Vec3 direction,
                                  RaycastHit& hit, float maxDistance) {
  checkFinite(origin, "origin");
  const Vec3 dir = checkedDirection(direction);
  const float distance = checkedDistance(maxDistance);
  if (dirty_) sync();
  const RigidBody* body = target.attachedRigidbody();
  const btCollisionObject* object =
      body && body->record().inWorld
          ? body->record().body.get()
          : (target.record().inWorld ? target.record().object.get() : nullptr);
  if (!object) return false;
  const bt::RayHit ray = bt::castRayAgainst(*object, origin, origin + dir * distance);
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
