/*
 * Appends simple coloured solids to a caller's mesh. Tube, Block, Ball and Disc take a shape from
 * MeshBuilder and place it with Pose, while Torus computes its own vertices and triangles. Each
 * call adds to what the mesh already holds, so a model is built up by calling them in turn.
 */
#include "content/visuals/MeshKit.h"

#include "engine/render/MeshBuilder.h"

namespace Content::Visuals {

using engine::Color;
using engine::Mat4;
using engine::MeshBuilder;
using engine::MeshData;
using engine::Quat;
using engine::Vec3;

namespace {

// Rotation applies first, about the shape's own origin, and then the move; the other order would
// swing the position round too.
Mat4 Pose(const Vec3& position, const Quat& rotation) {
    return glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
}

}  // namespace

void MeshKit::Tube(MeshData& mesh, const Vec3& a, const Vec3& b, float radius, const Color& color, int segments) {
    const Vec3 axis = b - a;
    const float length = engine::Magnitude(axis);
    // Coincident ends add nothing, which also keeps the division by length below from dividing by
    // zero.
    if (length <= 0.0f) return;
    // The builder's cylinder stands on +y; turn +y onto the tube's direction.
    const Quat turn = engine::FromToRotation(engine::kUp, axis / length);
    mesh.Append(MeshBuilder::Cylinder(radius, length, segments, color), Pose(a, turn));
}

void MeshKit::Block(MeshData& mesh, const Vec3& centre, const Vec3& size, const Color& color, const Quat& rotation) {
    mesh.Append(MeshBuilder::Box(size, color), Pose(centre, rotation));
}

void MeshKit::Ball(MeshData& mesh, const Vec3& centre, float radius, const Color& color, int segments) {
    // Integer arithmetic: 12 segments give 9 for the second count.
    mesh.Append(MeshBuilder::Sphere(radius, segments, segments * 3 / 4, color), Pose(centre, engine::Identity()));
}

void MeshKit::Torus(MeshData& mesh, float major, float minor, const Color& color, int around, int tube) {
    // Built apart from the target so that its indices can count from zero.
    MeshData ring;
    // Both loops include their end value, doubling the seam vertices so the uvs reach 1 there. The
    // defaults, 32 and 8, give 33 * 9 = 297 vertices.
    for (int i = 0; i <= around; ++i) {
        const float u = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(around);
        // Centre of the tube in the wheel's plane (y, z); the axle is x.
        const Vec3 centre(0.0f, major * std::cos(u), major * std::sin(u));
        const Vec3 out = Vec3(0.0f, std::cos(u), std::sin(u));
        for (int j = 0; j <= tube; ++j) {
            const float v = 2.0f * engine::kPi * static_cast<float>(j) / static_cast<float>(tube);
            const Vec3 normal = out * std::cos(v) + engine::kRight * std::sin(v);
            ring.positions.push_back(centre + normal * minor);
            ring.normals.push_back(normal);
            ring.uvs.push_back(engine::Vec2(static_cast<float>(i) / around, static_cast<float>(j) / tube));
            ring.colors.push_back(color);
        }
    }
    const uint32_t stride = static_cast<uint32_t>(tube + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(around); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(tube); ++j) {
            const uint32_t a = i * stride + j, b = (i + 1) * stride + j, c = (i + 1) * stride + j + 1,
                           d = i * stride + j + 1;
            // The sum of two opposite corner normals points out of the tube across the quad,
            // giving both triangles the side to face.
            const Vec3 outward = ring.normals[a] + ring.normals[c];
            MeshBuilder::AddTriangleFacing(ring, a, b, c, outward);
            MeshBuilder::AddTriangleFacing(ring, a, c, d, outward);
        }
    }
    mesh.Append(ring);
}

void MeshKit::Disc(MeshData& mesh, float x, float radius, float thickness, const Color& color, int segments) {
    // A squat cylinder laid on its side: +y turned onto +x, centred on x.
    const Quat turn = engine::FromToRotation(engine::kUp, engine::kRight);
    // Starts half a thickness before x: for x = 0.10 and thickness 0.02 the disc spans 0.09 to
    // 0.11.
    mesh.Append(MeshBuilder::Cylinder(radius, thickness, segments, color),
                Pose(Vec3(x - 0.5f * thickness, 0.0f, 0.0f), turn));
}

}  // namespace Content::Visuals
