// The capsule's exact casts against the physics' general convex cast, which meets every convex
// shape but stops within a millimetre of it: the same hits, times, points and normals.

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletQueries.h"
#include "engine/physics/CapsuleSweep.h"

namespace {

using engine::Vec3;
using engine::bt::CapsuleCast;
using engine::bt::CapsuleHit;

// A box as the physics world makes one for a box collider (its edges rounded by its margin).
struct Box {
  btBoxShape shape;
  btCollisionObject object;
  Box(Vec3 half, const btTransform& pose) : shape(engine::bt::vec(half)) {
    shape.setMargin(std::min({0.04f, half.x, half.y, half.z}) * 0.5f);
    object.setCollisionShape(&shape);
    object.setWorldTransform(pose);
  }
};

struct Capsule {
  btCapsuleShape shape;
  btCollisionObject object;
  Capsule(float radius, float segment, const btTransform& pose) : shape(radius, segment) {
    object.setCollisionShape(&shape);
    object.setWorldTransform(pose);
  }
};

struct Both {
  CapsuleHit exact, general;
};
Both cast(const btCollisionObject& object, const btCapsuleShape& capsule, Vec3 from, Vec3 to) {
  const btTransform& pose = object.getWorldTransform();
  return {engine::bt::castCapsuleAgainst(object, pose, capsule, from, to, CapsuleCast::Exact),
          engine::bt::castCapsuleAgainst(object, pose, capsule, from, to, CapsuleCast::General)};
}

// The distance from `point` to the core of the capsule (upright, half segment `half`) whose
// centre goes from `from` to `to`, at `fraction` of the way.
float fromCore(Vec3 point, Vec3 from, Vec3 to, float fraction, float half) {
  const Vec3 centre = from + (to - from) * fraction;
  const float y = std::clamp(point.y, centre.y - half, centre.y + half);
  return glm::length(point - Vec3{centre.x, y, centre.z});
}

// Both casts hit, at the same time, with the same normal, on the same contact plane, each at a
// point on the capsule where it stops. Where the capsule meets a face side on, any point of the
// line they share is the contact: the casts need not pick the same one.
void expectSame(const Both& b, Vec3 from, Vec3 to, const btCapsuleShape& capsule, float approach) {
  ASSERT_TRUE(b.exact.object) << "the exact cast misses";
  ASSERT_TRUE(b.general.object) << "the general cast misses";
  const float length = glm::length(to - from);
  // The general cast stops within a millimetre of the surface, measured along its normal.
  const float slack = 1.2e-3f / approach + 1e-4f;
  const float early = (b.exact.fraction - b.general.fraction) * length;
  EXPECT_GE(early, -2e-4f) << "the general cast goes further than the exact one";
  EXPECT_LE(early, slack);
  EXPECT_GE(glm::dot(b.exact.normal, b.general.normal), 0.999f)
      << b.exact.normal.x << " " << b.exact.normal.y << " " << b.exact.normal.z << " against "
      << b.general.normal.x << " " << b.general.normal.y << " " << b.general.normal.z;
  EXPECT_NEAR(glm::dot(b.exact.point - b.general.point, b.general.normal), 0, slack);
  const float r = capsule.getRadius(), half = capsule.getHalfHeight();
  EXPECT_NEAR(fromCore(b.exact.point, from, to, b.exact.fraction, half), r, 3e-4f);
  EXPECT_NEAR(fromCore(b.general.point, from, to, b.general.fraction, half), r, slack);
}

btTransform turned(Vec3 position, Vec3 eulerDegrees) {
  btQuaternion q;
  q.setEulerZYX(eulerDegrees.z * engine::kDegToRad, eulerDegrees.y * engine::kDegToRad,
                eulerDegrees.x * engine::kDegToRad);
  return btTransform(q, engine::bt::vec(position));
}

TEST(CapsuleCast, MeetsFacesEdgesAndCornersOfBoxesOfAnySizeAsTheGeneralCastDoes) {
  // A capsule of radius 0.5 and segment 1 (centre to bottom 1 m) against a box whose top face
  // is at y = 0 and whose +x face is at x = size / 2.
  struct Case {
    const char* what;
    Vec3 from, to;  // the capsule's centre, relative to the top face's +x, +z corner
    bool hits;
  };
  const Case cases[] = {
      {"down onto the top face", {-2, 1.5f, -2}, {-2, 0.5f, -2}, true},
      {"slanted onto the top face", {-2.5f, 1.8f, -2}, {-2, 0.2f, -1.7f}, true},
      {"sideways into the +x face", {1.0f, -1.2f, -2}, {0.2f, -1.2f, -2}, true},
      {"into the edge along z", {1.2f, 1.3f, -2}, {0, 0.4f, -2}, true},
      {"into the corner", {1, 1.6f, 1}, {0, 0.5f, 0}, true},
      {"along the +x face, a centimetre off", {0.51f, -1.2f, -2}, {0.51f, -1.2f, -4}, false},
      {"past the corner", {1.2f, 1.6f, 1.2f}, {3, 1.6f, 0.6f}, false},
      {"away from the top face", {-2, 1.52f, -2}, {-2, 2.5f, -2}, false},
      {"resting on the top face, walking", {-2, 1.0f, -2}, {-1.9f, 1.0f, -2}, false},
      {"resting on the top face, pushed down", {-2, 1.0f, -2}, {-2, 0.95f, -2}, true},
      {"touching the +x face, pushed in", {0.5f, -1.2f, -2}, {0.45f, -1.2f, -2}, true},
  };
  for (float size : {1.0f, 10.0f, 300.0f, 2000.0f}) {
    for (float yaw : {0.0f, 30.0f}) {
      const Vec3 half{size / 2, std::min(size / 2, 40.0f), size / 2};
      const btTransform pose = turned({3, -half.y, -5}, {0, yaw, 0});
      Box box(half, pose);
      // From the top face's corner at +x, +z, along the box's directions.
      const auto world = [&](Vec3 local) {
        return engine::bt::vec(pose * engine::bt::vec(local + Vec3{half.x, half.y, half.z}));
      };
      const btCapsuleShape capsule(0.5f, 1.0f);
      for (const Case& k : cases) {
        if (size < 5 && k.from.z < -1) continue;  // off a small box's top
        SCOPED_TRACE(std::string(k.what) + ", size " + std::to_string(size) + ", turned " +
                     std::to_string(yaw));
        const Vec3 from = world(k.from), to = world(k.to);
        const Both b = cast(box.object, capsule, from, to);
        if (!k.hits) {
          EXPECT_FALSE(b.exact.object);
          EXPECT_FALSE(b.general.object);
          continue;
        }
        expectSame(b, from, to, capsule, 0.3f);
      }
    }
  }
}

// The smallest value of a convex function on [lo, hi], by golden-section search.
template <class F>
double minimum(F f, double lo, double hi) {
  constexpr double kGolden = 0.6180339887498949;
  double a = hi - kGolden * (hi - lo), b = lo + kGolden * (hi - lo);
  double fa = f(a), fb = f(b);
  for (int i = 0; i < 48; ++i) {
    if (fa < fb) {
      hi = b, b = a, fb = fa;
      a = hi - kGolden * (hi - lo), fa = f(a);
    } else {
      lo = a, a = b, fa = fb;
      b = lo + kGolden * (hi - lo), fb = f(b);
    }
  }
  return std::min({fa, fb, f(lo), f(hi)});
}

TEST(CapsuleCast, MeetsRandomBoxesCapsulesAndSpheresExactlyAndAsTheGeneralCastDoes) {
  // Boxes of 1 m to 2 km turned every way, capsules and spheres, met near their faces, edges
  // and corners from every side by capsules and spheres of several sizes. The exact cast is held
  // to a reference (the gap between the shapes, searched along the capsule and along the way),
  // and to the general cast, which goes wrong now and then: it runs a few millimetres into a
  // shape, or misses one it meets head on.
  std::mt19937 random(12);
  const auto uniform = [&](double lo, double hi) {
    return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(random));
  };
  const auto direction = [&] {
    const Vec3 v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
    return glm::length(v) > 1e-3f ? glm::normalize(v) : Vec3{0, 1, 0};
  };
  int hits = 0, misses = 0, generalWrong = 0;
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const float radius = uniform(0.2, 0.6);
    const float segment = uniform(0, 1) < 0.2f ? 0 : uniform(0, 1.4);
    const btCapsuleShape capsule(radius, segment), fat(radius + 2e-3f, segment);
    const int kind = i % 5;  // 0..2 a box, 3 a capsule, 4 a sphere
    const btTransform pose(kind < 2 ? btQuaternion(btVector3(0, 1, 0), uniform(0, 6.3))
                                    : btQuaternion(engine::bt::vec(direction()), uniform(0, 6.3)),
                           btVector3(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50)));
    Vec3 half{0.5f, 0.5f, 0.5f};
    for (int a = 0; a < 3; ++a)
      half[a] = 0.5f * std::pow(2000.0f, uniform(0, 1));
    Box box(half, pose);
    Capsule other(uniform(0.1, 1), uniform(0, 3), pose);
    btSphereShape ball(uniform(0.1, 2));
    btCollisionObject sphere;
    sphere.setCollisionShape(&ball);
    sphere.setWorldTransform(pose);
    const btCollisionObject& target = kind < 3 ? box.object : kind == 3 ? other.object : sphere;

    // Aim at a face, an edge or a corner of a box (each axis at its bound or anywhere between)
    // from outside it, or at a point of the capsule's segment.
    Vec3 aim{0, 0, 0};
    Vec3 away = direction();
    if (kind < 3) {
      bool onFace = false;
      for (int a = 0; a < 3; ++a) {
        if (uniform(0, 1) < 0.5f) {
          aim[a] = uniform(-half[a], half[a]);
        } else {
          aim[a] = uniform(0, 1) < 0.5f ? -half[a] : half[a];
          away[a] = std::copysign(away[a], aim[a]);
          onFace = true;
        }
      }
      if (!onFace) {
        aim.x = half.x;
        away.x = std::abs(away.x);
      }
      away = engine::bt::vec(pose.getBasis() * engine::bt::vec(away));
    } else if (kind == 3) {
      aim.y = uniform(-1, 1) * other.shape.getHalfHeight();
    }
    const Vec3 at = engine::bt::vec(pose * engine::bt::vec(aim));
    const Vec3 from = at + away * uniform(radius + 0.01f, radius + 3);
    const Vec3 to =
        from + glm::normalize(at - from + direction() * uniform(0, 1.5)) * uniform(0.05, 4);
    const float length = glm::length(to - from);

    // How far a world point lies off the shape's surface (negative inside).
    const auto surfaceGap = [&](Vec3 point) {
      const btVector3 local = pose.invXform(engine::bt::vec(point));
      double d2 = 0, rounding = 0;
      if (kind < 3) {
        const btVector3 e = box.shape.getHalfExtentsWithoutMargin();
        for (int a = 0; a < 3; ++a) {
          const double o = std::max(0.0, std::abs(double(local[a])) - e[a]);
          d2 += o * o;
        }
        rounding = box.shape.getMargin();
      } else {
        const double h = kind == 3 ? other.shape.getHalfHeight() : 0;
        const double y = std::clamp(double(local.y()), -h, h);
        d2 = double(local.x()) * local.x() + (local.y() - y) * (local.y() - y) +
             double(local.z()) * local.z();
        rounding = kind == 3 ? other.shape.getRadius() : ball.getRadius();
      }
      return std::sqrt(d2) - rounding;
    };
    // The reference: the gap between the shapes with the capsule `t` of the way along.
    const auto gapAt = [&](double t) {
      const auto gapFrom = [&](double s) {
        const Vec3 c = from + (to - from) * static_cast<float>(t) +
                       Vec3{0, static_cast<float>((2 * s - 1) * capsule.getHalfHeight()), 0};
        return surfaceGap(c) - capsule.getRadius();
      };
      return minimum(gapFrom, 0, 1);
    };
    // Float positions kilometres out are good to about a tenth of a millimetre.
    const double precision = 1e-4 + 1e-7 * glm::length(from);

    if (gapAt(0) < 1e-3) continue;  // starts within or touching: the table holds those
    const Both b = cast(target, capsule, from, to);
    if (b.exact.object) {
      const float approach = -glm::dot(b.exact.normal, glm::normalize(to - from));
      ASSERT_GT(approach, 0) << "blocked by a surface it moves along";
      if (approach < 0.2f) continue;  // grazing: the reference's own search is too coarse
      ++hits;
      EXPECT_NEAR(gapAt(b.exact.fraction), 0, precision) << "touching where it stops";
      EXPECT_GT(gapAt(std::max(0.0, b.exact.fraction - 2e-3 / length)), 0) << "clear before";
      EXPECT_NEAR(fromCore(b.exact.point, from, to, b.exact.fraction, capsule.getHalfHeight()),
                  radius, 3 * precision)
          << "its point is on the capsule";
      EXPECT_NEAR(surfaceGap(b.exact.point), 0, 3 * precision) << "and on the shape";
      // The general cast agrees, or the reference shows it wrong.
      const float slack = 1.2e-3f / approach + 1e-4f;
      const float early = (b.exact.fraction - b.general.fraction) * length;
      // It stops within a millimetre before the surface, or a fraction of one past it.
      const bool same = b.general.object && early > -5e-4f / approach && early < slack &&
                        glm::dot(b.exact.normal, b.general.normal) > 0.999f &&
                        std::abs(glm::dot(b.exact.point - b.general.point, b.exact.normal)) < slack;
      if (!same) {
        ++generalWrong;
        EXPECT_TRUE(!b.general.object || gapAt(b.general.fraction) < -precision ||
                    std::abs(surfaceGap(b.general.point)) > slack)
            << "the casts differ, and the general cast is not shown wrong: it hits "
            << (b.exact.fraction - b.general.fraction) * length << " m earlier, its normal "
            << glm::dot(b.exact.normal, b.general.normal) << " to the exact one";
      }
    } else {
      EXPECT_GT(minimum(gapAt, 0, 1), -precision) << "missed a contact";
      if (engine::bt::castCapsuleAgainst(target, pose, fat, from, to).object) continue;
      ++misses;
      EXPECT_FALSE(b.general.object) << "a miss by more than 2 mm is no hit for the general cast";
    }
  }
  // Enough of each, and the general cast wrong no more than now and then.
  EXPECT_GT(hits, 800);
  EXPECT_GT(misses, 400);
  EXPECT_LT(generalWrong, hits / 20);
}

}  // namespace
