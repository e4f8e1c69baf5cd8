/*
 * Checks the geometry of generated meshes: triangle counts, winding, normals, extents and the
 * messages of Validate. One table of shapes feeds a shared test that walks every triangle, and
 * smaller tests cover what is particular to boxes, heightfields, appended copies and grass.
 * Nothing is uploaded or drawn; the tests read the position, index, normal and uv arrays directly.
 */
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/Mesh.h"

namespace {

using namespace engine;

struct Shape {
    std::string name;
    std::function<MeshData()> build;
    Vec3 centre;  // a point inside, for closed shapes: every face points away from it
    bool closed;
    size_t triangles;  // expected, 0 to skip
};

std::vector<Shape> Shapes() {
    std::vector<float> hills(9 * 9);
    // A ramp along x, the same in every row: sample 13 is column 4, so 4 / 8 * 0.5 = 0.25.
    for (size_t i = 0; i < hills.size(); ++i) hills[i] = static_cast<float>(i % 9) / 8.0f * 0.5f;
    // Expected counts follow from the tessellation. The sphere has 12 rings of 16 quads, 384
    // triangles, less 32 because the quads at the two poles are single triangles. Each cylinder
    // segment has two triangles on the wall and one in each cap; each cone segment has one on the
    // side and one in the base.
    return {
        {"box", [] { return MeshBuilder::Box(Vec3(2, 1, 3)); }, Vec3(0), true, 12},
        {"sphere", [] { return MeshBuilder::Sphere(1.5f, 16, 12); }, Vec3(0), true, 16 * 12 * 2 - 2 * 16},
        {"cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2.0f, 10); }, Vec3(0, 1, 0), true, 10 * 4},
        {"cone", [] { return MeshBuilder::Cone(1.0f, 2.0f, 10); }, Vec3(0, 0.5f, 0), true, 10 * 2},
        {"plane", [] { return MeshBuilder::Plane(Vec2(4, 2), 4, 2); }, Vec3(0, -1, 0), false, 16},
        {"heightfield", [hills] { return MeshBuilder::Heightfield(9, Vec3(8, 2, 8), hills); },
         Vec3(4, -10, 4), false, 8 * 8 * 2},
    };
}

TEST(MeshBuilder, ShapesAreConsistentAndFaceOutwards) {
    for (const Shape& s : Shapes()) {
        MeshData m = s.build();
        EXPECT_EQ(m.Validate(), "") << s.name;
        if (s.triangles) {
            EXPECT_EQ(m.TriangleCount(), s.triangles) << s.name;
        }
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3& a = m.positions[m.indices[i]];
            const Vec3& b = m.positions[m.indices[i + 1]];
            const Vec3& c = m.positions[m.indices[i + 2]];
            Vec3 face = glm::cross(b - a, c - a);
            // A triangle with no area has no direction to compare.
            if (glm::length(face) < 1e-9f) continue;
            Vec3 mid = (a + b + c) / 3.0f;
            // The winding's front agrees with the stored normals and points away from the inside.
            EXPECT_GT(glm::dot(face, m.normals[m.indices[i]]), 0.0f) << s.name << " triangle " << i / 3;
            EXPECT_GT(glm::dot(face, mid - s.centre), 0.0f) << s.name << " triangle " << i / 3;
        }
        for (const Vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << s.name;
    }
}

TEST(MeshBuilder, BoxSpansItsSize) {
    Bounds b = MeshBuilder::Box(Vec3(2, 1, 3)).ComputeBounds();
    EXPECT_EQ(b.min, Vec3(-1, -0.5f, -1.5f));
    EXPECT_EQ(b.max, Vec3(1, 0.5f, 1.5f));
}

TEST(MeshBuilder, HeightfieldFollowsItsSamples) {
    std::vector<float> h = {0, 0.5f, 1, 0.25f};
    MeshData m = MeshBuilder::Heightfield(2, Vec3(10, 4, 20), h);
    ASSERT_EQ(m.VertexCount(), 4u);
    // Sample 1 is the far end of the first row, x = 10, at height 0.5 * 4 = 2; sample 2 starts the
    // second row, z = 20, at 1 * 4.
    EXPECT_EQ(m.positions[1], Vec3(10, 2, 0));
    EXPECT_EQ(m.positions[2], Vec3(0, 4, 20));
    // One sample per side leaves no cell to fill, so the mesh is empty.
    EXPECT_TRUE(MeshBuilder::Heightfield(1, Vec3(1), {0}).positions.empty());
}

TEST(MeshBuilder, AppendTransformsAndKeepsFrontsUnderMirroring) {
    MeshData box = MeshBuilder::Box(Vec3(1));
    MeshData both;
    both.Append(box, glm::translate(Mat4(1.0f), Vec3(5, 0, 0)));
    both.Append(box, glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)));  // mirrored
    EXPECT_EQ(both.TriangleCount(), 24u);
    EXPECT_EQ(both.Validate(), "");
    Bounds b = both.ComputeBounds();
    EXPECT_FLOAT_EQ(b.max.x, 5.5f);
    // The first box takes 12 * 3 = 36 indices, so this walks the mirrored one only. It is centred
    // on the origin, so a corner's own position serves as the outward direction.
    for (size_t i = 36; i < both.indices.size(); i += 3) {
        const Vec3& a = both.positions[both.indices[i]];
        Vec3 face =
            glm::cross(both.positions[both.indices[i + 1]] - a, both.positions[both.indices[i + 2]] - a);
        EXPECT_GT(glm::dot(face, a), 0.0f);  // still facing out of the mirrored box
    }
}

TEST(MeshBuilder, GrassTuftRootsAtTheGroundAndUvRunsUpTheBlade) {
    MeshData m = MeshBuilder::GrassTuft(5, 0.4f, 0.05f, 3);
    EXPECT_EQ(m.TriangleCount(), 5u);
    for (size_t i = 0; i < m.VertexCount(); ++i) {
        if (m.uvs[i].y == 0.0f) {
            EXPECT_FLOAT_EQ(m.positions[i].y, 0.0f);
        } else {
            EXPECT_GT(m.positions[i].y, 0.2f);
        }
    }
    // Same seed, same tuft.
    EXPECT_EQ(MeshBuilder::GrassTuft(5, 0.4f, 0.05f, 3).positions, m.positions);
}

TEST(MeshBuilder, ValidateNamesTheFault) {
    MeshData m = MeshBuilder::Box(Vec3(1));
    m.indices.insert(m.indices.end(), {0, 1, 999});
    EXPECT_NE(m.Validate().find("index 999"), std::string::npos);
    // Each fault is undone before the next is made. Dropping two of the three added indices leaves
    // 37, which isn't a multiple of 3; dropping the last one restores the box, so only the missing
    // uv is left to report.
    m.indices.resize(m.indices.size() - 2);
    EXPECT_NE(m.Validate().find("whole number of triangles"), std::string::npos);
    m.indices.pop_back();
    m.uvs.pop_back();
    EXPECT_NE(m.Validate().find("uvs"), std::string::npos);
}

TEST(MeshBuilder, RecalculatedNormalsOfAFlatGridPointUp) {
    MeshData m = MeshBuilder::Plane(Vec2(3, 3), 3, 3);
    // Emptied first, so the result can only come from the triangles.
    m.normals.clear();
    m.RecalculateNormals();
    for (const Vec3& n : m.normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
}

}  // namespace
