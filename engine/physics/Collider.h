#pragma once
// Collision shapes as components. A collider follows its object's world pose and scale; on an
// object with a RigidBody it becomes the body's shape, otherwise it is static geometry. A
// trigger collider blocks nothing and reports overlaps instead. A disabled collider (or one on
// an inactive object) takes part in nothing.

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;
class btCapsuleShape;
class btCompoundShape;
class btRigidBody;

namespace engine {

// Owns a Bullet object without this header pulling in Bullet's own.
struct BulletDeleter {
  void operator()(btCollisionShape* p) const noexcept;
  void operator()(btCollisionObject* p) const noexcept;
  void operator()(btTriangleIndexVertexArray* p) const noexcept;
  void operator()(btCapsuleShape* p) const noexcept;
  void operator()(btCompoundShape* p) const noexcept;
  void operator()(btRigidBody* p) const noexcept;
};
template <class T>
using BulletPtr = std::unique_ptr<T, BulletDeleter>;

class RigidBody;
namespace bt {
struct ColliderRecord;
}

// Where a collision object sits in the world: position (m) and rotation, no scale.
struct Pose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};

  Vec3 apply(Vec3 local) const { return position + rotate(rotation, local); }
  Vec3 toLocal(Vec3 world) const { return rotate(inverse(rotation), world - position); }
  bool operator==(const Pose&) const = default;
};

class Collider : public Component {
 public:
  // --- Designer fields ---
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // offset of the shape in the object's local space (m)

  Collider();
  ~Collider() override;
  void onCreate() override;
  void onDestroy() override;
  void onEnable() override;
  void onDisable() override;

  // The body this collider shapes, or null for static geometry.
  RigidBody* attachedRigidbody() const;
  // The capsule mover moves itself: never a body's shape, never static geometry, and what code
  // does to it carries or pushes nothing. A virtual call rather than a type test, since the
  // world asks for every collider it syncs.
  virtual bool isMover() const { return false; }

  // --- What the physics world asks of a collider ---
  // The shape for the given world scale, with `center` not applied; null when the fields are
  // invalid (a zero or negative size), with `problem` saying why. `offset` is where the
  // shape's own origin sits in the object's scaled local space, for shapes not centred on it.
  virtual BulletPtr<btCollisionShape> makeShape(Vec3 scale, Vec3& offset,
                                                const char*& problem) const = 0;
  // The values makeShape depends on, to notice changes made after creation.
  using ShapeKey = std::array<float, 8>;  // the world compares it bit for bit
  virtual ShapeKey shapeKey() const = 0;
  // The scale the shape is made for: the object's, unless the shape ignores it.
  virtual Vec3 shapeScale() const;
  // Brings a shape this collider made up to date with changed fields in place, without
  // allocating, where its type can (false: the world makes a new one).
  virtual bool reshape(btCollisionShape& shape) const;
  // Where the shape sits in the world, its origin `offset` from the centre (scaled, local).
  virtual Pose shapePose(Vec3 offset) const;

  // The physics world's record of this collider (engine/physics/WorldRecords.h): its shape and
  // collision object, and what they were made from. Only the physics layer reads it.
  bt::ColliderRecord& record() const { return *record_; }

 private:
  // The body beside this collider as last looked up, and the object's component version then:
  // the world asks every frame for every collider.
  mutable RigidBody* attachedBody_ = nullptr;
  mutable uint32_t attachedVersion_ = ~0u;
  std::unique_ptr<bt::ColliderRecord> record_;
};

// The scene fields every collider shares; each collider type's registration starts with them.
template <class Builder>
void registerColliderFields(Builder& t) {
  t.field("isTrigger", &Collider::isTrigger);
  t.field("center", &Collider::center).unit("m");
}

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // edge lengths (m) before the object's scale

 protected:
  BulletPtr<btCollisionShape> makeShape(Vec3 scale, Vec3& offset,
                                        const char*& problem) const override;
  ShapeKey shapeKey() const override { return {size.x, size.y, size.z}; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // m, scaled by the largest axis of the object's scale

 protected:
  BulletPtr<btCollisionShape> makeShape(Vec3 scale, Vec3& offset,
                                        const char*& problem) const override;
  ShapeKey shapeKey() const override { return {radius}; }
};

// Upright along the object's local y axis.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // m
  float height = 2.0f;  // m, hemispheres included

 protected:
  BulletPtr<btCollisionShape> makeShape(Vec3 scale, Vec3& offset,
                                        const char*& problem) const override;
  ShapeKey shapeKey() const override { return {radius, height}; }
};

// Static triangle geometry; a rigid body cannot use it.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;    // local space (m)
  std::vector<int32_t> indices;  // three per triangle

  ~MeshCollider() override;

 protected:
  BulletPtr<btCollisionShape> makeShape(Vec3 scale, Vec3& offset,
                                        const char*& problem) const override;
  ShapeKey shapeKey() const override;

 private:
  mutable BulletPtr<btTriangleIndexVertexArray> mesh_;
};

// A height grid over x and z, for terrain. The grid's corner is at the object's origin.
class HeightfieldCollider : public Collider {
 public:
  int columns = 2;             // samples along x (>= 2)
  int rows = 2;                // samples along z (>= 2)
  Vec3 size{10, 1, 10};        // x extent, height of a sample of 1, z extent (m)
  std::vector<float> heights;  // rows x columns, row-major from -z to +z; 0..1 of size.y

 protected:
  BulletPtr<btCollisionShape> makeShape(Vec3 scale, Vec3& offset,
                                        const char*& problem) const override;
  ShapeKey shapeKey() const override;

 private:
  mutable std::vector<float> scaled_;  // what the shape reads, in metres
};

}  // namespace engine
