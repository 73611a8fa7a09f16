/*
 * Turns collider components into Bullet shapes and gives the physics world what it needs to place
 * them. Static initialisers register the shape types with checks that refuse bad fields at load,
 * and makeShape tests the fields again at run time. Creating, destroying or switching a collider
 * only tells the current world. The world's sync then compares shapeKey and shapeScale with its
 * record, calls makeShape when they differ, and places a collider that has no body with shapePose.
 * Mesh and height field shapes read memory their collider owns, so it must stay in place while the
 * shape is in use.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WorldRecords.h"
#include "engine/reflection/Registration.h"

namespace engine {

// --- Scene data: each shape's registration ---
namespace {

// The shape rules that do not depend on the object's scale, shared by the check at load and the
// shape built at run time (a script may still break them later).
const char* meshProblem(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices) {
  // The empty list needs its own test, since 0 % 3 is 0 and would pass as whole triangles.
  if (indices.empty() || indices.size() % 3 != 0)
    return "a mesh needs a non-empty index list with three indices per triangle";
  // Bullet reads vertices through these indices without a bounds check. With 4 vertices, 0 to 3
  // pass while 4 and -1 are refused.
  for (int32_t i : indices)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size())
      return "a mesh index points past its vertices";
  return nullptr;
}
const char* heightsProblem(int columns, int rows, const std::vector<float>& heights) {
  // The sample counts are tested first, so no negative number reaches the cast; the product is
  // then taken in size_t. 3 columns and 2 rows need exactly 6 heights.
  if (columns < 2 || rows < 2 || heights.size() != static_cast<size_t>(columns) * rows)
    return "a height field needs at least 2 x 2 samples and exactly rows x columns heights";
  return nullptr;
}
// Scene data is refused at load for what the physics would refuse later.
std::optional<FieldProblem> blame(const char* field, const char* problem) {
  if (!problem) return std::nullopt;
  return FieldProblem{field, problem};
}

[[maybe_unused]] const auto kBox = registerComponent<BoxCollider>("BoxCollider", [](auto& t) {
  t.doc("A box shape: static geometry, a rigid body's shape, or a trigger.");
  registerColliderFields(t);
  t.field("size", &BoxCollider::size).unit("m");
  t.check([](const BoxCollider& c) {
    // Written as "greater than zero" on each axis, so a NaN fails too.
    return blame("size", c.size.x > 0 && c.size.y > 0 && c.size.z > 0
                             ? nullptr
                             : "a box needs a positive size on every axis");
  });
});
[[maybe_unused]] const auto kSphere =
    registerComponent<SphereCollider>("SphereCollider", [](auto& t) {
      t.doc("A sphere shape: static geometry, a rigid body's shape, or a trigger.");
      registerColliderFields(t);
      // The range starts at 0, so refusing zero itself is left to the check below.
      t.field("radius", &SphereCollider::radius).range(0, 1e5).unit("m");
      t.check([](const SphereCollider& c) {
        return blame("radius", c.radius > 0 ? nullptr : "a sphere needs a positive radius");
      });
    });
[[maybe_unused]] const auto kCapsule =
    registerComponent<CapsuleCollider>("CapsuleCollider", [](auto& t) {
      t.doc("An upright capsule shape: static geometry, a rigid body's shape, or a trigger.");
      registerColliderFields(t);
      t.field("radius", &CapsuleCollider::radius).range(0, 1e5).unit("m");
      t.field("height", &CapsuleCollider::height).range(0, 1e5).unit("m");
      t.check([](const CapsuleCollider& c) {
        // One problem is reported at a time, the radius before the height.
        if (!(c.radius > 0)) return blame("radius", "a capsule needs a positive radius");
        return blame("height", c.height > 0 ? nullptr : "a capsule needs a positive height");
      });
    });
[[maybe_unused]] const auto kMesh = registerComponent<MeshCollider>("MeshCollider", [](auto& t) {
  t.doc("Static triangle-mesh geometry from lists of vertices and triangles.");
  registerColliderFields(t);
  t.field("vertices", &MeshCollider::vertices).unit("m");
  t.field("indices", &MeshCollider::indices);
  t.check(
      [](const MeshCollider& c) { return blame("indices", meshProblem(c.vertices, c.indices)); });
});
[[maybe_unused]] const auto kHeightfield =
    registerComponent<HeightfieldCollider>("HeightfieldCollider", [](auto& t) {
      t.doc("Static ground from a grid of heights.");
      registerColliderFields(t);
      t.field("columns", &HeightfieldCollider::columns).range(2, 4096);
      t.field("rows", &HeightfieldCollider::rows).range(2, 4096);
      t.field("size", &HeightfieldCollider::size).unit("m");
      t.field("heights", &HeightfieldCollider::heights);
      t.check([](const HeightfieldCollider& c) {
        // Too few columns or rows are blamed on "heights" as well, since one test covers all three
        // fields. A size.y of zero or less is accepted: it flattens or inverts the ground.
        if (const char* p = heightsProblem(c.columns, c.rows, c.heights))
          return blame("heights", p);
        return blame("size", c.size.x > 0 && c.size.z > 0
                                 ? nullptr
                                 : "a height field needs a positive size along x and z");
      });
    });

// Signs are dropped so that a mirrored scale still counts by its magnitude: (-3, 1, 2) gives 3.
float largest(Vec3 v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}
}  // namespace

// The deleters are defined here because delete needs the complete Bullet types, which the header
// only declares.
void BulletDeleter::operator()(btCollisionShape* p) const noexcept {
  delete p;
}
void BulletDeleter::operator()(btCollisionObject* p) const noexcept {
  delete p;
}
void BulletDeleter::operator()(btTriangleIndexVertexArray* p) const noexcept {
  delete p;
}
void BulletDeleter::operator()(btCapsuleShape* p) const noexcept {
  delete p;
}
void BulletDeleter::operator()(btCompoundShape* p) const noexcept {
  delete p;
}
void BulletDeleter::operator()(btRigidBody* p) const noexcept {
  delete p;
}

// The record's type is incomplete in the header, so both the constructor and the destructor have
// to be defined here.
Collider::Collider() : record_(std::make_unique<bt::ColliderRecord>()) {}
Collider::~Collider() = default;

void Collider::onCreate() {
  // Without a world nothing is lost: a world created later collects the colliders of the scene
  // already loaded.
  if (PhysicsWorld* world = PhysicsWorld::current()) world->add(*this);
}

void Collider::onDestroy() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->remove(*this);
}

// Queries bring the world up to date first, so a switch is seen at once.
void Collider::onEnable() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->markDirty();
}

void Collider::onDisable() {
  // Both switches do the same, as the sync reads the collider's active state for itself.
  onEnable();
}

Vec3 Collider::shapeScale() const {
  return transform().lossyScale();
}

bool Collider::reshape(btCollisionShape&) const {
  return false;
}

Pose Collider::shapePose(Vec3 offset) const {
  const Transform& t = transform();
  const Quat rotation = t.rotation();
  // The centre is in unscaled local space, so transformPoint scales it; the offset is already
  // scaled and is only rotated. With scale 2, centre x 1 and offset x 5, the shape sits 2 + 5 = 7
  // m along the object's x axis.
  return {t.transformPoint(center) + rotate(rotation, offset), rotation};
}

RigidBody* Collider::attachedRigidbody() const {
  const GameObject& object = gameObject();
  // The stored version starts at ~0u to force the first lookup. A null result is cached too, so a
  // collider without a body does not search again until the components change.
  if (attachedVersion_ != object.componentsVersion()) {
    attachedBody_ = object.getComponent<RigidBody>();
    attachedVersion_ = object.componentsVersion();
  }
  return attachedBody_;
}

BulletPtr<btCollisionShape> BoxCollider::makeShape(Vec3 scale, Vec3& offset,
                                                   const char*& problem) const {
  // Bullet takes half extents. Size (1, 2, 1) at scale (2, 1, -1) gives (1, 1, 0.5), the mirrored
  // axis made positive.
  const Vec3 half = glm::abs(size * scale) * 0.5f;
  offset = {0, 0, 0};
  if (!(half.x > 0 && half.y > 0 && half.z > 0)) {
    problem = "a box needs a positive size on every axis";
    return nullptr;
  }
  auto* box = new btBoxShape(bt::vec(half));
  // Bullet keeps a box's margin inside its extents, so it must stay below the thinnest half
  // extent. Half extents of 0.5 give 0.02; a plate with a half extent of 0.01 gets 0.005.
  box->setMargin(std::min({0.04f, half.x, half.y, half.z}) * 0.5f);
  return BulletPtr<btCollisionShape>(box);
}

BulletPtr<btCollisionShape> SphereCollider::makeShape(Vec3 scale, Vec3& offset,
                                                      const char*& problem) const {
  const float r = radius * largest(scale);
  offset = {0, 0, 0};
  if (!(r > 0)) {
    problem = "a sphere needs a positive radius";
    return nullptr;
  }
  return BulletPtr<btCollisionShape>(new btSphereShape(r));
}

BulletPtr<btCollisionShape> CapsuleCollider::makeShape(Vec3 scale, Vec3& offset,
                                                       const char*& problem) const {
  // A capsule's cross-section stays round, so the wider of the two horizontal scales sets the
  // radius.
  const float r = radius * std::max(std::abs(scale.x), std::abs(scale.z));
  const float h = height * std::abs(scale.y);
  offset = {0, 0, 0};
  if (!(r > 0 && h > 0)) {
    problem = "a capsule needs a positive radius and height";
    return nullptr;
  }
  // Bullet measures a capsule between the centres of its hemispheres. The default height 2 and
  // radius 0.5 leave 2 - 1 = 1. A height below the diameter is held at 0, which gives a sphere of
  // that radius.
  return BulletPtr<btCollisionShape>(new btCapsuleShape(r, std::max(0.0f, h - 2 * r)));
}

MeshCollider::~MeshCollider() = default;

Collider::ShapeKey MeshCollider::shapeKey() const {
  return triangleListKey(vertices, indices.size());
}

BulletPtr<btCollisionShape> MeshCollider::makeShape(Vec3 scale, Vec3& offset,
                                                    const char*& problem) const {
  offset = {0, 0, 0};
  if ((problem = meshProblem(vertices, indices))) return nullptr;
  // Bullet stores pointers into both vectors rather than copies, stepping three indices per
  // triangle and one Vec3 per vertex. mesh_ keeps this array alive, since the shape does not own
  // it.
  mesh_ = BulletPtr<btTriangleIndexVertexArray>(new btTriangleIndexVertexArray(
      static_cast<int>(indices.size() / 3), const_cast<int32_t*>(indices.data()),
      static_cast<int>(3 * sizeof(int32_t)), static_cast<int>(vertices.size()),
      const_cast<float*>(&vertices.data()->x), static_cast<int>(sizeof(Vec3))));
  auto* shape = new btBvhTriangleMeshShape(mesh_.get(), true);
  // The scale goes on the shape because the vertices are shared with the component and must stay
  // unscaled.
  shape->setLocalScaling(bt::vec(scale));
  return BulletPtr<btCollisionShape>(shape);
}

Collider::ShapeKey HeightfieldCollider::shapeKey() const {
  // The key has room for eight floats, so the heights enter it as their count and their sum.
  float sum = 0;
  for (float h : heights)
    sum += h;
  return {static_cast<float>(columns),
          static_cast<float>(rows),
          size.x,
          size.y,
          size.z,
          static_cast<float>(heights.size()),
          sum};
}

BulletPtr<btCollisionShape> HeightfieldCollider::makeShape(Vec3 scale, Vec3& offset,
                                                           const char*& problem) const {
  if ((problem = heightsProblem(columns, rows, heights))) return nullptr;
  const Vec3 extent = size * scale;
  // No absolute value is taken here, so a mirrored x or z scale is refused, unlike for a box.
  if (!(extent.x > 0 && extent.z > 0)) {
    problem = "a height field needs a positive size along x and z";
    return nullptr;
  }
  scaled_.resize(heights.size());
  // Starting from 0 keeps zero inside the range. Samples from 5 to 10 m give a range of 0 to 10
  // and an offset of 5 in y, so only a field whose scaled heights are all zero counts as flat
  // below.
  float lo = 0, hi = 0;
  for (size_t i = 0; i < heights.size(); ++i) {
    scaled_[i] = heights[i] * extent.y;
    lo = std::min(lo, scaled_[i]);
    hi = std::max(hi, scaled_[i]);
  }
  if (hi == lo) hi = lo + 0.001f;  // a flat field still needs a height range
  // The shape keeps the pointer to scaled_, which is why that is a member. The heights are already
  // in metres, and the 1 after the range makes y the up axis.
  auto* shape = new btHeightfieldTerrainShape(columns, rows, scaled_.data(), 1.0f, lo, hi, 1,
                                              PHY_FLOAT, false);
  // Samples lie one unit apart before scaling, and n samples span n - 1 gaps: 3 columns over 10 m
  // are 5 m apart.
  shape->setLocalScaling(btVector3(extent.x / static_cast<float>(columns - 1), 1.0f,
                                   extent.z / static_cast<float>(rows - 1)));
  // The shape is centred on its bounds; its corner belongs at the object's origin.
  offset = {extent.x * 0.5f, (lo + hi) * 0.5f, extent.z * 0.5f};
  return BulletPtr<btCollisionShape>(shape);
}

}  // namespace engine
