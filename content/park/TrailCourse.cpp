/*
 * Places the timed gates of two courses, one from the samples of a generated trail, the other from
 * the dimensions of the test jump. For the park, distances along the trail become sample indices,
 * the two checkpoints move to turn apexes, and the order of all four indices is checked before the
 * course is returned. The jump's gates are computed straight along z.
 */
#include "content/park/TrailCourse.h"

#include <cmath>

#include "engine/core/Errors.h"

namespace Content {

using Scripts::Runs::RunCourse;
using Scripts::Runs::RunGate;

namespace {

RunGate GateAt(const TrailPoint& p, float halfWidth) {
    RunGate g;
    g.centre = p.position;
    g.forward = p.tangent;
    g.halfWidth = halfWidth;
    return g;
}

// The index of the sample with the tightest curvature in the turn nearest `distance`.
size_t TurnApexNear(const std::vector<TrailPoint>& trail, float distance) {
    // A trail without turns returns 0, which the caller's order check then rejects, as no start
    // index is below 0.
    size_t best = 0;
    float bestGap = INFINITY;
    for (size_t i = 0; i < trail.size(); ++i) {
        if (trail[i].straight >= 0) continue;
        // A turn's apex: its curvature peaks (a circular turn's middle sample).
        size_t first = i;
        while (i + 1 < trail.size() && trail[i + 1].straight < 0) ++i;
        // The inner loop has left i on the turn's last sample, so a turn over samples 10 to 20 has
        // its apex at 15. Two turns with no straight sample between them count as one.
        const size_t apex = (first + i) / 2;
        const float gap = std::fabs(trail[apex].distance - distance);
        if (gap < bestGap) {
            bestGap = gap;
            best = apex;
        }
    }
    return best;
}

}  // namespace

RunCourse ParkCourse(const ParkLayout& layout, const ParkSettings& settings) {
    const std::vector<TrailPoint>& trail = layout.trail;
    if (trail.size() < 8) throw engine::ArgumentError("The park's trail is too short for a timed course");
    // Wide enough for any line through a turn, from the inside of the berm to its shoulder.
    const float halfWidth = 0.5f * settings.trailWidth + settings.shoulder + 2.0f;
    auto at = [&](float distance) {
        // Gives the first sample at or beyond the distance, or the last sample when the trail ends
        // before it.
        size_t i = 0;
        while (i + 1 < trail.size() && trail[i].distance < distance) ++i;
        return i;
    };
    const size_t start = at(std::min(layout.plateauRadius * 0.6f, trail.back().distance * 0.1f));
    const size_t finish = at(trail.back().distance - 10.0f);
    const float from = trail[start].distance, to = trail[finish].distance;
    const size_t first = TurnApexNear(trail, from + (to - from) / 3.0f);
    const size_t second = TurnApexNear(trail, from + 2.0f * (to - from) / 3.0f);
    RunCourse course;
    course.name = "Park";
    course.gates = {GateAt(trail[start], halfWidth), GateAt(trail[first], halfWidth), GateAt(trail[second], halfWidth),
                    GateAt(trail[finish], halfWidth)};
    // Both searches can pick the same turn, or one outside the timed stretch; the strict order
    // refuses either case.
    if (!(start < first && first < second && second < finish)) {
        throw engine::ArgumentError("The park's trail has too few turns for two checkpoints");
    }
    return course;
}

RunCourse JumpCourse(const TestGroundSettings& settings) {
    const float lip = settings.lipDistance;
    // The landing face runs height / tan(angle) along the ground. With the default settings that
    // is 40 + 4.5 + 4.48 = 48.98 m, so the last two gates stand at about 54 m and 74 m.
    const float landingFoot = lip + settings.landing.gap +
                              settings.landing.height / std::tan(settings.landing.angle * engine::kDeg2Rad);
    auto gate = [](float z) {
        RunGate g;
        g.centre = engine::Vec3(0.0f, 0.0f, z);
        g.halfWidth = 10.0f;
        return g;
    };
    RunCourse course;
    course.name = "jump";
    course.gates = {gate(5.0f), gate(lip - 10.0f), gate(landingFoot + 5.0f), gate(landingFoot + 25.0f)};
    return course;
}

}  // namespace Content
