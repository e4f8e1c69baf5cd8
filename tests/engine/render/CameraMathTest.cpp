#include "engine/render/CameraMath.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using namespace engine;

constexpr float kAspect = 16.0f / 9.0f;

struct Rig {
    Vec3 position;
    Quat rotation;
    Mat4 View() const { return CameraMath::View(position, rotation); }
    Mat4 Proj() const { return CameraMath::Perspective(60.0f, kAspect, 0.3f, 1000.0f); }
    Vec3 ToViewport(const Vec3& w) const { return CameraMath::WorldToViewport(View(), Proj(), w); }
};

TEST(CameraMath, PointsLandOnTheSideOfTheScreenTheyAreOn) {
    // Camera at the origin looking along +z: right is +x and up is +y on screen.
    Rig rig{Vec3(0.0f), Identity()};
    Vec3 ahead = rig.ToViewport(Vec3(0, 0, 10));
    EXPECT_NEAR(ahead.x, 0.5f, 1e-6f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-6f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-5f);
    EXPECT_GT(rig.ToViewport(Vec3(1, 0, 10)).x, 0.5f);
    EXPECT_LT(rig.ToViewport(Vec3(-1, 0, 10)).x, 0.5f);
    EXPECT_GT(rig.ToViewport(Vec3(0, 1, 10)).y, 0.5f);
    EXPECT_LT(rig.ToViewport(Vec3(0, -1, 10)).y, 0.5f);
    EXPECT_LT(rig.ToViewport(Vec3(0, 0, -5)).z, 0.0f);
}

TEST(CameraMath, TheTopEdgeOfTheViewIsHalfTheFieldOfViewUp) {
    Rig rig{Vec3(0.0f), Identity()};
    // tan(30 deg) at distance 10 is the half-height of the view.
    float half = 10.0f * std::tan(30.0f * kDeg2Rad);
    EXPECT_NEAR(rig.ToViewport(Vec3(0, half, 10)).y, 1.0f, 1e-5f);
    EXPECT_NEAR(rig.ToViewport(Vec3(half * kAspect, 0, 10)).x, 1.0f, 1e-5f);
}

TEST(CameraMath, ATurnedAndMovedCameraSeesWhatItFaces) {
    // Yaw 90 degrees: forward becomes +x (a positive turn about y takes forward to right).
    Rig rig{Vec3(5, 2, -3), AngleAxis(90.0f, kUp)};
    Vec3 v = rig.ToViewport(Vec3(15, 2, -3));
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
    EXPECT_NEAR(v.z, 10.0f, 1e-4f);
    // The camera's right is the turned +x, which is world -z.
    EXPECT_GT(rig.ToViewport(Vec3(15, 2, -6)).x, 0.5f);
}

TEST(CameraMath, ViewportRaysInvertTheProjection) {
    Rig rig{Vec3(1, 3, -7), Euler(12.0f, -35.0f, 0.0f)};
    const Vec2 points[] = {{0.5f, 0.5f}, {0.1f, 0.9f}, {0.95f, 0.05f}, {0.0f, 0.0f}};
    for (Vec2 p : points) {
        Vec3 dir = CameraMath::ViewportToRayDirection(rig.View(), rig.Proj(), p);
        EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
        Vec3 back = rig.ToViewport(rig.position + dir * 25.0f);
        EXPECT_NEAR(back.x, p.x, 1e-4f);
        EXPECT_NEAR(back.y, p.y, 1e-4f);
        EXPECT_GT(back.z, 0.0f);
    }
}

TEST(CameraMath, TheShadowBoxHoldsTheFocusRegionInTextureSpace) {
    Vec3 focus(40.0f, 5.0f, -12.0f);
    Vec3 sun = glm::normalize(Vec3(0.3f, -0.8f, 0.5f));
    Mat4 m = CameraMath::ClipToTexture() * CameraMath::ShadowViewProjection(focus, 30.0f, sun, 1024);
    auto tex = [&](const Vec3& w) {
        Vec4 p = m * Vec4(w, 1.0f);
        return Vec3(p) / p.w;
    };
    for (Vec3 offset : {Vec3(0), Vec3(25, 0, 0), Vec3(0, 0, -25), Vec3(-15, 10, 15)}) {
        Vec3 t = tex(focus + offset);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(t[i], 0.0f);
            EXPECT_LT(t[i], 1.0f);
        }
    }
    // Further along the light is deeper in the map.
    EXPECT_GT(tex(focus + sun * 5.0f).z, tex(focus).z);
}

TEST(CameraMath, ShadowBoxMovesInWholeTexels) {
    Vec3 sun(0.0f, -1.0f, 0.0001f);
    sun = glm::normalize(sun);
    float texel = 2.0f * 30.0f / 1024.0f;
    Mat4 a = CameraMath::ShadowViewProjection(Vec3(0.0f), 30.0f, sun, 1024);
    Mat4 b = CameraMath::ShadowViewProjection(Vec3(texel * 0.3f, 0.0f, 0.0f), 30.0f, sun, 1024);
    // A move of a fraction of a texel does not move the map at all.
    Vec4 pa = a * Vec4(3, 0, 4, 1), pb = b * Vec4(3, 0, 4, 1);
    EXPECT_FLOAT_EQ(pa.x, pb.x);
    EXPECT_FLOAT_EQ(pa.y, pb.y);
}

}  // namespace
