#include "engine/physics/CapsuleSweep.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::capsule {

namespace {

using glm::dot;

constexpr double kPointLike = 1e-24;  // m²: a core segment shorter than 1e-12 m is a point

// The earliest contact offered so far.
struct Earliest {
  Contact best;
  bool found = false;
  void keep(double t, DVec3 normal, DVec3 point) {
    if (found && t >= best.fraction) return;
    best = {t, normal, point};
    found = true;
  }
};

// The first t in [0, 1] at which |w0 + t w1| falls to r, from above r at t = 0.
bool firstRoot(DVec3 w0, DVec3 w1, double r, double& t) {
  const double c = dot(w0, w0) - r * r;
  const double b = dot(w0, w1);
  if (c <= 0 || b >= 0) return false;  // within already, or not closing in
  const double disc = b * b - dot(w1, w1) * c;
  if (disc < 0) return false;
  t = c / (std::sqrt(disc) - b);  // the smaller root, without cancellation
  return t <= 1;
}

// The part of x across the direction u.
DVec3 across(DVec3 x, DVec3 u, double uu) {
  return x - u * (dot(x, u) / uu);
}

// The point p moving by d against the still point v.
void pointPoint(DVec3 p, DVec3 d, DVec3 v, double r, Earliest& e) {
  double t;
  if (firstRoot(p - v, d, r, t)) e.keep(t, glm::normalize(p + d * t - v), v);
}

// The point p moving by d against the still segment a + s u, inside its ends.
void pointSegment(DVec3 p, DVec3 d, DVec3 a, DVec3 u, double uu, double r, Earliest& e) {
  const DVec3 w0 = across(p - a, u, uu), w1 = across(d, u, uu);
  double t;
  if (!firstRoot(w0, w1, r, t)) return;
  const double s = dot(p + d * t - a, u) / uu;
  if (s < 0 || s > 1) return;
  e.keep(t, glm::normalize(w0 + w1 * t), a + u * s);
}

// The still point v against the segment p + s u moving by d, inside its ends: seen from the
// segment, the point moves the other way.
void segmentPoint(DVec3 p, DVec3 u, double uu, DVec3 d, DVec3 v, double r, Earliest& e) {
  const DVec3 w0 = across(v - p, u, uu), w1 = across(-d, u, uu);
  double t;
  if (!firstRoot(w0, w1, r, t)) return;
  const double s = dot(v - p - d * t, u) / uu;
  if (s < 0 || s > 1) return;
  e.keep(t, -glm::normalize(w0 + w1 * t), v);
}

// The segment p + s u moving by d against the still segment a + q v, inside the ends of both.
// Their lines' distance changes linearly with the motion; parallel segments meet at an end.
void segmentSegment(DVec3 p, DVec3 u, DVec3 d, DVec3 a, DVec3 v, double r, Earliest& e) {
  const DVec3 n = glm::cross(u, v);
  const double nn = dot(n, n), uu = dot(u, u), vv = dot(v, v), uv = dot(u, v);
  if (nn <= 1e-18 * uu * vv) return;
  const DVec3 unit = n / std::sqrt(nn);
  const double g0 = dot(p - a, unit), gd = dot(d, unit);
  double t, side;
  if (g0 > r && gd < 0) {
    t = (g0 - r) / -gd;
    side = 1;
  } else if (g0 < -r && gd > 0) {
    t = (-r - g0) / gd;
    side = -1;
  } else {
    return;  // the lines start within r (so the ends meet first) or do not close in
  }
  if (t > 1) return;
  // Where on each line they are closest then.
  const DVec3 w = p + d * t - a;
  const double uw = dot(u, w), vw = dot(v, w), denom = uu * vv - uv * uv;
  const double s = (uv * vw - vv * uw) / denom;
  const double q = (uu * vw - uv * uw) / denom;
  if (s < 0 || s > 1 || q < 0 || q > 1) return;
  e.keep(t, unit * side, a + v * q);
}

// The closest points of the segments p + s u and q + t v, 0 <= s, t <= 1.
void closestOnSegments(DVec3 p, DVec3 u, DVec3 q, DVec3 v, double& s, double& t) {
  const DVec3 w = p - q;
  const double a = dot(u, u), e = dot(v, v), f = dot(v, w);
  s = t = 0;
  if (a <= kPointLike && e <= kPointLike) return;
  if (a <= kPointLike) {
    t = std::clamp(f / e, 0.0, 1.0);
    return;
  }
  const double c = dot(u, w);
  if (e <= kPointLike) {
    s = std::clamp(-c / a, 0.0, 1.0);
    return;
  }
  const double b = dot(u, v), denom = a * e - b * b;
  s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
  t = (b * s + f) / e;
  if (t < 0) {
    t = 0;
    s = std::clamp(-c / a, 0.0, 1.0);
  } else if (t > 1) {
    t = 1;
    s = std::clamp((b - c) / a, 0.0, 1.0);
  }
}

// The squared distance from the segment p + s u (0 <= s <= 1) to the box, and the s it is
// closest at. Across the segment the distance is a convex piecewise quadratic, broken where the
// segment crosses the planes of the box's faces.
double segmentBoxDistance2(DVec3 p, DVec3 u, DVec3 half, double& closest) {
  double breaks[8] = {0, 1};
  int count = 2;
  for (int i = 0; i < 3; ++i) {
    if (u[i] == 0) continue;
    for (double bound : {-half[i], half[i]}) {
      const double s = (bound - p[i]) / u[i];
      if (!(s > 0 && s < 1)) continue;
      int at = count++;  // in order, by insertion: at most eight
      for (; breaks[at - 1] > s; --at)
        breaks[at] = breaks[at - 1];
      breaks[at] = s;
    }
  }
  double best = std::numeric_limits<double>::infinity();
  closest = 0;
  for (int m = 0; m + 1 < count; ++m) {
    const double sa = breaks[m], sb = breaks[m + 1], mid = 0.5 * (sa + sb);
    // Between breaks each axis stays below, inside or above the box.
    DVec3 off{0};
    DVec3 slope{0};
    double a = 0, b = 0;
    for (int i = 0; i < 3; ++i) {
      const double x = p[i] + mid * u[i];
      if (x > half[i] || x < -half[i]) {
        off[i] = p[i] - (x > 0 ? half[i] : -half[i]);
        slope[i] = u[i];
        a += u[i] * u[i];
        b += off[i] * u[i];
      }
    }
    const double s = a > 0 ? std::clamp(-b / a, sa, sb) : sa;
    const DVec3 gap = off + slope * s;
    const double d2 = dot(gap, gap);
    if (d2 < best) {
      best = d2;
      closest = s;
    }
  }
  return best;
}

// Which face of each axis the motion runs into: +1 the upper, -1 the lower, 0 neither.
int faceAhead(double motion) {
  return motion < 0 ? 1 : motion > 0 ? -1 : 0;
}

// A normal for cores that already cross: against the motion, so it blocks it.
DVec3 againstMotion(DVec3 motion) {
  const double len = glm::length(motion);
  return len > 0 ? -motion / len : DVec3{0, 1, 0};
}

}  // namespace

bool againstSegment(DVec3 p0, DVec3 p1, DVec3 motion, double radius, DVec3 q0, DVec3 q1,
                    Contact& contact) {
  const DVec3 u = p1 - p0, v = q1 - q0;
  double s, q;
  closestOnSegments(p0, u, q0, v, s, q);
  const DVec3 gap = p0 + u * s - (q0 + v * q);
  const double gap2 = dot(gap, gap);
  if (gap2 <= radius * radius) {
    contact = {0, gap2 > 0 ? gap / std::sqrt(gap2) : againstMotion(motion), q0 + v * q};
    return true;
  }
  // The distance between the cores changes convexly along the motion, and at first along the
  // gap between them: a motion that does not close the gap never will.
  const double reach = radius + glm::length(motion);
  if (gap2 > reach * reach || dot(gap, motion) >= 0) return false;

  // The first contact pairs an end of one core with the other core, or their insides.
  Earliest e;
  const double uu = dot(u, u), vv = dot(v, v);
  const bool movingPoint = uu <= kPointLike, stillPoint = vv <= kPointLike;
  for (DVec3 p : {p0, p1}) {
    pointPoint(p, motion, q0, radius, e);
    if (!stillPoint) {
      pointPoint(p, motion, q1, radius, e);
      pointSegment(p, motion, q0, v, vv, radius, e);
    }
    if (movingPoint) break;
  }
  if (!movingPoint) {
    segmentPoint(p0, u, uu, motion, q0, radius, e);
    if (!stillPoint) {
      segmentPoint(p0, u, uu, motion, q1, radius, e);
      segmentSegment(p0, u, motion, q0, v, radius, e);
    }
  }
  if (!e.found) return false;
  contact = e.best;
  return true;
}

bool againstBox(DVec3 p0, DVec3 p1, DVec3 motion, double radius, DVec3 half, Contact& contact) {
  // The box around the whole way of the capsule: features of the box outside it are never met
  // (the far edges and corners of a floor).
  const DVec3 lo = glm::min(glm::min(p0, p1), glm::min(p0 + motion, p1 + motion)) - radius;
  const DVec3 hi = glm::max(glm::max(p0, p1), glm::max(p0 + motion, p1 + motion)) + radius;
  if (lo.x > half.x || lo.y > half.y || lo.z > half.z || hi.x < -half.x || hi.y < -half.y ||
      hi.z < -half.z)
    return false;
  const auto reaches = [&](int axis, double at) { return lo[axis] <= at && at <= hi[axis]; };

  const DVec3 u = p1 - p0;
  double s;
  const double gap2 = segmentBoxDistance2(p0, u, half, s);
  const DVec3 x = p0 + u * s;
  DVec3 on = glm::clamp(x, -half, half);
  if (gap2 <= radius * radius) {
    DVec3 normal;
    if (gap2 > 0) {
      normal = (x - on) / std::sqrt(gap2);
    } else {
      // The core reaches into the box: out through the nearest face.
      int axis = 0;
      for (int i = 1; i < 3; ++i)
        if (half[i] - std::abs(x[i]) < half[axis] - std::abs(x[axis])) axis = i;
      normal = DVec3{0};
      normal[axis] = x[axis] < 0 ? -1 : 1;
      on[axis] = normal[axis] * half[axis];
    }
    contact = {0, normal, on};
    return true;
  }
  // As between two cores: a motion that does not close the gap at once never does.
  const double reach = radius + glm::length(motion);
  if (gap2 > reach * reach || dot(x - on, motion) >= 0) return false;

  // The first contact pairs an end of the core with a face, an edge or a corner of the box, or
  // the inside of the core with an edge or a corner. Only features next to a face the motion
  // runs into can be met: the contact's normal must point against the motion.
  const int ahead[3] = {faceAhead(motion.x), faceAhead(motion.y), faceAhead(motion.z)};
  const double uu = dot(u, u);
  const bool point = uu <= kPointLike;
  const DVec3 ends[2] = {p0, p1};
  const int endCount = point ? 1 : 2;
  Earliest e;

  for (int i = 0; i < 3; ++i) {
    const int side = ahead[i];
    if (side == 0 || !reaches(i, side * half[i])) continue;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    for (int n = 0; n < endCount; ++n) {
      const DVec3 p = ends[n];
      const double above = side * p[i] - half[i];
      if (above <= radius) continue;  // beside the face: it meets an edge first
      const double t = (above - radius) / (-side * motion[i]);
      if (t > 1) continue;
      DVec3 x = p + motion * t;
      if (std::abs(x[j]) > half[j] || std::abs(x[k]) > half[k]) continue;
      DVec3 normal{0};
      normal[i] = side;
      x[i] = side * half[i];
      e.keep(t, normal, x);
    }
  }

  for (int k = 0; k < 3; ++k) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    DVec3 along{0};
    along[k] = 2 * half[k];
    const double alongLength2 = along[k] * along[k];
    for (int si : {-1, 1}) {
      for (int sj : {-1, 1}) {
        if (ahead[i] != si && ahead[j] != sj) continue;
        if (!reaches(i, si * half[i]) || !reaches(j, sj * half[j])) continue;
        DVec3 a;
        a[k] = -half[k];
        a[i] = si * half[i];
        a[j] = sj * half[j];
        for (int n = 0; n < endCount; ++n)
          pointSegment(ends[n], motion, a, along, alongLength2, radius, e);
        if (!point) segmentSegment(p0, u, motion, a, along, radius, e);
      }
    }
  }

  for (int corner = 0; corner < 8; ++corner) {
    const int sx = corner & 1 ? 1 : -1, sy = corner & 2 ? 1 : -1, sz = corner & 4 ? 1 : -1;
    if (ahead[0] != sx && ahead[1] != sy && ahead[2] != sz) continue;
    const DVec3 v{sx * half.x, sy * half.y, sz * half.z};
    if (!reaches(0, v.x) || !reaches(1, v.y) || !reaches(2, v.z)) continue;
    for (int n = 0; n < endCount; ++n)
      pointPoint(ends[n], motion, v, radius, e);
    if (!point) segmentPoint(p0, u, uu, motion, v, radius, e);
  }

  if (!e.found) return false;
  contact = e.best;
  return true;
}

}  // namespace engine::capsule
