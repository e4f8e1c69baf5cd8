#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace Content {

// A side view of a feature: points (z, y) from the ground where it starts to the ground where it
// ends, z never decreasing.
using Profile = std::vector<engine::Vec2>;

// Builds a profile from straight runs and circular arcs, like a pen that keeps its heading.
class ProfilePen {
public:
    explicit ProfilePen(engine::Vec2 start = {0.0f, 0.0f}, float headingDegrees = 0.0f);
    // A straight run of `length` along the current heading.
    ProfilePen& Straight(float length);
    // A straight run to an absolute point; the heading becomes that of the run.
    ProfilePen& LineTo(engine::Vec2 point);
    // An arc of `radius` that turns the heading to `toHeadingDegrees` (up is positive).
    ProfilePen& Arc(float radius, float toHeadingDegrees, int segments);
    // A straight run along the current heading until the height reaches `y`.
    ProfilePen& StraightToHeight(float y);
    const Profile& Points() const { return _points; }
    engine::Vec2 Position() const { return _points.back(); }

private:
    Profile _points;
    float _heading;  // radians
};

}  // namespace Content
