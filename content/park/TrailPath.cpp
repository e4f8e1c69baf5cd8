/*
 * Turns waypoints into samples of a centre line made of straights and circular arcs. The
 * constructor first works out the arc at each corner and checks that neighbouring arcs fit, then
 * walks the pieces in order with one running sample distance. Each stored sample measures its
 * distance from the one before, and lookups by distance are a binary search, so the samples must
 * stay in rising order.
 */
#include "content/park/TrailPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace Content {

using engine::Vec2;
using engine::Vec3;

namespace {

// Plan-view heading, as a yaw: direction (sin h, cos h) in (x, z); a right-hand turn increases it.
float Heading(Vec2 d) { return std::atan2(d.x, d.y); }
Vec2 Direction(float heading) { return {std::sin(heading), std::cos(heading)}; }
// Heading 0 faces +z and gives (1, 0), which is +x.
Vec2 RightOf(float heading) { return {std::cos(heading), -std::sin(heading)}; }

// Brings an angle difference into (-pi, pi] so that a corner turns the short way: from 170 to -170
// degrees the difference of -340 becomes +20, a right-hand turn.
float WrapPi(float a) {
    while (a > engine::kPi) a -= 2.0f * engine::kPi;
    while (a <= -engine::kPi) a += 2.0f * engine::kPi;
    return a;
}

}  // namespace

TrailPath::TrailPath(const std::vector<Vec2>& waypoints, float turnRadius, float spacing) : _spacing(spacing) {
    if (waypoints.size() < 2) throw engine::ArgumentError("A trail needs at least two waypoints");
    if (!(spacing > 0.0f)) throw engine::ArgumentError("The trail's sample spacing must be positive");
    const size_t n = waypoints.size();

    // Corner i (at waypoint i) becomes an arc from entry[i] to exit[i]; its tangent length is
    // R tan(deflection / 2).
    std::vector<Vec2> entry(n), exit(n);
    std::vector<float> deflection(n, 0.0f), headingIn(n, 0.0f);
    // The two ends are corners with no arc, so the loops below need no special case for them.
    entry[0] = exit[0] = waypoints[0];
    entry[n - 1] = exit[n - 1] = waypoints[n - 1];
    for (size_t i = 1; i + 1 < n; ++i) {
        const Vec2 din = waypoints[i] - waypoints[i - 1];
        const Vec2 dout = waypoints[i + 1] - waypoints[i];
        headingIn[i] = Heading(din);
        deflection[i] = WrapPi(Heading(dout) - headingIn[i]);
        // A 90-degree corner of radius 10 m takes 10 m from each neighbouring segment. Near a full
        // reversal the length grows so large that the fit check refuses it.
        const float t = turnRadius * std::tan(0.5f * std::fabs(deflection[i]));
        entry[i] = waypoints[i] - glm::normalize(din) * t;
        exit[i] = waypoints[i] + glm::normalize(dout) * t;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const float available = glm::length(waypoints[i + 1] - waypoints[i]);
        const float used = glm::length(waypoints[i] - exit[i]) + glm::length(entry[i + 1] - waypoints[i + 1]);
        if (used > available) {
            throw engine::ArgumentError(engine::Format("Trail waypoint {0}: the turn of radius {1} m does not fit",
                                                       i + 1, turnRadius));
        }
    }

    float distance = 0.0f;  // at the start of the current piece
    // Carried across pieces, not reset: with a spacing of 2 m and a first straight of 5 m, samples
    // fall at 0, 2 and 4 m and the next one lies 1 m into the turn.
    float next = 0.0f;      // distance of the next sample
    for (size_t i = 0; i + 1 < n; ++i) {
        // The straight from the end of corner i to the start of corner i + 1.
        const Vec2 a = exit[i], b = entry[i + 1];
        const float length = glm::length(b - a);
        // Where two arcs touch, the straight has no length to take a direction from, so the
        // waypoints give it.
        const Vec2 dir = length > 0.0f ? (b - a) / length : Direction(Heading(waypoints[i + 1] - waypoints[i]));
        const int index = static_cast<int>(_straights.size());
        _straights.push_back({distance, distance + length});
        for (; next < distance + length; next += spacing) AddPoint(a + dir * (next - distance), dir, 0.0f, index);
        distance += length;
        if (i + 2 == n) break;

        // The turn at waypoint i + 1.
        const float turn = deflection[i + 1];
        const float side = turn >= 0.0f ? 1.0f : -1.0f;
        const float h0 = headingIn[i + 1];
        const Vec2 centre = b + side * turnRadius * RightOf(h0);
        const float arc = turnRadius * std::fabs(turn);
        for (; next < distance + arc; next += spacing) {
            // The heading changes by arc length over radius: 5 m into a right-hand turn of 10 m
            // radius adds 0.5 rad.
            const float h = h0 + side * (next - distance) / turnRadius;
            AddPoint(centre - side * turnRadius * RightOf(h), Direction(h), side / turnRadius, -1);
        }
        distance += arc;
    }
    const Vec2 last = waypoints[n - 1];
    // The loops stop short of each piece's end, so the last waypoint is added here; its gap to the
    // sample before may be shorter than the spacing.
    if (_points.empty() || _points.back().distance < distance) {
        next = distance;
        AddPoint(last, glm::normalize(last - waypoints[n - 2]), 0.0f, static_cast<int>(_straights.size()) - 1);
    }
}

void TrailPath::AddPoint(Vec2 xz, Vec2 direction, float curvature, int straight) {
    TrailPoint p;
    p.position = Vec3(xz.x, 0.0f, xz.y);
    p.tangent = Vec3(direction.x, 0.0f, direction.y);
    // Measured along chords, so slightly less than the arc length in a turn: 2 m of arc at 10 m
    // radius adds about 1.997 m.
    p.distance = _points.empty() ? 0.0f : _points.back().distance + glm::length(Vec2(p.position.x, p.position.z) -
                                                                                 Vec2(_points.back().position.x,
                                                                                      _points.back().position.z));
    p.curvature = curvature;
    p.straight = straight;
    _points.push_back(p);
}

const TrailPoint& TrailPath::At(float distance) const {
    auto it = std::lower_bound(_points.begin(), _points.end(), distance,
                               [](const TrailPoint& p, float d) { return p.distance < d; });
    // The constructor leaves at least one sample, so there is a last one to return.
    if (it == _points.end()) return _points.back();
    // The earlier sample wins only when strictly nearer: between samples at 4 and 6 m, 4.5 gives
    // the first and 5 the second.
    if (it != _points.begin() && distance - (it - 1)->distance < it->distance - distance) return *(it - 1);
    return *it;
}

}  // namespace Content
