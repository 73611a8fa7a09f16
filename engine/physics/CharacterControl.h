#pragma once
// The capsule mover: an upright capsule moved by explicit displacements that slides along what
// it touches, climbs steps up to the step offset, treats slopes steeper than the slope limit as
// walls going up (yet moves down them), never tunnels, and reports what it touched.
//
// It is itself a collider on its object's layer (rays and overlaps find it), it is never pushed
// by dynamic bodies, and it raises trigger hooks. While disabled it takes part in nothing and
// Move does nothing.
//
// Moving geometry (kinematic bodies, static colliders moved by code) carries the capsule that
// stands on it, moving it and turning it about the vertical with it, and pushes the capsule out
// of its way when it moves into it. The physics world does both at its sync, by sweeps, so a
// fast or thin platform never passes through the capsule. Stepping or jumping off moving
// geometry keeps its velocity until the capsule lands.

#include <algorithm>
#include <array>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

class btCapsuleShape;

namespace engine {
namespace bt {
struct Filter;
}

struct ComponentType;

enum CollisionFlags : int {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4
};

// One touched collider, reported to the mover's object inside Move.
struct ControllerHit {
  Vec3 normal;         // points away from the touched surface
  Vec3 point;          // on the touched surface (world, m)
  Collider* collider;  // what was touched
  GameObject* gameObject;
  RigidBody* rigidbody;  // the touched collider's body, or null
  Vec3 moveDirection;    // unit direction of the whole move
  float moveLength;      // length of the whole move (m)
  class CharacterControl* controller;
};

class CharacterControl : public Collider {
 public:
  // --- Designer fields ---
  float slopeLimit = 45.0f;        // degrees: steeper surfaces are not climbed
  float stepOffset = 0.3f;         // m: the highest step climbed
  float skinWidth = 0.02f;         // m: the gap kept to surfaces
  float minMoveDistance = 0.001f;  // m: shorter moves are ignored

  // --- Shape; changes take effect at once ---
  float height() const { return height_; }  // m, hemispheres included, as set
  float radius() const { return radius_; }  // m
  // A height below twice the radius is kept as set, and the capsule is then a sphere of the
  // radius. Non-positive or non-finite values are refused with ArgumentError and the shape kept.
  void setHeight(float height);
  void setRadius(float radius);
  void setCenter(Vec3 center);  // local offset; ArgumentError when not finite

  // Moves by `displacement` (m, world) and returns the collision flags of this move. A
  // non-finite displacement is refused with ArgumentError and nothing moves.
  int Move(Vec3 displacement);
  // The flags of the last move.
  int collisionFlags() const { return flags_; }
  bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
  // The displacement the last move achieved, divided by that frame's time (m/s): what the
  // capsule moved by itself, not what carried it.
  Vec3 velocity() const { return velocity_; }
  // What the last move stood on, or null (in the air, disabled, or not moved yet).
  Collider* ground() const { return ground_.get(); }
  // The velocity kept from moving geometry after stepping or jumping off it (m/s): added to
  // every move until the capsule lands, less what walls and ceilings take from it.
  Vec3 keptVelocity() const { return kept_; }
  // Capsule sweeps the last move cost (for measurements).
  int lastMoveSweeps() const { return sweeps_; }
  // What the last move touched, one contact per collider (at most 16), for drawing and
  // inspection: the point on the surface and the normal out of it (world). The colliders
  // touched may be gone since.
  struct Contact {
    Vec3 point;
    Vec3 normal;
  };
  int contactCount() const { return touchCount_; }
  Contact contact(int i) const;

  // --- Ground contact ---
  // Where the last move's down pass stood on its ground.
  struct GroundContact {
    Collider* collider = nullptr;  // null: the last move did not end on the ground
    Vec3 point{0, 0, 0};           // the contact (world, m)
    Vec3 normal{0, 0, 0};          // of the contact, out of the ground
    bool underCentre = false;      // straight under the capsule's centre, on level ground
    // The capsule is where that move left it, and nothing has moved near it since.
    bool current = false;
  };
  GroundContact groundContact() const;
  // What physics::raycast straight down from `from` (triggers ignored) hits first, answered from
  // the ground contact without searching the world, when that is sure to be the same answer:
  // the contact is current and under the capsule's centre, `from` lies on the capsule's axis
  // (within 0.1 mm) between its centre and the contact, and the ground is on a layer of `mask`.
  // Nothing else can then lie on the way, and `hit` is the ground's hit as the ray reports it.
  // False when it cannot be sure, or the ground lies beyond `maxDistance`: cast the ray.
  bool groundRay(Vec3 from, float maxDistance, LayerMask mask, RaycastHit& hit) const;

  ~CharacterControl() override;
  bool isMover() const override { return true; }

  // --- Moving geometry; the physics world calls these at its sync ---
  // What the capsule stands on moved from `from` to `to`: the capsule goes with it, swept, and
  // turns with its turn about the vertical. `dt` (s) is the time the motion took.
  void rideWith(const Collider& ground, const Pose& from, const Pose& to, float dt);
  // Other geometry moved from `from` to `to` near the capsule: if it ran into the capsule on the
  // way, the capsule is pushed ahead of it, swept.
  void pushedBy(const Collider& other, const btCollisionObject& object, const Pose& from,
                const Pose& to);
  // Geometry moved near the capsule: the next move checks for overlaps first, and the ground
  // contact is no longer current.
  void disturb();
  // An awake body's box overlaps the capsule's: the ground contact is no longer current.
  void bodyNear();

  // --- What the physics world asks of a collider ---
  BulletPtr<btCollisionShape> makeShape(Vec3 scale, Vec3& offset,
                                        const char*& problem) const override;
  ShapeKey shapeKey() const override { return {radius_, height_}; }
  Vec3 shapeScale() const override;
  bool reshape(btCollisionShape& shape) const override;
  Pose shapePose(Vec3 offset) const override;

 private:
  struct Sweep;
  struct Pass;
  // Up: the rising part of a move; Lift: by the step offset; Side; Down; Carried: by moving
  // geometry, sliding like Up.
  enum class PassKind : uint8_t { Up, Lift, Side, Down, Carried };

  Vec3 capsuleCenter() const;
  const btCapsuleShape& capsuleShape() const;
  bt::Filter blockers(bool staticOrKinematicOnly) const;
  float segment() const {
    return std::max(0.0f, height_ - 2 * radius_);
  }  // between the hemispheres
  void placeCapsule(Vec3 worldCenter);
  void recoverFromPenetration(Vec3& pos);
  Sweep sweep(Vec3 from, Vec3 to);
  // What the sweeps of a move may meet, gathered once for all of them.
  void gatherCandidates(Vec3 pos, Vec3 horizontal, float vertical);
  Vec3 moveAndSlide(Vec3 pos, Vec3 motion, PassKind kind, Pass& pass);
  void classify(Vec3 normal, int& flags) const;
  // Raises the capsule standing `gap` (m) above its ground back to the skin width above it.
  void keepSkin(Vec3& pos, float gap);
  struct Face {
    Vec3 normal;
    Vec3 point;
  };
  // The face a contact belongs to: the one under it, or the one ahead of it.
  Face faceUnder(Vec3 point, Vec3 contactNormal);
  Face faceAhead(Vec3 point, Vec3 contactNormal);
  // The first face a ray from `from` to `to` meets, else `fallback`.
  Face face(Vec3 from, Vec3 to, Face fallback);
  // Whether a face is ground to stand on: walkable, and no higher than `edgeTop` (world y).
  static bool standsOn(const Face& f, float edgeTop, float cosLimit);
  void reportHits(Vec3 direction, float length);
  // Moves the capsule by `by` for moving geometry, sliding along everything but `source`, and
  // leaves the flags and touches of the last move as they were.
  void carry(Vec3 by, const Collider& source);
  void keepGround(bool stood, const Sweep& on);

  float height_ = 2.0f;
  float radius_ = 0.5f;
  // Where the last move left the capsule, and the world's solid version then (0 once geometry
  // moved near it): while both hold nothing can have moved into it, and the start-of-move
  // overlap test is skipped.
  Vec3 placedAt_{NAN, NAN, NAN};
  uint64_t placedVersion_ = 0;
  int flags_ = kCollidedNone;
  Vec3 velocity_{0, 0, 0};
  int sweeps_ = 0;
  // A collider the sweeps pass through: the geometry carrying or pushing the capsule.
  Collider* ignored_ = nullptr;
  // During a move, what its sweeps may meet (-1: too many, or not moving; sweeps search the
  // world).
  std::array<const btCollisionObject*, 32> candidates_{};
  int candidateCount_ = -1;

  // Moving geometry: what the last move stood on, its velocity where the capsule is when it
  // last carried it (and the frame it did), and the velocity kept after stepping off.
  Ref<Collider> ground_;
  Vec3 groundVelocity_{0, 0, 0};
  int64_t carriedFrame_ = -1;
  Vec3 kept_{0, 0, 0};
  // The ground contact of the last move, and whether an awake body came near since.
  Vec3 groundPoint_{0, 0, 0};
  Vec3 groundNormal_{0, 0, 0};
  bool bodyNear_ = false;

  // Touched colliders of the move in progress, one entry each.
  struct Touch {
    Collider* collider;
    Vec3 normal;
    Vec3 point;
  };
  static constexpr int kMaxTouches = 16;
  std::array<Touch, kMaxTouches> touches_{};
  int touchCount_ = 0;

  // In the class so that scene data reaches the shape and traces the state.
  static const ComponentType* const kRegistration;
};

}  // namespace engine
