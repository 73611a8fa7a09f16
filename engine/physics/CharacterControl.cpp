#include "engine/physics/CharacterControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/loop/Engine.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletQueries.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WorldRecords.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {

constexpr int kIterations = 5;            // slide iterations per pass
constexpr int kRecoveryRounds = 4;        // push-out rounds when starting inside geometry
constexpr float kTiny = 1.0e-5f;          // m
constexpr float kPenetration = 1.0e-4f;   // m: deeper overlaps are pushed out
constexpr float kLevel = 0.9999f;         // normals this close to up are level ground
constexpr float kStepTolerance = 0.001f;  // m a step may exceed the step offset by
constexpr float kEdgeRounding = 0.05f;    // m: more than the rounding of shapes' edges

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

using bt::colliderOf;

// Overlaps deeper than kPenetration, as push-out vectors for the capsule. Dynamic bodies do
// not count: the simulation moves them out of the capsule, never the other way round.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  bt::Filter filter;
  Vec3 push{0, 0, 0};
  float deepest = 0;
  explicit PenetrationCallback(const bt::Filter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float depth = -cp.getDistance();
    if (depth <= kPenetration) return 0;
    // The normal points from B to A: out of the other object when the capsule is A.
    const Vec3 n =
        bt::vec(cp.m_normalWorldOnB) * (a->getCollisionObject() == filter.self ? 1.0f : -1.0f);
    if (depth > deepest) {
      deepest = depth;
      push = n * depth;
    }
    return 0;
  }
};

}  // namespace

const ComponentType* const CharacterControl::kRegistration =
    registerComponent<CharacterControl>("CharacterControl", [](auto& t) {
      t.doc(
          "The capsule mover of the player: slides along what it touches, climbs steps, refuses "
          "slopes steeper than its limit.");
      registerColliderFields(t);
      t.field("height", &CharacterControl::height_).range(0.001, 1e4).unit("m");
      t.field("radius", &CharacterControl::radius_).range(0.001, 1e4).unit("m");
      t.field("slopeLimit", &CharacterControl::slopeLimit).range(0, 90).unit("deg");
      t.field("stepOffset", &CharacterControl::stepOffset).range(0, 1e4).unit("m");
      t.field("skinWidth", &CharacterControl::skinWidth).range(0, 1).unit("m");
      t.field("minMoveDistance", &CharacterControl::minMoveDistance).range(0, 1e4).unit("m");
      t.field("velocity", &CharacterControl::velocity_).runtimeOnly();
      t.field("collisionFlags", &CharacterControl::flags_).runtimeOnly();
    });

struct CharacterControl::Sweep {
  bool hit = false;
  float fraction = 1;
  Vec3 normal{0, 0, 0};
  Vec3 point{0, 0, 0};
  Collider* collider = nullptr;
};

struct CharacterControl::Pass {
  bool ground = false;  // stopped on a walkable surface going down
  bool steep = false;   // touched a surface steeper than the slope limit going down
  // The highest a step's edge may be (world y) to stand on it: no higher than the step offset
  // above the ground the move started from, or lifting and resting on the rim would ratchet the
  // capsule up steps of any height, frame by frame.
  float edgeTop = std::numeric_limits<float>::infinity();
  float highestContact = -std::numeric_limits<float>::infinity();  // world y
  Sweep groundHit;                                                 // what it stopped on, going down
};

CharacterControl::~CharacterControl() = default;

void CharacterControl::setHeight(float height) {
  if (!(height > 0) || !std::isfinite(height))
    throw ArgumentError("The capsule height must be finite and > 0, not " + std::to_string(height));
  height_ = height;
}

void CharacterControl::setRadius(float radius) {
  if (!(radius > 0) || !std::isfinite(radius))
    throw ArgumentError("The capsule radius must be finite and > 0, not " + std::to_string(radius));
  radius_ = radius;
}

void CharacterControl::setCenter(Vec3 c) {
  if (!finite(c)) throw ArgumentError("The capsule centre must be finite");
  center = c;
}

BulletPtr<btCollisionShape> CharacterControl::makeShape(Vec3, Vec3& offset,
                                                        const char*& problem) const {
  offset = {0, 0, 0};
  if (!(radius_ > 0 && height_ > 0)) {
    problem = "a capsule needs a positive radius and height";
    return nullptr;
  }
  return BulletPtr<btCollisionShape>(new btCapsuleShape(radius_, segment()));
}

Vec3 CharacterControl::capsuleCenter() const {
  return transform().position() + rotate(transform().rotation(), center);
}

void CharacterControl::placeCapsule(Vec3 worldCenter) {
  transform().setPosition(worldCenter - rotate(transform().rotation(), center));
  placedAt_ = capsuleCenter();
  placedVersion_ = PhysicsWorld::current()->solidVersion();
  bt::ColliderRecord& r = record();
  if (r.object) {
    r.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::vec(worldCenter)));
    r.pose = {worldCenter, kIdentity};
    if (r.inWorld) PhysicsWorld::current()->bullet().updateSingleAabb(r.object.get());
  }
}

Vec3 CharacterControl::shapeScale() const {
  return {1, 1, 1};  // sized by its own fields
}

bool CharacterControl::reshape(btCollisionShape& shape) const {
  // Stance changes resize the capsule every frame: in place, without allocating.
  static_cast<btCapsuleShape&>(shape) = btCapsuleShape(radius_, segment());
  return true;
}

Pose CharacterControl::shapePose(Vec3) const {
  return {capsuleCenter(), kIdentity};  // upright whatever its object's turn
}

void CharacterControl::disturb() {
  placedVersion_ = 0;
}

void CharacterControl::bodyNear() {
  bodyNear_ = true;
}

bt::Filter CharacterControl::blockers(bool staticOrKinematicOnly) const {
  // Everything solid but the capsule itself (and what carries or pushes it), whatever its layer.
  return {.triggers = QueryTriggers::Ignore,
          .self = record().object.get(),
          .skip = std::span<Collider* const>(&ignored_, ignored_ ? 1 : 0),
          .staticOrKinematicOnly = staticOrKinematicOnly};
}

void CharacterControl::recoverFromPenetration(Vec3& pos) {
  btDiscreteDynamicsWorld& world = PhysicsWorld::current()->bullet();
  for (int round = 0; round < kRecoveryRounds; ++round) {
    btCollisionObject& self = *record().object;
    self.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::vec(pos)));
    PenetrationCallback callback(blockers(true));
    world.contactTest(&self, callback);
    if (callback.deepest <= kPenetration) break;
    pos += callback.push;
  }
}

CharacterControl::Sweep CharacterControl::sweep(Vec3 from, Vec3 to) {
  ++sweeps_;
  // The live shape: Move brought it up to date with the height and radius first.
  const bt::CapsuleHit hit =
      candidateCount_ >= 0
          ? bt::castCapsule(std::span(candidates_.data(), static_cast<size_t>(candidateCount_)),
                            capsuleShape(), from, to)
          : bt::castCapsule(PhysicsWorld::current()->bullet(), capsuleShape(), from, to,
                            blockers(false));
  Sweep s;
  if (!hit.object) return s;
  s.hit = true;
  s.fraction = hit.fraction;
  s.normal = hit.normal;
  s.point = hit.point;
  s.collider = colliderOf(hit.object);
  return s;
}

const btCapsuleShape& CharacterControl::capsuleShape() const {
  return static_cast<const btCapsuleShape&>(*record().shape);
}

void CharacterControl::classify(Vec3 normal, int& flags) const {
  // Where on the capsule the contact lies, read from its normal: the lower hemisphere faces
  // down onto what it touches, the upper one up, the cylinder sideways.
  constexpr float kFlat = 1.0e-3f;
  if (normal.y > kFlat)
    flags |= kCollidedBelow;
  else if (normal.y < -kFlat)
    flags |= kCollidedAbove;
  else
    flags |= kCollidedSides;
}

Vec3 CharacterControl::moveAndSlide(Vec3 pos, Vec3 motion, PassKind kind, Pass& pass) {
  const float cosLimit = std::cos(slopeLimit * kDegToRad);
  Vec3 remaining = motion;
  Vec3 previousNormal{0, 0, 0};
  for (int i = 0; i < kIterations; ++i) {
    const float dist = glm::length(remaining);
    if (dist < kTiny) break;
    const Vec3 dir = remaining / dist;
    // Look a skin width further, so a surface within the skin counts as touched.
    const Sweep s = sweep(pos, pos + dir * (dist + skinWidth));
    if (!s.hit) {
      pos += remaining;
      break;
    }
    pass.highestContact = std::max(pass.highestContact, s.point.y);
    const float travel = std::max(0.0f, s.fraction * (dist + skinWidth) - skinWidth);
    pos += dir * std::min(travel, dist);
    remaining = dir * std::max(0.0f, dist - travel);
    // Record the touch once per collider.
    if (s.collider) {
      bool known = false;
      for (int t = 0; t < touchCount_; ++t)
        known = known || touches_[static_cast<size_t>(t)].collider == s.collider;
      if (!known && touchCount_ < kMaxTouches)
        touches_[static_cast<size_t>(touchCount_++)] = {s.collider, s.normal, s.point};
    }
    classify(s.normal, flags_);

    // The lift stops at what it meets: sliding along a ceiling's edge would push the capsule
    // back from under it.
    if (kind == PassKind::Lift) break;
    Vec3 n = s.normal;
    const bool walkable = n.y >= cosLimit - 1e-6f;
    if (kind == PassKind::Down) {
      // Resting on an edge (a step's) is standing, though the contact there is angled.
      if (walkable || (s.point.y <= pass.edgeTop + kEdgeRounding &&
                       standsOn(faceUnder(s.point, n), pass.edgeTop, cosLimit))) {
        pass.ground = true;
        pass.groundHit = s;
        keepSkin(pos, s.fraction * (dist + skinWidth));
        break;  // stands on it
      }
      pass.steep = true;  // slides down along it
    } else if (kind == PassKind::Side && n.y > -0.01f &&
               (!walkable || (n.y < kLevel && faceAhead(s.point, n).normal.y < cosLimit - 1e-6f))) {
      // Too steep to climb: a wall going up, so sliding along it gains no height. The rounded
      // bottom touching a step's edge sees a gentle normal there; the face behind the edge, the
      // step's riser, decides, or the capsule would ride up steps higher than its offset.
      const Vec3 flat{n.x, 0, n.z};
      const float len = glm::length(flat);
      if (len < kTiny) break;
      n = flat / len;
    }
    Vec3 slid = remaining - glm::dot(remaining, n) * n;
    // Between two planes, follow their crease instead of bouncing back into the first.
    if (i > 0 && glm::dot(slid, previousNormal) < 0) {
      Vec3 crease = glm::cross(previousNormal, n);
      const float len = glm::length(crease);
      if (len < kTiny) break;
      crease /= len;
      slid = crease * glm::dot(remaining, crease);
    }
    previousNormal = n;
    remaining = slid;
  }
  return pos;
}

void CharacterControl::gatherCandidates(Vec3 pos, Vec3 horizontal, float vertical) {
  // Every sweep of the move stays within the lift, the sideways reach and the drop of where it
  // starts (sliding only shortens them), a skin width further, and the skin kept under it.
  const float offset = std::max(0.0f, stepOffset), reach = glm::length(horizontal);
  const float margin = 2 * skinWidth + 0.01f;
  const Vec3 extent = Vec3{radius_, segment() * 0.5f + radius_, radius_} + margin;
  const Vec3 lo = pos - extent - Vec3{reach, std::max(0.0f, -vertical) + offset, reach};
  const Vec3 hi = pos + extent + Vec3{reach, std::max(0.0f, vertical) + offset, reach};
  candidateCount_ = bt::gather(PhysicsWorld::current()->bullet(), lo, hi, blockers(false),
                               std::span(candidates_.data(), candidates_.size()));
}

void CharacterControl::keepSkin(Vec3& pos, float gap) {
  // Ground closer than the skin width, come under the capsule by a sideways move over its edge
  // or by geometry moving past: back up to the skin width where nothing above is in the way,
  // or the capsule would keep the smaller gap for as long as it walks on.
  constexpr float kClose = 5.0e-4f;  // m
  const float rise = skinWidth - gap;
  if (rise < kClose) return;
  const Sweep up = sweep(pos, pos + kUp * (rise + skinWidth));
  pos.y += up.hit ? std::clamp(up.fraction * (rise + skinWidth) - skinWidth, 0.0f, rise) : rise;
}

CharacterControl::Face CharacterControl::faceAhead(Vec3 point, Vec3 contactNormal) {
  // A short level ray just below the contact, from the capsule's side into the surface.
  const Vec3 outward = normalizeSafe(Vec3{contactNormal.x, 0, contactNormal.z});
  const Vec3 from = point + outward * 0.02f - kUp * 0.005f;
  return face(from, from - outward * 0.05f, {contactNormal, point});
}

CharacterControl::Face CharacterControl::faceUnder(Vec3 point, Vec3 contactNormal) {
  // A short ray down just inside the touched surface finds the face the contact belongs to. It
  // goes in further than the rounding the physics gives shapes' edges, where rays slip past.
  const Vec3 inward = -normalizeSafe(Vec3{contactNormal.x, 0, contactNormal.z});
  const Vec3 from = point + inward * 0.05f + kUp * 0.05f;
  return face(from, from - kUp * 0.1f, {contactNormal, point});
}

CharacterControl::Face CharacterControl::face(Vec3 from, Vec3 to, Face fallback) {
  const bt::RayHit ray = bt::castRay(PhysicsWorld::current()->bullet(), from, to, blockers(false));
  return ray.object ? Face{ray.normal, ray.point} : fallback;
}

bool CharacterControl::standsOn(const Face& f, float edgeTop, float cosLimit) {
  return f.normal.y >= cosLimit - 1e-6f && f.point.y <= edgeTop;
}

int CharacterControl::Move(Vec3 displacement) {
  if (!finite(displacement))
    throw ArgumentError("The capsule mover on '" + gameObject().path() +
                        "' was asked to move by a non-finite displacement");
  flags_ = kCollidedNone;
  touchCount_ = 0;
  sweeps_ = 0;
  if (!isActiveAndEnabled()) {
    velocity_ = kept_ = {0, 0, 0};
    ground_.reset();
    return flags_;
  }
  PhysicsWorld* world = PhysicsWorld::current();
  if (!world)
    throw MissingReferenceError("The capsule mover on '" + gameObject().path() +
                                "' needs a running physics world");
  world->sync(*this);
  if (!record().object || !record().inWorld) {
    velocity_ = {0, 0, 0};
    return flags_;
  }

  const Vec3 start = capsuleCenter();
  Vec3 pos = start;
  if (start != placedAt_ || world->solidVersion() != placedVersion_) recoverFromPenetration(pos);

  const float dt = engine::time().deltaTime();
  displacement += kept_ * dt;  // off moving geometry, its velocity goes on until landing
  const float length = glm::length(displacement);
  Vec3 end = pos;
  if (length >= minMoveDistance && length > 0) {
    const float vertical = displacement.y;
    const Vec3 horizontal{displacement.x, 0, displacement.z};
    const bool sideways = glm::length(horizontal) > kTiny;

    // Ground level under the capsule's bottom, which rests a skin width above it.
    const float ground = pos.y - (segment() * 0.5f + radius_) - skinWidth;
    const float climb = std::max(0.0f, stepOffset) + kStepTolerance;
    struct Attempt {
      Vec3 end;
      Pass side, down;
    };
    auto attempt = [&](float stepLift, bool sideFree) {
      flags_ = kCollidedNone;
      touchCount_ = 0;
      Attempt a;
      a.down.edgeTop = ground + climb;
      Pass up;
      Vec3 p = pos;
      if (vertical > 0)
        p = moveAndSlide(p, kUp * vertical, PassKind::Up, up);
      else if (stepLift > 0)
        p = moveAndSlide(p, kUp * stepLift, PassKind::Lift, up);
      const float lifted = vertical > 0 ? 0.0f : p.y - pos.y;
      if (sideFree)
        p += horizontal;
      else if (sideways)
        p = moveAndSlide(p, horizontal, PassKind::Side, a.side);
      const float drop = std::max(0.0f, -vertical) + lifted;
      if (drop > 0) p = moveAndSlide(p, -kUp * drop, PassKind::Down, a.down);
      a.end = p;
      return a;
    };

    gatherCandidates(pos, horizontal, vertical);
    const float stepLift = vertical <= 0 && sideways ? std::max(0.0f, stepOffset) : 0.0f;
    // Walking on open ground, nothing is in the way sideways at the capsule's own height: there
    // is no step to climb, and the lift and its drop are saved.
    bool openGround = false;
    if (stepLift > 0) {
      const float reach = glm::length(horizontal);
      openGround = !sweep(pos, pos + horizontal * ((reach + skinWidth) / reach)).hit;
    }
    Attempt result = attempt(openGround ? 0.0f : stepLift, openGround);
    if (stepLift > 0 && !openGround) {
      // The lift is undone, and the move redone flat, when stepping
      // - lands on a slope too steep to stand on, higher than it started (it would climb it);
      // - ends on ground more than the step offset above where it started: a step a little
      //   higher than the offset, which the lifted bottom cleared or whose edge its rounding
      //   rested on;
      // - is blocked sideways above the capsule's unlifted top, where the flat move may pass:
      //   under a ceiling lower than the capsule's top plus the offset, the lift runs into the
      //   ceiling's face. The flat move is then taken only if it gets further.
      const bool steepStep =
          result.down.steep && !result.down.ground && result.end.y > pos.y + kTiny;
      // A contact on a rounded edge lies below the face it belongs to: near the limit, the face
      // decides.
      const Sweep& rest = result.down.groundHit;
      const bool tooHigh = result.down.ground && rest.point.y > ground + climb - kEdgeRounding &&
                           !standsOn(faceUnder(rest.point, rest.normal), ground + climb, -1.0f);
      const float top = pos.y + segment() * 0.5f + radius_;
      const bool blockedAbove = result.side.highestContact > top + skinWidth;
      if (steepStep || tooHigh || blockedAbove) {
        const int liftedFlags = flags_, liftedTouchCount = touchCount_;
        const std::array<Touch, kMaxTouches> liftedTouches = touches_;
        const Attempt flat = attempt(0.0f, false);
        const auto progress = [&](const Attempt& a) { return glm::dot(a.end - pos, horizontal); };
        if (steepStep || tooHigh || progress(flat) > progress(result) + kTiny) {
          result = flat;
        } else {
          flags_ = liftedFlags;
          touchCount_ = liftedTouchCount;
          touches_ = liftedTouches;
        }
      }
    }
    end = result.end;
    candidateCount_ = -1;
    keepGround(result.down.ground, result.down.groundHit);
    bodyNear_ = false;  // the move saw the bodies where they are
  }
  placeCapsule(end);

  velocity_ = dt > 0 ? (end - start) / dt : Vec3{0, 0, 0};
  reportHits(length > 0 ? displacement / length : Vec3{0, 0, 0}, length);
  return flags_;
}

void CharacterControl::keepGround(bool stood, const Sweep& on) {
  groundPoint_ = on.point;
  groundNormal_ = on.normal;
  if (stood) {
    kept_ = {0, 0, 0};  // landed
  } else {
    // Stepping or jumping off geometry that carried the capsule this frame keeps its velocity.
    if (ground_ && carriedFrame_ == engine::time().frameCount()) kept_ = groundVelocity_;
    // Walls and ceilings met in the air take the part of it that runs into them.
    for (int t = 0; t < touchCount_; ++t) {
      const Vec3 n = touches_[static_cast<size_t>(t)].normal;
      const float into = glm::dot(kept_, n);
      if (into < 0 && n.y < std::cos(slopeLimit * kDegToRad)) kept_ -= into * n;
    }
  }
  ground_ = stood ? on.collider : nullptr;
}

CharacterControl::GroundContact CharacterControl::groundContact() const {
  Collider* on = ground_.get();
  if (!on) return {};
  const PhysicsWorld* world = PhysicsWorld::current();
  const Vec3 centre = capsuleCenter();
  const Vec3 off = groundPoint_ - centre;
  return {.collider = on,
          .point = groundPoint_,
          .normal = groundNormal_,
          .underCentre = groundNormal_.y >= kLevel && off.x * off.x + off.z * off.z < 1e-6f,
          .current = world && !bodyNear_ && centre == placedAt_ &&
                     placedVersion_ == world->solidVersion()};
}

bool CharacterControl::groundRay(Vec3 from, float maxDistance, LayerMask mask,
                                 RaycastHit& hit) const {
  const GroundContact contact = groundContact();
  if (!contact.current || !contact.underCentre || contact.collider->isTrigger ||
      !(mask & layerBit(contact.collider->gameObject().layer())))
    return false;
  // On the axis between the centre and the contact: the down pass swept all of that way clear.
  const Vec3 centre = placedAt_;
  const float dx = from.x - centre.x, dz = from.z - centre.z;
  if (dx * dx + dz * dz > 1e-8f || from.y > centre.y || from.y < contact.point.y) return false;
  return PhysicsWorld::current()->raycastAgainst(*contact.collider, from, kDown, hit, maxDistance);
}

void CharacterControl::carry(Vec3 by, const Collider& source) {
  const int flags = flags_, touchCount = touchCount_;
  ignored_ = const_cast<Collider*>(&source);
  Pass pass;
  const Vec3 end = moveAndSlide(capsuleCenter(), by, PassKind::Carried, pass);
  ignored_ = nullptr;
  flags_ = flags;
  touchCount_ = touchCount;
  placeCapsule(end);
  placedVersion_ = 0;  // something else may have moved into the capsule at this sync
}

void CharacterControl::rideWith(const Collider& ground, const Pose& from, const Pose& to,
                                float dt) {
  if (!record().object || !record().inWorld) return;
  const Vec3 p = capsuleCenter();
  const Vec3 by = to.apply(from.toLocal(p)) - p;
  // The turn about the vertical: where the geometry's turn takes a level direction.
  const Vec3 ahead = rotate(to.rotation * inverse(from.rotation), kForward);
  const float yaw = std::atan2(ahead.x, ahead.z) * kRadToDeg;
  if (std::abs(yaw) > 1e-4f && (ahead.x != 0 || ahead.z != 0)) {
    transform().setRotation(angleAxis(yaw, kUp) * transform().rotation());
    placeCapsule(p);  // turning about the object's origin must not move the capsule
  }
  if (glm::dot(by, by) > kTiny * kTiny) carry(by, ground);
  placedVersion_ = 0;  // something else may have moved into the capsule at this sync
  groundVelocity_ = dt > 0 ? by / dt : Vec3{0, 0, 0};
  carriedFrame_ = engine::time().frameCount();
}

void CharacterControl::pushedBy(const Collider& other, const btCollisionObject& object,
                                const Pose& from, const Pose& to) {
  if (!record().object || !record().inWorld) return;
  const Vec3 p = capsuleCenter();
  // How it moves where the capsule is; seen from it, the capsule comes the other way.
  const Vec3 motion = to.apply(from.toLocal(p)) - p;
  const float length = glm::length(motion);
  if (length < kTiny) return;
  const Vec3 dir = motion / length;
  const Vec3 back = p - dir * (length + skinWidth);
  const bt::CapsuleHit hit = bt::castCapsuleAgainst(object, bt::pose(from.position, from.rotation),
                                                    capsuleShape(), p, back);
  if (!hit.object) return;
  // It meets the capsule after `travel` and drives it on for the rest, to a skin width ahead.
  const float travel = std::max(0.0f, hit.fraction * (length + skinWidth) - skinWidth);
  if (travel < length) carry(dir * (length - travel), other);
}

CharacterControl::Contact CharacterControl::contact(int i) const {
  if (i < 0 || i >= touchCount_)
    throw OutOfRangeError("Contact " + std::to_string(i) + " of " + std::to_string(touchCount_));
  const Touch& t = touches_[static_cast<size_t>(i)];
  return {t.point, t.normal};
}

void CharacterControl::reportHits(Vec3 direction, float length) {
  GameObject& object = gameObject();
  for (int t = 0; t < touchCount_; ++t) {
    const Touch touch = touches_[static_cast<size_t>(t)];
    ControllerHit hit{touch.normal,
                      touch.point,
                      touch.collider,
                      &touch.collider->gameObject(),
                      touch.collider->attachedRigidbody(),
                      direction,
                      length,
                      this};
    for (size_t i = 0; i < object.components().size(); ++i) {
      Component* c = object.components()[i].get();
      callGuarded([&] { c->onControllerHit(hit); });
    }
  }
}

}  // namespace engine
