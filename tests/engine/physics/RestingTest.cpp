// Bodies dropped onto each kind of ground come to rest where geometry says they must.

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

constexpr float kTolerance = 0.01f;  // 1 cm at a 0.02 s step

struct GroundCase {
    const char* name;
    // Builds the ground and returns the height of its surface under (5, 5).
    std::function<float(PhysicsScene&)> build;
};

float BuildBox(PhysicsScene& s) {
    s.StaticBox(Vec3(5.0f, -0.5f, 5.0f), Vec3(20.0f, 1.0f, 20.0f));
    return 0.0f;
}

float BuildTerrain(PhysicsScene& s) {
    // A 33 x 33 field, 10 m across, 20 m high; a plateau at 0.1 (2 m) with a ridge far away so the
    // field is not trivially flat.
    auto data = std::make_shared<TerrainData>(33, Vec3(10.0f, 20.0f, 10.0f));
    for (int z = 0; z < 33; ++z) {
        for (int x = 0; x < 33; ++x) data->SetNormalizedHeight(x, z, x >= 30 ? 0.3f : 0.1f);
    }
    s.Terrain(data, Vec3(0.0f, 1.0f, 0.0f));
    return 1.0f + 2.0f;
}

float BuildMesh(PhysicsScene& s) {
    s.StaticMesh(PhysicsScene::Grid(10, 1.0f, 0.75f));
    return 0.75f;
}

class Resting : public ::testing::TestWithParam<GroundCase> {};

TEST_P(Resting, SphereSettlesOnTheSurface) {
    PhysicsScene s;
    float ground = GetParam().build(s);
    RigidBody& ball = s.DynamicSphere(Vec3(5.0f, ground + 2.0f, 5.0f), 0.5f, 2.0f);
    s.Step(200);
    EXPECT_NEAR(ball.Position().y, ground + 0.5f, kTolerance);
    EXPECT_NEAR(ball.GetTransform().Position().y, ground + 0.5f, kTolerance);
    EXPECT_NEAR(ball.Velocity().y, 0.0f, 0.01f);
    // A ball landing among many small triangles may pick up a slow roll from Bullet's
    // sphere-triangle contacts (nothing stops a rolling ball); it must not be thrown.
    EXPECT_LT(glm::distance(Vec2(ball.Position().x, ball.Position().z), Vec2(5.0f)), 0.5f);
}

TEST_P(Resting, CrateSettlesFlat) {
    PhysicsScene s;
    float ground = GetParam().build(s);
    RigidBody& crate = s.DynamicBox(Vec3(5.3f, ground + 1.0f, 5.3f), Vec3(0.6f, 0.4f, 0.8f), 5.0f);
    s.Step(150);
    Vec3 settled = crate.Position();
    s.Step(50);
    EXPECT_NEAR(crate.Position().y, ground + 0.2f, kTolerance);
    // At rest: a second's steps move it less than a centimetre.
    EXPECT_LT(glm::distance(crate.Position(), settled), kTolerance);
    // It landed flat and stayed near where it fell.
    EXPECT_GT(glm::dot(crate.GetTransform().Up(), kUp), 0.9995f);
    EXPECT_LT(glm::distance(Vec2(crate.Position().x, crate.Position().z), Vec2(5.3f)), 0.15f);
}

INSTANTIATE_TEST_SUITE_P(Grounds, Resting,
                         ::testing::Values(GroundCase{"Box", BuildBox}, GroundCase{"Terrain", BuildTerrain},
                                           GroundCase{"Mesh", BuildMesh}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Falling, FreeFallFollowsGravity) {
    // Semi-implicit Euler: after n steps of dt, v = -g n dt and y = y0 - g dt^2 n (n + 1) / 2.
    PhysicsScene s;
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f, 100.0f, 0.0f), 0.5f);
    ball.SetAngularDrag(0.0f);
    const int n = 25;
    s.Step(n);
    const float g = 9.81f, dt = 0.02f;
    EXPECT_NEAR(ball.Velocity().y, -g * dt * n, 1e-3f);
    EXPECT_NEAR(ball.Position().y, 100.0f - g * dt * dt * n * (n + 1) / 2.0f, 1e-3f);
}

TEST(Falling, DragDecaysVelocityRationally) {
    // No gravity, drag 5/s: every step multiplies v by 1 / (1 + 5 * 0.02) = 1 / 1.1.
    PhysicsScene s;
    RigidBody& ball = s.DynamicSphere(Vec3(0.0f), 0.5f);
    ball.SetUseGravity(false);
    ball.SetDrag(5.0f);
    s.Step();
    ball.SetVelocity(Vec3(10.0f, 0.0f, 0.0f));
    s.Step(3);
    EXPECT_NEAR(ball.Velocity().x, 10.0f / (1.1f * 1.1f * 1.1f), 1e-4f);
}

}  // namespace
