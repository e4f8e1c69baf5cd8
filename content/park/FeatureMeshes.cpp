#include "content/park/FeatureMeshes.h"

#include <algorithm>
#include <cmath>

#include "content/park/SeededRandom.h"

namespace Content {

using engine::TriangleMesh;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kDeg = engine::kDeg2Rad;

// Outward normal of a profile segment: the run (dz, dy) turned a quarter up, as (0, dz, -dy).
Vec3 SegmentNormal(Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return length > 0.0f ? Vec3(0.0f, d.x / length, -d.y / length) : Vec3(0.0f, 1.0f, 0.0f);
}

void AddTriangle(TriangleMesh& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal) {
    const int base = static_cast<int>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {a, b, c});
    mesh.normals.insert(mesh.normals.end(), {normal, normal, normal});
    mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2});
}

// Two triangles per cell of a row-major (cellsX + 1) x (cellsZ + 1) vertex grid laid along +x
// then +z: (a, b, c) and (c, b, d) with b above a in z and c beside it in x wind clockwise seen
// from +y.
void GridTriangles(TriangleMesh& mesh, int cellsX, int cellsZ) {
    const int row = cellsX + 1;
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            const int a = z * row + x, b = a + row, c = a + 1, d = b + 1;
            mesh.triangles.insert(mesh.triangles.end(), {a, b, c, c, b, d});
        }
    }
}

float Smoothstep(float edge0, float edge1, float v) {
    const float t = engine::Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

TriangleMesh FeatureMeshes::Extrude(const Profile& profile, float width) {
    TriangleMesh mesh;
    const float half = 0.5f * width;
    const float creaseCos = std::cos(kCreaseDegrees * kDeg);

    // Drop repeated points so every segment has a direction.
    Profile p;
    for (const Vec2& q : profile) {
        if (p.empty() || glm::length(q - p.back()) > 1e-5f) p.push_back(q);
    }
    const int segments = static_cast<int>(p.size()) - 1;
    if (segments < 1) return mesh;

    std::vector<Vec3> segNormal(segments);
    for (int j = 0; j < segments; ++j) segNormal[j] = SegmentNormal(p[j], p[j + 1]);
    // Normal at the start (end = false) or end of segment j: shared with the neighbour when the
    // two runs meet at less than the crease angle.
    auto endNormal = [&](int j, bool end) {
        const int k = end ? j + 1 : j - 1;
        if (k < 0 || k >= segments) return segNormal[j];
        if (glm::dot(segNormal[j], segNormal[k]) < creaseCos) return segNormal[j];
        return glm::normalize(segNormal[j] + segNormal[k]);
    };

    for (int j = 0; j < segments; ++j) {
        const Vec3 l0(-half, p[j].y, p[j].x), r0(half, p[j].y, p[j].x);
        const Vec3 l1(-half, p[j + 1].y, p[j + 1].x), r1(half, p[j + 1].y, p[j + 1].x);
        const Vec3 n0 = endNormal(j, false), n1 = endNormal(j, true);
        const int base = static_cast<int>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {l0, r0, l1, r1});
        mesh.normals.insert(mesh.normals.end(), {n0, n0, n1, n1});
        mesh.triangles.insert(mesh.triangles.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }

    // Side walls down to the ground plane; vertical runs and runs along the ground have none.
    for (int j = 0; j < segments; ++j) {
        if (p[j + 1].x - p[j].x <= 1e-5f || (p[j].y <= 0.0f && p[j + 1].y <= 0.0f)) continue;
        for (float x : {half, -half}) {
            const Vec3 b0(x, 0.0f, p[j].x), b1(x, 0.0f, p[j + 1].x);
            const Vec3 t0(x, p[j].y, p[j].x), t1(x, p[j + 1].y, p[j + 1].x);
            const Vec3 n(x > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
            if (x > 0.0f) {
                if (p[j].y > 0.0f) AddTriangle(mesh, b0, t0, t1, n);
                if (p[j + 1].y > 0.0f) AddTriangle(mesh, b0, t1, b1, n);
            } else {
                if (p[j].y > 0.0f) AddTriangle(mesh, b0, t1, t0, n);
                if (p[j + 1].y > 0.0f) AddTriangle(mesh, b0, b1, t1, n);
            }
        }
    }
    return mesh;
}

TriangleMesh FeatureMeshes::Plane(float sizeX, float sizeZ, int cellsX, int cellsZ) {
    TriangleMesh mesh;
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            mesh.vertices.emplace_back(sizeX * (static_cast<float>(x) / static_cast<float>(cellsX) - 0.5f), 0.0f,
                                       sizeZ * (static_cast<float>(z) / static_cast<float>(cellsZ) - 0.5f));
            mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
        }
    }
    GridTriangles(mesh, cellsX, cellsZ);
    return mesh;
}

Profile FeatureMeshes::KickerProfile(const KickerSettings& s, float* lipZ) {
    // A circular transition tangent to the ground: rising h over the arc to angle a needs the
    // radius R = h / (1 - cos a), and covers R sin a along the ground.
    const float a = s.lipAngle * kDeg;
    const float radius = s.lipHeight / (1.0f - std::cos(a));
    ProfilePen pen;
    pen.Arc(radius, s.lipAngle, s.arcSegments);
    if (lipZ) *lipZ = pen.Position().x;
    pen.LineTo({pen.Position().x + s.lipHeight / std::tan(s.backAngle * kDeg), 0.0f});
    return pen.Points();
}

Profile FeatureMeshes::LandingProfile(const LandingSettings& s, float* knuckleZ) {
    const float a = s.angle * kDeg;
    ProfilePen pen({0.0f, 0.0f}, s.backAngle);
    pen.StraightToHeight(s.height);
    pen.LineTo({pen.Position().x + s.deckLength, s.height});
    if (knuckleZ) *knuckleZ = pen.Position().x;
    pen.Arc(s.knuckleRadius, -s.angle, 6);
    // The straight face ends where the run-out arc, which drops R (1 - cos a), meets the ground.
    pen.StraightToHeight(s.runOutRadius * (1.0f - std::cos(a)));
    pen.Arc(s.runOutRadius, 0.0f, 8);
    return pen.Points();
}

Profile FeatureMeshes::WoodenRampProfile(const WoodenRampSettings& s) {
    ProfilePen pen({0.0f, 0.0f}, s.angle);
    pen.StraightToHeight(s.height);
    pen.LineTo({pen.Position().x, 0.0f});
    return pen.Points();
}

Profile FeatureMeshes::DropDeckProfile(const DropDeckSettings& s) {
    ProfilePen pen({0.0f, 0.0f}, s.rampAngle);
    pen.StraightToHeight(s.height);
    pen.LineTo({pen.Position().x + s.deckLength, s.height});
    pen.LineTo({pen.Position().x, 0.0f});
    return pen.Points();
}

Profile FeatureMeshes::BridgeProfile(const BridgeSettings& s) {
    ProfilePen pen({0.0f, 0.0f}, s.rampAngle);
    pen.StraightToHeight(s.height);
    pen.LineTo({pen.Position().x + s.length, s.height});
    const float down = s.height / std::tan(s.rampAngle * kDeg);
    pen.LineTo({pen.Position().x + down, 0.0f});
    return pen.Points();
}

TriangleMesh FeatureMeshes::RockGarden(const RockGardenSettings& s, uint64_t seed) {
    struct Rock {
        float x, z, radius, height;
    };
    SeededRandom random(seed);
    std::vector<Rock> rocks;
    for (int i = 0; i < s.rocks; ++i) {
        Rock r;
        r.radius = random.Range(s.minRadius, s.maxRadius);
        r.height = random.Range(s.minHeight, s.maxHeight);
        r.x = random.Range(-0.5f * s.width + 0.6f * r.radius, 0.5f * s.width - 0.6f * r.radius);
        r.z = random.Range(r.radius, s.length - r.radius);
        rocks.push_back(r);
    }
    // Each rock is a bump height * (1 - (d / r)^2)^2, which meets the ground with zero slope; the
    // bumps are summed and the sum bounded by maxHeight through tanh, so overlapping rocks merge
    // without kinks (the surface and its normals stay smooth everywhere). Within half a metre of
    // the border the patch fades to the ground so its edges meet the trail.
    auto height = [&](float x, float z) {
        float sum = 0.0f;
        for (const Rock& r : rocks) {
            const float d2 = ((x - r.x) * (x - r.x) + (z - r.z) * (z - r.z)) / (r.radius * r.radius);
            if (d2 < 1.0f) sum += r.height * (1.0f - d2) * (1.0f - d2);
        }
        const float edge = std::min({x + 0.5f * s.width, 0.5f * s.width - x, z, s.length - z});
        return s.maxHeight * std::tanh(sum / s.maxHeight) * Smoothstep(0.0f, 0.5f, edge);
    };

    TriangleMesh mesh;
    const int cellsX = std::max(1, static_cast<int>(std::lround(s.width / s.cell)));
    const int cellsZ = std::max(1, static_cast<int>(std::lround(s.length / s.cell)));
    const float dx = s.width / static_cast<float>(cellsX);
    const float dz = s.length / static_cast<float>(cellsZ);
    for (int iz = 0; iz <= cellsZ; ++iz) {
        for (int ix = 0; ix <= cellsX; ++ix) {
            const float x = -0.5f * s.width + dx * static_cast<float>(ix);
            const float z = dz * static_cast<float>(iz);
            mesh.vertices.emplace_back(x, height(x, z), z);
            // Central differences of the height function, so the normal follows the dome, not the grid.
            const float e = 0.25f * std::min(dx, dz);
            const float gx = (height(x + e, z) - height(x - e, z)) / (2.0f * e);
            const float gz = (height(x, z + e) - height(x, z - e)) / (2.0f * e);
            mesh.normals.push_back(glm::normalize(Vec3(-gx, 1.0f, -gz)));
        }
    }
    GridTriangles(mesh, cellsX, cellsZ);
    return mesh;
}

float FeatureMeshes::ProfileHeight(const Profile& profile, float z) {
    float best = 0.0f;
    bool found = false;
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vec2 a = profile[i], b = profile[i + 1];
        if (z < a.x || z > b.x) continue;
        const float y = b.x > a.x ? a.y + (b.y - a.y) * (z - a.x) / (b.x - a.x) : std::max(a.y, b.y);
        best = found ? std::max(best, y) : y;
        found = true;
    }
    return best;
}

}  // namespace Content
