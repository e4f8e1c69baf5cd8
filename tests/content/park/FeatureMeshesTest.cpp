/*
 * Checks the park's generated riding features, both as triangle meshes and as the side profiles
 * that give height against distance. Tests over all meshes compare the stored normals with the
 * triangle winding, since rendering and collision must agree on which side is outside. The others
 * compare the shapes with their settings: lip, deck and knuckle heights, slopes, creases and the
 * rock garden's border. The meshes are built afresh in each test, so no state is shared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "content/park/FeatureMeshes.h"

namespace {

using namespace Content;
using engine::TriangleMesh;
using engine::Vec2;
using engine::Vec3;

// Holds a function rather than a mesh, so each test builds its own copy and the name can label a
// failure.
struct MeshCase {
    std::string name;
    std::function<TriangleMesh()> make;
};

// Default settings and a fixed seed keep the cases repeatable. A mesh added here is covered by
// both tests that walk the list.
std::vector<MeshCase> AllMeshes() {
    return {
        {"kicker", [] { return FeatureMeshes::Kicker({}); }},
        {"landing", [] { return FeatureMeshes::Landing({}); }},
        {"wooden ramp", [] { return FeatureMeshes::WoodenRamp({}); }},
        {"drop deck", [] { return FeatureMeshes::DropDeck({}); }},
        {"bridge", [] { return FeatureMeshes::Bridge({}); }},
        {"rock garden", [] { return FeatureMeshes::RockGarden({}, 7); }},
        {"plane", [] { return FeatureMeshes::Plane(100.0f, 60.0f, 5, 3); }},
    };
}

// The result is not normalised: its direction follows the vertex order and its length is twice the
// triangle's area. Callers use the length to find degenerate triangles and the direction to check
// the winding.
Vec3 FaceNormal(const TriangleMesh& m, int t) {
    const Vec3& a = m.vertices[m.triangles[3 * t]];
    const Vec3& b = m.vertices[m.triangles[3 * t + 1]];
    const Vec3& c = m.vertices[m.triangles[3 * t + 2]];
    return engine::Cross(b - a, c - a);
}

TEST(FeatureMeshes, EveryMeshIsValidAndItsNormalsAgreeWithItsWinding) {
    for (const MeshCase& c : AllMeshes()) {
        const TriangleMesh mesh = c.make();
        EXPECT_NO_THROW(mesh.Validate(c.name.c_str()));
        // Normals are looked up below with vertex indices, so there must be one for each vertex
        // before the loop starts.
        ASSERT_EQ(mesh.normals.size(), mesh.vertices.size()) << c.name;
        ASSERT_GT(mesh.TriangleCount(), 0) << c.name;
        for (int t = 0; t < mesh.TriangleCount(); ++t) {
            const Vec3 face = FaceNormal(mesh, t);
            ASSERT_GT(glm::length(face), 1e-8f) << c.name << " triangle " << t << " is degenerate";
            for (int k = 0; k < 3; ++k) {
                const Vec3& n = mesh.normals[mesh.triangles[3 * t + k]];
                ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << c.name;
                // Clockwise from outside: the winding's normal and the authored one face the same way.
                ASSERT_GT(engine::Dot(face, n), 0.0f) << c.name << " triangle " << t;
            }
        }
    }
}

TEST(FeatureMeshes, WindingMatchesThePhysicsMeshConvention) {
    // The collider side recomputes normals from the winding; it must land on the authored ones.
    for (const MeshCase& c : AllMeshes()) {
        TriangleMesh mesh = c.make();
        TriangleMesh recomputed = mesh;
        recomputed.RecalculateNormals();
        int facingUp = 0;
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            // A flipped triangle would turn its recomputed normal round and make the product
            // negative. Between unit vectors, 0.5 allows up to 60 degrees of difference, which
            // leaves room for averaging across neighbouring faces.
            EXPECT_GT(engine::Dot(mesh.normals[i], recomputed.normals[i]), 0.5f) << c.name << " vertex " << i;
            // The comparison adds 1 for each vertex whose normal is less than 60 degrees from
            // straight up.
            facingUp += mesh.normals[i].y > 0.5f;
        }
        EXPECT_GT(facingUp, 0) << c.name << " has a riding surface facing +y";
    }
}

TEST(FeatureMeshes, KickerRisesToItsLipHeightAtTheLipAngle) {
    struct Case {
        float height, angle;
    };
    for (const Case c : {Case{1.2f, 30.0f}, Case{0.8f, 20.0f}, Case{2.0f, 45.0f}}) {
        KickerSettings s;
        s.lipHeight = c.height;
        s.lipAngle = c.angle;
        float lipZ = 0.0f;
        const Profile p = FeatureMeshes::KickerProfile(s, &lipZ);
        EXPECT_NEAR(FeatureMeshes::ProfileHeight(p, lipZ), c.height, 1e-4f);
        // The radius that gives this height at this angle: R = h / (1 - cos a); the lip lies R sin a on.
        const float a = c.angle * engine::kDeg2Rad;
        // For a height of 1.2 at 30 degrees, R is 1.2 / 0.134, about 8.96, which puts the lip
        // about 4.48 along.
        EXPECT_NEAR(lipZ, c.height / (1.0f - std::cos(a)) * std::sin(a), 1e-3f);
        // Slope of the last run before the lip.
        const float e = 0.01f;
        // Measured backwards from the lip, because the profile breaks there and a sample beyond it
        // would belong to the next run. The chord over 0.01 is only close to the tangent, hence
        // the tolerance of one degree.
        const float slope = (FeatureMeshes::ProfileHeight(p, lipZ) - FeatureMeshes::ProfileHeight(p, lipZ - e)) / e;
        EXPECT_NEAR(std::atan(slope) * engine::kRad2Deg, c.angle, 1.0f);
        // Starts tangent to the ground.
        EXPECT_NEAR(FeatureMeshes::ProfileHeight(p, 0.05f), 0.0f, 1e-3f);
    }
}

TEST(FeatureMeshes, CurvedRunsHaveSmoothNormalsAndCreasesAreSharp) {
    const TriangleMesh kicker = FeatureMeshes::Kicker({});
    float lipZ = 0.0f;
    FeatureMeshes::KickerProfile({}, &lipZ);
    // Vertices at the same place share their normal along the transition, but not at the lip.
    int shared = 0, split = 0;
    for (size_t i = 0; i < kicker.vertices.size(); ++i) {
        // Starting j after i visits each pair once, which the exact count of split pairs at the
        // end relies on.
        for (size_t j = i + 1; j < kicker.vertices.size(); ++j) {
            if (glm::length(kicker.vertices[i] - kicker.vertices[j]) > 1e-5f) continue;
            // One sideways normal is enough to skip the pair, since the edge between the top and a
            // side wall is sharp all along and would fail the smoothness check.
            if (kicker.normals[i].x != 0.0f || kicker.normals[j].x != 0.0f) continue;  // side walls
            const float angle = engine::Angle(kicker.normals[i], kicker.normals[j]);
            // At the lip the two normals must differ by more than the crease angle; everywhere
            // else coincident vertices must agree, or the curve would look faceted.
            if (std::fabs(kicker.vertices[i].z - lipZ) < 1e-4f) {
                EXPECT_GT(angle, FeatureMeshes::kCreaseDegrees);
                ++split;
            } else {
                EXPECT_LT(angle, 1e-3f) << "at z " << kicker.vertices[i].z;
                ++shared;
            }
        }
    }
    // Without this count the test could pass by finding no coincident vertices at all.
    EXPECT_GT(shared, 20);
    EXPECT_EQ(split, 2);  // both edges of the lip
}

TEST(FeatureMeshes, ProfilesStartAndEndOnTheGround) {
    const std::vector<std::pair<std::string, Profile>> profiles{
        {"kicker", FeatureMeshes::KickerProfile({})},       {"landing", FeatureMeshes::LandingProfile({})},
        {"wooden ramp", FeatureMeshes::WoodenRampProfile({})}, {"drop deck", FeatureMeshes::DropDeckProfile({})},
        {"bridge", FeatureMeshes::BridgeProfile({})},
    };
    for (const auto& [name, p] : profiles) {
        EXPECT_NEAR(p.front().y, 0.0f, 1e-5f) << name;
        EXPECT_NEAR(p.back().y, 0.0f, 1e-4f) << name;
        // Distance along the profile may not run backwards, but equal values are allowed, so a
        // vertical face passes.
        for (size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i].x, p[i - 1].x - 1e-5f) << name;
    }
    // Heights the settings promise.
    EXPECT_NEAR(FeatureMeshes::ProfileHeight(FeatureMeshes::DropDeckProfile({}), 8.0f), DropDeckSettings{}.height, 1e-4f);
    const Profile bridge = FeatureMeshes::BridgeProfile({});
    // Half of the last point's distance is the middle of the bridge, where it should stand at its
    // full height.
    EXPECT_NEAR(FeatureMeshes::ProfileHeight(bridge, 0.5f * bridge.back().x), BridgeSettings{}.height, 1e-4f);
    float knuckle = 0.0f;
    const Profile landing = FeatureMeshes::LandingProfile({}, &knuckle);
    EXPECT_NEAR(FeatureMeshes::ProfileHeight(landing, knuckle), LandingSettings{}.height, 1e-4f);
    // The landing face runs at its angle between the round-over and the run-out.
    const float z = knuckle + 2.0f;
    // The two heights are taken exactly 1 apart, so their difference is the slope itself, positive
    // for a falling face. A difference of 0.577 gives 30 degrees.
    const float slope = FeatureMeshes::ProfileHeight(landing, z) - FeatureMeshes::ProfileHeight(landing, z + 1.0f);
    EXPECT_NEAR(std::atan(slope) * engine::kRad2Deg, LandingSettings{}.angle, 0.5f);
}

TEST(FeatureMeshes, RockGardenMeetsTheGroundAtItsBorderAndIsSeeded) {
    const RockGardenSettings s;
    const TriangleMesh a = FeatureMeshes::RockGarden(s, 11);
    const TriangleMesh b = FeatureMeshes::RockGarden(s, 11);
    const TriangleMesh c = FeatureMeshes::RockGarden(s, 12);
    // Vertices are compared exactly, so the same seed has to repeat every position and another
    // seed has to change at least one.
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_NE(a.vertices, c.vertices);
    float highest = 0.0f;
    for (const Vec3& v : a.vertices) {
        highest = std::max(highest, v.y);
        // The garden is centred on x = 0 and runs from z = 0 to its length. With a width of 4,
        // vertices at x = 2 and x = -2 both count as border, and must lie at ground height so that
        // no step is left at the edge.
        const bool border = std::fabs(std::fabs(v.x) - 0.5f * s.width) < 1e-4f || v.z < 1e-4f || v.z > s.length - 1e-4f;
        if (border) {
            EXPECT_NEAR(v.y, 0.0f, 1e-5f);
        }
        EXPECT_GE(v.y, 0.0f);
    }
    // The tallest point must rise above the minimum height, so a flat patch fails, and may reach
    // the maximum but not pass it.
    EXPECT_GT(highest, s.minHeight);
    EXPECT_LE(highest, s.maxHeight);
}

}  // namespace
