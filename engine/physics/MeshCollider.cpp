#include "engine/physics/MeshCollider.h"

#include <cmath>
#include <limits>

#include "engine/physics/BulletBridge.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btConvexHullComputer.h>
#include <LinearMath/btGeometryUtil.h>
#include "engine/physics/RayMath.h"
#include "engine/physics/RingHullShape.h"
#include "engine/scene/SceneObject.h"

namespace engine {

// Bullet's tree points into these arrays, so they live as long as the shape.
struct MeshCollider::BulletMesh {
    std::vector<Vec3> vertices;  // scaled into the collider object's frame
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    btTriangleInfoMap edgeInfo;  // smooths contacts across the triangles' inner edges
    btBvhTriangleMeshShape* tree = nullptr;
    btConvexShape* hull = nullptr;
    // The hull's face planes (outward normal n, offset d: n.x + d = 0 on the face), for exact casts.
    std::vector<btVector3> planes;
};

namespace {

// The hull's face planes for casts, outward, from the hull's own faces. The library's plane finder
// (btGeometryUtil) skips every face whose corner triangles are small: on a tyre's hull it keeps
// the two side caps only, and a cast then meets the slab between them far outside the tyre.
std::vector<btVector3> HullPlanes(const std::vector<Vec3>& vertices) {
    btConvexHullComputer hull;
    hull.compute(&vertices[0].x, static_cast<int>(sizeof(Vec3)), static_cast<int>(vertices.size()), 0.0f, 0.0f);
    btVector3 middle(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i) middle += hull.vertices[i];
    if (hull.vertices.size() > 0) middle /= static_cast<btScalar>(hull.vertices.size());
    std::vector<btVector3> planes;
    for (int f = 0; f < hull.faces.size(); ++f) {
        // Newell's normal of the face's loop, and its centre.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        btVector3 n(0, 0, 0), centre(0, 0, 0);
        int corners = 0;
        do {
            const btVector3& a = hull.vertices[e->getSourceVertex()];
            const btVector3& b = hull.vertices[e->getTargetVertex()];
            n += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                           (a.x() - b.x()) * (a.y() + b.y()));
            centre += a;
            ++corners;
            e = e->getNextEdgeOfFace();
        } while (e != first && corners <= hull.edges.size());
        if (n.length2() == btScalar(0)) continue;
        centre /= static_cast<btScalar>(corners);
        n.normalize();
        if (n.dot(centre - middle) < btScalar(0)) n = -n;
        btVector3 plane = n;
        plane.setW(-n.dot(centre));
        planes.push_back(plane);
    }
    return planes;
}

}  // namespace

MeshCollider::MeshCollider() = default;
MeshCollider::MeshCollider(const MeshCollider& other)
    : CopyableComponent<MeshCollider, Collider>(other), _mesh(other._mesh), _convex(other._convex) {}
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetSharedMesh(std::shared_ptr<const TriangleMesh> mesh) {
    if (mesh) mesh->Validate(Object().Name().c_str());
    _mesh = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    if (_convex == convex) return;
    _convex = convex;
    ShapeChanged();
}

float MeshCollider::Volume() const {
    if (!_mesh || !_convex) return 0.0f;
    // Divergence theorem over the triangles: exact for a closed mesh; an open mesh falls back to
    // its bounding box.
    Vec3 s = GetTransform().LossyScale();
    float six = 0.0f;
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& v : _mesh->vertices) {
        lo = glm::min(lo, v * s);
        hi = glm::max(hi, v * s);
    }
    for (size_t t = 0; t + 2 < _mesh->triangles.size(); t += 3) {
        Vec3 a = _mesh->vertices[_mesh->triangles[t]] * s;
        Vec3 b = _mesh->vertices[_mesh->triangles[t + 1]] * s;
        Vec3 c = _mesh->vertices[_mesh->triangles[t + 2]] * s;
        six += glm::dot(a, glm::cross(b, c));
    }
    float volume = std::abs(six) / 6.0f;
    if (volume <= 0.0f && !_mesh->vertices.empty()) volume = (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
    return volume;
}

Vec3 MeshCollider::LocalCenter() const {
    if (!_mesh || _mesh->vertices.empty()) return Vec3(0.0f);
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& v : _mesh->vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return (lo + hi) * 0.5f;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vec3& scale) {
    auto bullet = std::make_unique<BulletMesh>();
    std::unique_ptr<btCollisionShape> shape;
    if (_mesh && !_mesh->vertices.empty()) {
        bullet->vertices.reserve(_mesh->vertices.size());
        for (const Vec3& v : _mesh->vertices) bullet->vertices.push_back(v * scale);
        if (_convex) {
            btAlignedObjectArray<btVector3> points, planes, inner, innerPoints;
            for (const Vec3& v : bullet->vertices) points.push_back(ToBt(v));
            btGeometryUtil::getPlaneEquationsFromVertices(points, planes);
            bullet->planes = HullPlanes(bullet->vertices);
            // Bullet keeps a hull's margin outside its points; the hull it gets is the true one
            // moved in by the margin on every face, so that bodies rest on the true faces.
            auto hull = std::make_unique<btConvexHullShape>();
            const float margin = hull->getMargin();
            for (int i = 0; i < planes.size(); ++i) {
                btVector3 plane = planes[i];
                plane[3] += margin;
                inner.push_back(plane);
            }
            btGeometryUtil::getVerticesFromPlaneEquations(inner, innerPoints);
            if (innerPoints.size() >= 4) {
                for (int i = 0; i < innerPoints.size(); ++i) hull->addPoint(innerPoints[i], false);
            } else {
                // Too thin to move in: the true points with almost no margin.
                for (int i = 0; i < points.size(); ++i) hull->addPoint(points[i], false);
                hull->setMargin(0.001f);
            }
            hull->recalcLocalAabb();
            // A hull of rings (a tyre) searches its points faster as such, with the same results.
            if (auto rings = RingHullShape::FromHull(*hull)) {
                bullet->hull = rings.get();
                shape = std::move(rings);
            } else {
                bullet->hull = hull.get();
                shape = std::move(hull);
            }
        } else if (_mesh->TriangleCount() > 0) {
            bullet->indices = _mesh->triangles;
            static_assert(sizeof(Vec3) == 3 * sizeof(float), "vertex arrays are handed to Bullet as packed floats");
            bullet->array = std::make_unique<btTriangleIndexVertexArray>(
                _mesh->TriangleCount(), bullet->indices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(bullet->vertices.size()), reinterpret_cast<btScalar*>(bullet->vertices.data()),
                static_cast<int>(sizeof(Vec3)));
            auto tree = std::make_unique<btBvhTriangleMeshShape>(bullet->array.get(), true, true);
            btGenerateInternalEdgeInfo(tree.get(), &bullet->edgeInfo);
            bullet->tree = tree.get();
            shape = std::move(tree);
        }
    }
    // An empty mesh still needs a shape to stand in the world; it touches nothing.
    if (!shape) shape = std::make_unique<btEmptyShape>();
    _bulletMesh = std::move(bullet);
    return shape;
}

Vec3 MeshCollider::FarthestPoint(const Vec3& direction) const {
    if (!_bulletMesh || !_bulletMesh->hull) return Vec3(0.0f);
    return FromBt(_bulletMesh->hull->localGetSupportingVertexWithoutMargin(ToBt(direction)));
}

namespace {
struct NearestTriangle : btTriangleRaycastCallback {
    NearestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, 0) {}
    btScalar reportHit(const btVector3&, btScalar fraction, int, int triangleIndex) override {
        if (fraction < bestFraction) {
            bestFraction = fraction;
            triangle = triangleIndex;
        }
        return fraction;
    }
    btScalar bestFraction = 2.0f;
    int triangle = -1;
};
}  // namespace

bool MeshCollider::RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3&,
                                RaycastHit& hit) const {
    if (!_bulletMesh) return false;
    if (_bulletMesh->hull) {
        // Cyrus-Beck against the face planes: the ray is inside between the last entry and the
        // first exit. A ray from inside (behind every face) reports nothing.
        float tEnter = -std::numeric_limits<float>::infinity(), tExit = maxDistance;
        btVector3 enterNormal(0, 0, 0);
        bool outside = false;
        for (const btVector3& plane : _bulletMesh->planes) {
            btVector3 n(plane[0], plane[1], plane[2]);
            float distance = n.dot(ToBt(origin)) + plane[3];  // > 0 in front of this face
            float approach = n.dot(ToBt(direction));
            if (distance > 0.0f) outside = true;
            if (approach == 0.0f) {
                if (distance > 0.0f) return false;
                continue;
            }
            float t = -distance / approach;
            if (approach < 0.0f) {
                if (t > tEnter) {
                    tEnter = t;
                    enterNormal = n;
                }
            } else {
                tExit = std::min(tExit, t);
            }
            if (tEnter > tExit) return false;
        }
        if (!outside || tEnter < 0.0f || tEnter > maxDistance) return false;
        hit.distance = tEnter;
        hit.point = origin + direction * tEnter;
        hit.normal = glm::normalize(FromBt(enterNormal));
        return true;
    }
    if (!_bulletMesh->tree) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + direction * maxDistance);
    NearestTriangle nearest(from, to);
    _bulletMesh->tree->performRaycast(&nearest, from, to);
    if (nearest.triangle < 0) return false;
    const std::vector<Vec3>& v = _bulletMesh->vertices;
    const std::vector<int>& ix = _bulletMesh->indices;
    const Vec3& a = v[ix[3 * nearest.triangle]];
    const Vec3& b = v[ix[3 * nearest.triangle + 1]];
    const Vec3& c = v[ix[3 * nearest.triangle + 2]];
    raymath::RayResult r;
    Vec3 bary;
    // The tree finds the triangle; the distance and weights come from an exact test against it
    // (Bullet's own test accepts points a hair outside the edges).
    if (!raymath::RayTriangle(origin, direction, maxDistance, a, b, c, r, bary)) {
        r.t = nearest.bestFraction * maxDistance;
        Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        r.normal = glm::dot(n, direction) > 0.0f ? -n : n;
        bary = raymath::Barycentric(origin + direction * r.t, a, b, c);
    }
    hit.distance = r.t;
    hit.point = origin + direction * r.t;
    hit.normal = r.normal;
    hit.triangleIndex = nearest.triangle;
    hit.barycentricCoordinate = bary;
    return true;
}

}  // namespace engine
