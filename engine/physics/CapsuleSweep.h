#pragma once
// The first contact of a capsule moving in a straight line with a box or another capsule, in
// closed form. A capsule is its core segment and a radius (all points within the radius of the
// segment); a sphere is a capsule whose segment is a point, and a rounded box is a box and a
// radius. Two such shapes touch when their cores come within the sum of their radii, so each
// query takes the moving core, the motion, the still core and that sum.
//
// Pure geometry in doubles: boxes kilometres wide keep sub-millimetre contacts. Internal to the
// physics layer (engine/physics/BulletQueries.cpp puts Bullet's shapes into these terms).

#include <glm/vec3.hpp>

namespace engine::capsule {

using DVec3 = glm::dvec3;

struct Contact {
  double fraction = 1;  // of the motion, 0..1
  DVec3 normal{0};      // unit, from the still core towards the moving one
  DVec3 point{0};       // on the still core, where the contact lies nearest to it
};

// The moving core runs from `p0` to `p1` (equal for a sphere) and moves by `motion`; contact is
// a distance of `radius` between the cores. When the cores start within the radius, the contact
// is at fraction 0 whichever way the motion goes (callers decide whether a contact the motion
// leaves blocks it). False when the cores never come within the radius.

// Against the box of half extents `half` centred on the origin, along the axes.
bool againstBox(DVec3 p0, DVec3 p1, DVec3 motion, double radius, DVec3 half, Contact& contact);
// Against the segment from `q0` to `q1` (equal for a sphere).
bool againstSegment(DVec3 p0, DVec3 p1, DVec3 motion, double radius, DVec3 q0, DVec3 q1,
                    Contact& contact);

}  // namespace engine::capsule
