#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace Content {

// One sample of the trail's centre line.
struct TrailPoint {
    engine::Vec3 position{0.0f};  // centre of the riding surface; y is filled in by the generator
    engine::Vec3 tangent{0.0f, 0.0f, 1.0f};  // horizontal unit direction of travel
    float distance = 0.0f;        // along the trail from its start (m)
    float curvature = 0.0f;       // 1 / turn radius, positive in a right-hand turn (1/m)
    float bankDegrees = 0.0f;     // cross slope: positive lowers the right side (a right-hand berm)
    int straight = -1;            // index of the straight run this sample lies on; -1 in a turn

    // Unit vector to the rider's right: up x forward in the left-handed frame.
    engine::Vec3 Right() const { return {tangent.z, 0.0f, -tangent.x}; }
};

// A straight run of the trail between two turns, as distances along the trail.
struct TrailStraight {
    float start = 0.0f;
    float end = 0.0f;
    float Length() const { return end - start; }
};

// The trail's ground plan: straight runs between waypoints, each corner rounded into a circular
// turn of the given radius (where the berms go), sampled at a fixed spacing.
class TrailPath {
public:
    // Throws ArgumentError for fewer than two waypoints, a spacing that is not positive, or a
    // corner too tight for its turn to fit between the neighbouring waypoints.
    TrailPath(const std::vector<engine::Vec2>& waypoints, float turnRadius, float spacing);

    const std::vector<TrailPoint>& Points() const { return _points; }
    std::vector<TrailPoint>& Points() { return _points; }
    const std::vector<TrailStraight>& Straights() const { return _straights; }
    float Length() const { return _points.empty() ? 0.0f : _points.back().distance; }
    float Spacing() const { return _spacing; }
    // The sample nearest to `distance` along the trail (clamped to the ends).
    const TrailPoint& At(float distance) const;

private:
    void AddPoint(engine::Vec2 xz, engine::Vec2 direction, float curvature, int straight);

    std::vector<TrailPoint> _points;
    std::vector<TrailStraight> _straights;
    float _spacing;
};

}  // namespace Content
