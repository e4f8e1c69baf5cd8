#include "engine/physics/RingHullShape.h"

#include <cfloat>
#include <cmath>

namespace engine {

std::unique_ptr<RingHullShape> RingHullShape::FromHull(const btConvexHullShape& hull) {
    const int n = hull.getNumPoints();
    const btVector3* points = hull.getUnscaledPoints();
    int perRing = 0;
    while (perRing < n && points[perRing].x() == points[0].x()) ++perRing;
    if (perRing < 8 || n % perRing != 0 || n / perRing > kMostRings) return nullptr;
    auto angle = [](const btVector3& p) { return std::atan2(p.z(), -p.y()); };
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kTolerance = 0.5 * kTwoPi / 360.0;  // half a degree
    auto shape = std::unique_ptr<RingHullShape>(new RingHullShape());
    shape->_perRing = perRing;
    for (int r = 0; r * perRing < n; ++r) {
        Ring ring{BT_LARGE_FLOAT, -BT_LARGE_FLOAT, 0};
        for (int k = 0; k < perRing; ++k) {
            const btVector3& p = points[r * perRing + k];
            const btScalar radius = btSqrt(p.y() * p.y() + p.z() * p.z());
            if (!std::isfinite(p.x()) || !(radius > 0) || !std::isfinite(radius)) return nullptr;
            // Every ring's k-th point at the k-th of evenly spaced angles from the first ring's first.
            double off = angle(p) - angle(points[0]) - kTwoPi * k / perRing;
            off -= kTwoPi * std::round(off / kTwoPi);
            if (std::abs(off) > kTolerance) return nullptr;
            ring.xMin = btMin(ring.xMin, p.x());
            ring.xMax = btMax(ring.xMax, p.x());
            ring.radius = btMax(ring.radius, radius * btScalar(1.000001));
        }
        shape->_rings.push_back(ring);
        shape->_maxAbsX = btMax(shape->_maxAbsX, btMax(btFabs(ring.xMin), btFabs(ring.xMax)));
        shape->_maxRadius = btMax(shape->_maxRadius, ring.radius);
    }
    // The facing point is at most half a step from the direction; two steps round are at least one
    // and a half steps from it. Two degrees are left for the spacing's tolerance and the search's.
    shape->_apartCos = static_cast<btScalar>(std::cos(1.5 * kTwoPi / perRing - 2.0 * kTwoPi / 360.0));
    shape->_phase = angle(points[0]);
    shape->_perStep = static_cast<btScalar>(perRing / kTwoPi);
    for (int i = 0; i < n; ++i) shape->_points.push_back(points[i]);
    shape->m_localScaling = hull.getLocalScaling();
    shape->setMargin(hull.getMargin());
    shape->m_shapeType = CUSTOM_POLYHEDRAL_SHAPE_TYPE;
    shape->recalcLocalAabb();
    return shape;
}

int RingHullShape::FarthestOfAll(const btVector3& v) const {
    btScalar most;
    const long index = v.maxDot(&_points[0], _points.size(), most);
    return index < 0 ? 0 : static_cast<int>(index);  // no point is farther along a direction that is not a number
}

namespace {

// atan2 to within a quarter of a degree, which is all the search needs to know which point faces
// a direction.
btScalar RoughAtan2(btScalar y, btScalar x) {
    const btScalar ax = btFabs(x), ay = btFabs(y);
    const bool steep = ay > ax;
    const btScalar t = steep ? ax / ay : ay / ax;  // in [0, 1]
    btScalar a = t * (btScalar(0.785398163) + btScalar(0.273) * (btScalar(1) - t));
    if (steep) a = SIMD_HALF_PI - a;
    if (x < 0) a = SIMD_PI - a;
    return y < 0 ? -a : a;
}

}  // namespace

int RingHullShape::Farthest(const btVector3& v) const {
    const btScalar sx = v.x(), sy = v.y(), sz = v.z();
    const btScalar across = btFabs(sy) + btFabs(sz), along = btFabs(sx);
    // Along the axis, or too little across it to tell the points of a ring apart: weigh them all.
    if (!std::isfinite(along) || !std::isfinite(across) || !(across > btScalar(1e-15)) ||
        !(across > btScalar(1e-6) * (along + across))) {
        return FarthestOfAll(v);
    }
    // The index of the points (the same in every ring) whose angle is nearest the direction's. The
    // angle from the first point is within two turns either way: two turns more make it positive,
    // so that the cast rounds down.
    const int k = _perRing;
    const int facing =
        static_cast<int>((RoughAtan2(sz, -sy) - _phase) * _perStep + btScalar(2 * k) + btScalar(0.5)) % k;
    const int before = facing == 0 ? k - 1 : facing - 1, after = facing + 1 == k ? 0 : facing + 1;
    // The point hull keeps the first of equally far points: so does this, by index.
    int best = facing;
    btScalar bestDot = _points[facing].dot(v);
    auto weigh = [&](int j) {
        const btScalar d = _points[j].dot(v);
        if (d > bestDot || (d == bestDot && j < best)) {
            best = j;
            bestDot = d;
        }
    };
    // A ring's points are at most its axial reach plus its radius across; those two places or more
    // round from the facing one at most its reach plus the radius times _apartCos. The slack is far
    // above the rounding of these sums and of the dots, so a ring or the rest of one is passed over
    // only when none of its points can be as far as the best.
    const btScalar s = btSqrt(sy * sy + sz * sz);
    const btScalar slack = btScalar(1e-5) * (_maxAbsX * along + _maxRadius * across);
    const int rings = static_cast<int>(_rings.size());
    btScalar reach[kMostRings], most[kMostRings];
    int first = 0;
    for (int r = 0; r < rings; ++r) {
        const Ring& ring = _rings[r];
        reach[r] = btMax(ring.xMin * sx, ring.xMax * sx);
        most[r] = reach[r] + ring.radius * s;
        if (most[r] > most[first]) first = r;
    }
    // The farthest-reaching ring first, so that the best is found early and the rest passed over.
    auto search = [&](int r) {
        const int base = r * k;
        weigh(base + before);
        weigh(base + facing);
        weigh(base + after);
        if (reach[r] + _apartCos * _rings[r].radius * s + slack < bestDot) return;
        for (int i = 0; i < k; ++i) weigh(base + i);
    };
    search(first);
    for (int r = 0; r < rings; ++r) {
        if (r != first && !(most[r] + slack < bestDot)) search(r);
    }
    return best;
}

btVector3 RingHullShape::localGetSupportingVertexWithoutMargin(const btVector3& vec) const {
    if (_points.size() == 0) return btVector3(0, 0, 0);
    const btVector3 scaled = vec * m_localScaling;
    return _points[Farthest(scaled)] * m_localScaling;
}

btVector3 RingHullShape::localGetSupportingVertex(const btVector3& vec) const {
    btVector3 supVertex = localGetSupportingVertexWithoutMargin(vec);
    if (getMargin() != btScalar(0.)) {
        btVector3 vecnorm = vec;
        if (vecnorm.length2() < (SIMD_EPSILON * SIMD_EPSILON)) vecnorm.setValue(btScalar(-1.), btScalar(-1.), btScalar(-1.));
        vecnorm.normalize();
        supVertex += getMargin() * vecnorm;
    }
    return supVertex;
}

void RingHullShape::batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* vectors,
                                                                     btVector3* supportVerticesOut,
                                                                     int numVectors) const {
    for (int i = 0; i < numVectors; ++i) supportVerticesOut[i][3] = btScalar(-BT_LARGE_FLOAT);
    for (int j = 0; j < numVectors; ++j) {
        const btVector3 vec = vectors[j] * m_localScaling;
        if (_points.size() > 0) {
            btScalar newDot;
            const int i = static_cast<int>(vec.maxDot(&_points[0], _points.size(), newDot));
            supportVerticesOut[j] = _points[i] * m_localScaling;
            supportVerticesOut[j][3] = newDot;
        } else {
            supportVerticesOut[j][3] = -BT_LARGE_FLOAT;
        }
    }
}

void RingHullShape::setLocalScaling(const btVector3& scaling) {
    m_localScaling = scaling;
    recalcLocalAabb();
}

void RingHullShape::getEdge(int i, btVector3& pa, btVector3& pb) const {
    pa = _points[i % _points.size()] * m_localScaling;
    pb = _points[(i + 1) % _points.size()] * m_localScaling;
}

void RingHullShape::project(const btTransform& trans, const btVector3& dir, btScalar& minProj, btScalar& maxProj,
                            btVector3& witnesPtMin, btVector3& witnesPtMax) const {
    minProj = FLT_MAX;
    maxProj = -FLT_MAX;
    for (int i = 0; i < _points.size(); ++i) {
        const btVector3 pt = trans * (_points[i] * m_localScaling);
        const btScalar dp = pt.dot(dir);
        if (dp < minProj) {
            minProj = dp;
            witnesPtMin = pt;
        }
        if (dp > maxProj) {
            maxProj = dp;
            witnesPtMax = pt;
        }
    }
    if (minProj > maxProj) {
        btSwap(minProj, maxProj);
        btSwap(witnesPtMin, witnesPtMax);
    }
}

}  // namespace engine
