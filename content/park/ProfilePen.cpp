#include "content/park/ProfilePen.h"

#include <cmath>

namespace Content {

using engine::Vec2;

ProfilePen::ProfilePen(Vec2 start, float headingDegrees) : _points{start}, _heading(headingDegrees * engine::kDeg2Rad) {}

ProfilePen& ProfilePen::Straight(float length) {
    _points.push_back(Position() + length * Vec2(std::cos(_heading), std::sin(_heading)));
    return *this;
}

ProfilePen& ProfilePen::LineTo(Vec2 point) {
    const Vec2 d = point - Position();
    _heading = std::atan2(d.y, d.x);
    _points.push_back(point);
    return *this;
}

ProfilePen& ProfilePen::Arc(float radius, float toHeadingDegrees, int segments) {
    const float from = _heading;
    const float to = toHeadingDegrees * engine::kDeg2Rad;
    const Vec2 start = Position();
    // Turning up (heading grows) the centre lies on the left of the run, turning down on its right;
    // a point at heading h sits at centre + side * radius * (sin h, -cos h).
    const float side = to > from ? 1.0f : -1.0f;
    const Vec2 centre = start - side * radius * Vec2(std::sin(from), -std::cos(from));
    for (int i = 1; i <= segments; ++i) {
        const float h = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
        _points.push_back(centre + side * radius * Vec2(std::sin(h), -std::cos(h)));
    }
    _heading = to;
    return *this;
}

ProfilePen& ProfilePen::StraightToHeight(float y) {
    const float s = std::sin(_heading);
    if (std::fabs(s) > 1e-6f) Straight((y - Position().y) / s);
    return *this;
}

}  // namespace Content
