/*
 * Stores a polyline and works out the points it is drawn through. WorldPositions brings the points
 * to world space, and DrawnPositions builds on it by adding the points of a hanging curve between
 * them when sag is set.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void LineRenderer::SetPosition(int index, const Vec3& p) {
    // Setting a point does not grow the line, so the count must be set first; an empty line
    // rejects every index.
    if (index < 0 || index >= PositionCount()) {
        throw IndexOutOfRangeError(Format("Line position {0} is outside the {1} positions of {2}", index,
                                          PositionCount(), Object().Name()));
    }
    _positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) {
        throw IndexOutOfRangeError(Format("Line position {0} is outside the {1} positions of {2}", index,
                                          PositionCount(), Object().Name()));
    }
    return _positions[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return _positions;
    std::vector<Vec3> out;
    out.reserve(_positions.size());
    const Transform& t = GetTransform();
    for (const Vec3& p : _positions) out.push_back(t.TransformPoint(p));
    return out;
}

std::vector<Vec3> LineRenderer::DrawnPositions() const {
    // Sag is added after the change to world space, so the line hangs along world down and its
    // depth follows the world length, however the object is turned or scaled.
    std::vector<Vec3> points = WorldPositions();
    // A single piece would touch just the two ends, where the dip is zero. The size check also
    // keeps the unsigned size() - 1 below from wrapping on an empty line.
    if (sag <= 0.0f || sagSegments < 2 || points.size() < 2) return points;
    std::vector<Vec3> out;
    out.reserve((points.size() - 1) * static_cast<size_t>(sagSegments) + 1);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3 a = points[i], b = points[i + 1];
        // A parabola through both ends, as a light tape hangs (close to its catenary at this slack).
        const float depth = sag * glm::length(b - a);
        // Stops short of the span's end, which the next span emits as its start, so shared points
        // are not doubled.
        for (int k = 0; k < sagSegments; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(sagSegments);
            // 4u(1 - u) is 0 at both ends and 1 in the middle. With sag 0.02 on a 10 m span, depth
            // is 0.2 m, and at u = 0.25 the line hangs 0.15 m low.
            out.push_back(a + (b - a) * u - kUp * (4.0f * depth * u * (1.0f - u)));
        }
    }
    // Closes the last span: 3 points with 8 pieces give 2 * 8 + 1 = 17 points.
    out.push_back(points.back());
    return out;
}

void LineRenderer::OnEnable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Add(this);
}

void LineRenderer::OnDisable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Remove(this);
}

}  // namespace engine
