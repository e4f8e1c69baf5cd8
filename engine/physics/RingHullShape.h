#pragma once

// A convex hull whose points stand in rings about its x axis, as a tyre's do. Included only by the
// sources of this folder.

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace engine {

// The same hull as Bullet's point hull of the same points, margin and scaling: every query gives
// the very floats the point hull gives. Only the search for the point farthest along a direction
// differs: the point hull weighs every point, this one the points facing the direction and those
// beside them, and the rest of a ring only when a bound says one of them could still be farther.
class RingHullShape : public btPolyhedralConvexAabbCachingShape {
public:
    // The ring hull of `hull`'s points when they stand as rings: runs of at least eight points, each
    // run's k-th point at the same angle about the x axis as the first run's, the angles evenly
    // spaced. Null otherwise.
    static std::unique_ptr<RingHullShape> FromHull(const btConvexHullShape& hull);

    btVector3 localGetSupportingVertex(const btVector3& vec) const override;
    btVector3 localGetSupportingVertexWithoutMargin(const btVector3& vec) const override;
    void batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* vectors, btVector3* supportVerticesOut,
                                                          int numVectors) const override;
    void setLocalScaling(const btVector3& scaling) override;
    void project(const btTransform& trans, const btVector3& dir, btScalar& minProj, btScalar& maxProj,
                 btVector3& witnesPtMin, btVector3& witnesPtMax) const override;

    int getNumVertices() const override { return _points.size(); }
    int getNumEdges() const override { return _points.size(); }
    void getEdge(int i, btVector3& pa, btVector3& pb) const override;
    void getVertex(int i, btVector3& vtx) const override { vtx = _points[i] * m_localScaling; }
    int getNumPlanes() const override { return 0; }
    void getPlane(btVector3&, btVector3&, int) const override {}
    bool isInside(const btVector3&, btScalar) const override { return false; }
    const char* getName() const override { return "RingHull"; }
    // The cylinder about the x axis that holds the points, scaling applied (margin not).
    void Cylinder(btScalar& halfWidth, btScalar& radius) const {
        halfWidth = _maxAbsX * btFabs(m_localScaling.x());
        radius = _maxRadius * btMax(btFabs(m_localScaling.y()), btFabs(m_localScaling.z()));
    }

private:
    RingHullShape() = default;

    // The index the point hull's search gives: the first of the points farthest along `v`.
    int Farthest(const btVector3& v) const;
    int FarthestOfAll(const btVector3& v) const;

    static constexpr int kMostRings = 8;
    struct Ring {
        btScalar xMin, xMax, radius;
    };
    btAlignedObjectArray<btVector3> _points;
    std::vector<Ring> _rings;
    int _perRing = 0;
    btScalar _maxAbsX = 0, _maxRadius = 0;
    // A point two or more places round from the one facing a direction meets it at an angle whose
    // cosine is at most this.
    btScalar _apartCos = 1;
    btScalar _phase = 0;    // the first ring's first point's angle about the axis
    btScalar _perStep = 1;  // points a ring per radian
};

}  // namespace engine
