// The park's timed course, placed from its trail.

#include <gtest/gtest.h>

#include <cmath>

#include "content/park/RidingScenes.h"
#include "content/park/TrailCourse.h"

namespace {

using Content::ParkLayout;
using Scripts::Runs::RunGate;

// The trail sample nearest a gate's centre.
const Content::TrailPoint& Nearest(const ParkLayout& park, const RunGate& gate) {
    // Needs a trail with at least one sample. The distance includes height, and a tie keeps the
    // earlier sample.
    const Content::TrailPoint* best = &park.trail.front();
    for (const Content::TrailPoint& p : park.trail) {
        if (engine::Distance(p.position, gate.centre) < engine::Distance(best->position, gate.centre)) best = &p;
    }
    return *best;
}

TEST(TrailCourse, TheParkCourseRunsFromThePlateauThroughTwoBermsToTheTrailsEnd) {
    const ParkLayout& park = *Content::DefaultParkLayout();
    const Scripts::Runs::RunCourse course = Content::ParkCourse(park);
    ASSERT_TRUE(course.Valid());
    EXPECT_EQ(course.name, "Park");
    ASSERT_EQ(course.gates.size(), 4u);
    // Below zero, so that a start gate at distance 0 still counts as coming after it.
    float last = -1.0f;
    for (size_t i = 0; i < course.gates.size(); ++i) {
        const RunGate& g = course.gates[i];
        const Content::TrailPoint& p = Nearest(park, g);
        EXPECT_LT(engine::Distance(p.position, g.centre), 1e-3f) << "gate " << i << " stands on the centre line";
        // Allows about 2.6 degrees between the gate and the trail's direction.
        EXPECT_GT(engine::Dot(g.forward, p.tangent), 0.999f) << "gate " << i << " faces down the trail";
        EXPECT_GT(p.distance, last) << "gate " << i << " comes after the one before";
        EXPECT_GT(g.halfWidth, 4.0f) << "gate " << i << " spans the trail and its shoulders";
        last = p.distance;
        // Of the four gates the first is the start and the last the finish; the two between are
        // checkpoints.
        if (i == 1 || i == 2) {
            EXPECT_LT(p.straight, 0) << "checkpoint " << i << " is in a turn";
        }
    }
    const float trailLength = park.trail.back().distance;
    EXPECT_LT(Nearest(park, course.gates.front()).distance, park.plateauRadius) << "the start is on the plateau";
    EXPECT_GT(Nearest(park, course.gates.back()).distance, trailLength - 20.0f) << "the finish is near the end";
    // The spawn is behind the start line: riding off crosses it.
    const RunGate& start = course.gates.front();
    // The dot product is the signed distance from the gate along its direction, so the spawn is
    // more than 2 m behind the line.
    EXPECT_LT(engine::Dot(park.start.position - start.centre, start.forward), -2.0f);
    EXPECT_TRUE(start.CrossedBy(park.start.position, start.centre + start.forward * 0.1f));
}

TEST(TrailCourse, AGateCountsAForwardPassWithinItsWidthOnly) {
    RunGate g;
    // The direction is left at its default, and the cases below count on that being +z: growing z
    // is forward.
    g.centre = engine::Vec3(0.0f, 0.0f, 10.0f);
    // With 3 m to either side, the pass at x = 3.5 misses. Height is limited as well: the cases
    // put the limit between 4 and 7 m above the centre.
    g.halfWidth = 3.0f;
    struct Case {
        const char* name;
        engine::Vec3 from, to;
        bool crossed;
    } cases[] = {
        {"forward through the middle", {0, 0, 9.9f}, {0, 0, 10.1f}, true},
        {"landing exactly on the line", {0, 0, 9.9f}, {0, 0, 10.0f}, true},
        {"backwards", {0, 0, 10.1f}, {0, 0, 9.9f}, false},
        {"beside the gate", {3.5f, 0, 9.9f}, {3.5f, 0, 10.1f}, false},
        {"high over it", {0, 7.0f, 9.9f}, {0, 7.0f, 10.1f}, false},
        {"in the air over it, within reach", {0, 4.0f, 9.9f}, {0, 4.0f, 10.1f}, true},
        {"short of it", {0, 0, 9.0f}, {0, 0, 9.8f}, false},
    };
    // Each case is a single movement from one point to the next. Ending exactly on the line
    // counts, stopping 20 cm before it does not.
    for (const Case& c : cases) EXPECT_EQ(g.CrossedBy(c.from, c.to), c.crossed) << c.name;
}

}  // namespace
