/*
 * Exercises the outdoor scenery components on small hand-built scenes and compares their output
 * with values worked out by formula. Each test builds an EnvironmentScene, adds a component with
 * its inputs, runs frames so that it does its work, then reads back material values, mesh
 * vertices, colliders or line points. The decal and trail tests share one analytic ground, so the
 * expected height at a point comes from GroundHeight rather than from another raycast. Inputs have
 * to be in place before the frame that is meant to see them, since the components act inside
 * Runtime::Frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/environment/CloudMovementController.h"
#include "game/environment/DecalMeshProjector.h"
#include "game/environment/TrailBand.h"
#include "game/environment/WindClothController.h"

using namespace engine;

namespace {

// Materials without a GL context: only their values are read here.
std::shared_ptr<Material> ValueMaterial() {
    return std::make_shared<Material>(Material::ValuesOnly{}, "values");
}

// The runtime has to stay declared above the scene: members initialise in declaration order, and
// the scene reference is taken from the runtime.
struct EnvironmentScene {
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Environment");

    // Rolling ground: y = 0.3 sin(x / 3) + 0.2 cos(z / 4) on a 0.5 m grid around the origin.
    static float GroundHeight(float x, float z) { return 0.3f * std::sin(x / 3.0f) + 0.2f * std::cos(z / 4.0f); }
    // Builds 61 x 61 vertices covering -15 to 15 m on both axes, so a ray beyond that square finds
    // no ground. The flat triangles differ from GroundHeight by less than 2 mm: the bound is 0.5²
    // / 8 times the summed curvatures 0.3 / 9 and 0.2 / 16, about 1.4 mm. That leaves nearly the
    // whole 2 cm tolerance of the decal test to the component itself.
    void AddGround() {
        auto mesh = std::make_shared<TriangleMesh>();
        const int n = 60;
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                float x = -15.0f + 0.5f * static_cast<float>(i), z = -15.0f + 0.5f * static_cast<float>(j);
                mesh->vertices.push_back(Vec3(x, GroundHeight(x, z), z));
            }
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // Vertices are stored row by row, so a step in z is n + 1 = 61 indices: the cell
                // at i = 2, j = 1 starts at 63.
                int a = j * (n + 1) + i;
                // Both triangles run from a towards +z and then +x, which makes their normals
                // point up, the side the downward rays hit.
                mesh->triangles.insert(mesh->triangles.end(), {a, a + n + 1, a + n + 2, a, a + n + 2, a + 1});
            }
        }
        scene.CreateObject("Ground").AddComponent<MeshCollider>().SetSharedMesh(mesh);
    }
    void Frames(int n) {
        // Each frame lasts 0.02 s, the same as the step the runtime was built with.
        for (int i = 0; i < n; ++i) runtime.Frame(0.02);
    }
};

}  // namespace

TEST(CloudMovementController, TheWindTurnsTheSkysFlowAndTheCloudShadowsDriftInTheLightsFrame) {
    EnvironmentScene s;
    SceneObject& sun = s.scene.CreateObject("Sun");
    // The sun is turned about two axes so that the light's frame differs from the world's. A
    // cookie direction written in world space would fail the check below.
    sun.transform.SetRotation(Euler(50.0f, 30.0f, 0.0f));
    auto& light = sun.AddComponent<Light>();
    light.cookieMaterial = ValueMaterial();
    auto& clouds = s.scene.CreateObject("Clouds").AddComponent<Scripts::Shaders::CloudMovementController>();
    clouds.SkyboxMaterial = ValueMaterial();
    // The expected flows fit (sin, 0, cos) of the angle: 90° gives +x here and 180° gives -z
    // further down.
    clouds.WindDirection = 90.0f;
    s.Frames(1);
    Vec4 flow = clouds.SkyboxMaterial->GetVector("_Flow_Direction");
    EXPECT_NEAR(flow.x, 1.0f, 1e-6f);
    EXPECT_NEAR(flow.y, 0.0f, 1e-6f);
    EXPECT_NEAR(flow.z, 0.0f, 1e-6f);
    EXPECT_EQ(flow.w, 0.0f);
    // The cookie's direction, turned back out of the light's frame and negated, is the wind.
    Vec3 local(light.cookieMaterial->GetVector("_Direction"));
    // The wind reached the cookie negated and in the light's frame, so both steps are undone here.
    // The extra rotation is why the tolerance is wider than for the sky.
    Vec3 world = -(sun.transform.Rotation() * local);
    EXPECT_NEAR(world.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.z, 0.0f, 1e-5f);
    // Every frame follows a change of the wind.
    clouds.WindDirection = 180.0f;
    s.Frames(1);
    EXPECT_NEAR(clouds.SkyboxMaterial->GetVector("_Flow_Direction").z, -1.0f, 1e-6f);
}

// The expected rate is the square of (speed - 10) / (30 - 10), held between 0 and 1. At 20 km/h
// the share is 0.5 and the rate 0.25; 5 km/h lies below the lower limit and gives 0, and 60 km/h
// gives no more than 30 does.
TEST(WindClothController, TheFlutterClockRunsAtTheSquareOfTheShareBetweenTheSpeedLimits) {
    struct Case {
        float kmh;
        float rate;  // flutter clock seconds per second
    };
    for (const Case c : {Case{5.0f, 0.0f}, Case{20.0f, 0.25f}, Case{30.0f, 1.0f}, Case{60.0f, 1.0f}}) {
        // A new scene for each speed keeps the clock and the velocity of one case out of the next.
        EnvironmentScene s;
        SceneObject& rider = s.scene.CreateObject("Rider");
        SceneObject& flag = s.scene.CreateObject("Flag");
        auto& mr = flag.AddComponent<MeshRenderer>();
        mr.material = ValueMaterial();
        auto& cloth = flag.AddComponent<Scripts::Shaders::WindClothController>();
        // The speed comes from another object's transform. The flag itself stays still, so any
        // flutter must stem from the rider's movement.
        cloth.VelocitySource = &rider.transform;
        cloth.VelocityLimits = Scripts::Utilities::Limit(10.0f, 30.0f);
        // The limits are in km/h while positions are in metres: 20 km/h is 5.56 m/s, or about 0.11
        // m per frame.
        const float ms = c.kmh / 3.6f;
        // The rider stands still for two frames, so the baseline is read with the cloth already
        // running and no movement seen yet.
        s.Frames(2);
        const float before = cloth.ClothTime();
        // Fifty frames of 0.02 s make one second, so the clock's gain equals the rate. The
        // tolerance of 0.03 s leaves room for a reading that lags by one frame.
        for (int i = 0; i < 50; ++i) {
            rider.transform.SetPosition(rider.transform.Position() + Vec3(ms * 0.02f, 0.0f, 0.0f));
            s.Frames(1);
        }
        EXPECT_NEAR(cloth.ClothTime() - before, c.rate * 1.0f, 0.03f) << c.kmh << " km/h";
        Vec4 v = cloth.Material()->GetVector("_objectVelocity");
        // The rider moves along +x, so x carries the whole vector. Its length is the squared
        // share, not a speed in m/s.
        EXPECT_NEAR(v.x, c.rate, 1e-3f) << c.kmh << " km/h";
        EXPECT_EQ(cloth.Material()->GetFloat("_t"), cloth.ClothTime());
        EXPECT_NE(cloth.Material(), nullptr);
        EXPECT_EQ(mr.material, cloth.Material());  // its own copy on the renderer
    }
}

TEST(DecalMeshProjector, VerticesLieOnTheGroundWithinTwoCentimetresAndMissesKeepTheirPlace) {
    EnvironmentScene s;
    s.AddGround();
    SceneObject& decal = s.scene.CreateObject("Tracks");
    // Looking down: the decal's forward is world down's opposite, so -z casts onto the ground.
    decal.transform.SetPosition(Vec3(0.0f, 2.0f, 0.0f));
    // The quarter turn lays the decal's XY plane flat: local x stays world x, local y runs along
    // world z and local z points up.
    decal.transform.SetRotation(Euler(-90.0f, 0.0f, 0.0f));
    MeshData flat;
    // A strip of 11 rows by 5 columns, 0.8 m wide and 5 m long, well inside the ground's square.
    for (int j = 0; j <= 10; ++j) {
        for (int i = 0; i <= 4; ++i) flat.positions.push_back(Vec3(static_cast<float>(i) * 0.2f - 0.4f, static_cast<float>(j) * 0.5f - 2.5f, 0.0f));
    }
    // This vertex has index 55 and belongs to no triangle; it is there only for the ray that hits
    // nothing.
    flat.positions.push_back(Vec3(40.0f, 0.0f, 0.0f));  // off the ground's edge: nothing beneath
    for (uint32_t j = 0; j < 10; ++j) {
        for (uint32_t i = 0; i < 4; ++i) {
            // Five vertices per row, so a + 5 is the neighbour in the next row.
            uint32_t a = j * 5 + i;
            flat.indices.insert(flat.indices.end(), {a, a + 5, a + 6, a, a + 6, a + 1});
        }
    }
    auto& mr = decal.AddComponent<MeshRenderer>();
    mr.mesh = std::make_shared<Mesh>(flat, "tracks");
    mr.material = ValueMaterial();
    auto& projector = decal.AddComponent<Scripts::MeshManipulation::DecalMeshProjector>();
    s.Frames(1);
    const MeshData& draped = projector.Mesh()->Data();
    // The size must match before the loop and back() below can pair vertices by index.
    ASSERT_EQ(draped.positions.size(), flat.positions.size());
    // Stops one short of the end because the last vertex is the one off the ground.
    for (size_t i = 0; i + 1 < draped.positions.size(); ++i) {
        Vec3 w = decal.transform.TransformPoint(draped.positions[i]);
        // The ground height is taken at the vertex's own world x and z, so the check holds even if
        // draping shifted it sideways. What remains above the ground must be the projector's
        // offset.
        EXPECT_NEAR(w.y - EnvironmentScene::GroundHeight(w.x, w.z), projector.VerticalOffset, 0.02f) << i;
    }
    // Compared in local space and exactly: a miss leaves the vertex untouched, without adding the
    // offset.
    EXPECT_EQ(draped.positions.back(), flat.positions.back());
    const Material& m = *projector.InstanceMaterial();
    // The test sets none of these four values on the source material; they reach the instance from
    // the projector's own settings.
    EXPECT_EQ(m.GetFloat("_Tracks_Falloff"), 2.0f);
    EXPECT_EQ(m.GetFloat("_Decal_Falloff"), 1.0f);
    EXPECT_EQ(m.GetVector("_Tiling"), Vec4(3.0f, 1.75f, 0.0f, 0.0f));
    EXPECT_NEAR(m.GetVector("_Tracks_Color").x, 66.0f / 255.0f, 1e-6f);
}

TEST(TrailBand, PolesFitToTheGroundAndTheTapeJoinsTheirTipsAndSags) {
    EnvironmentScene s;
    s.AddGround();
    SceneObject& tape = s.scene.CreateObject("Tape");
    auto& line = tape.AddComponent<LineRenderer>();
    auto& band = tape.AddComponent<Scripts::Scenes::TrailBand>();
    // Keeps the poles in creation order, the order in which the tape is expected to visit them.
    std::vector<SceneObject*> poles;
    for (int i = 0; i < 4; ++i) {
        SceneObject& pole = s.scene.CreateObject("Pole");
        pole.SetParent(&tape);
        // Poles stand at x = -4.5, -1.5, 1.5 and 4.5, inside the ground's square in x. Only the
        // third leaves it, through z = 40.
        float x = static_cast<float>(i) * 3.0f - 4.5f;
        // Feet sunk 0.3 m into the ground, tips up (local z up); the third pole stands past the edge.
        float z = i == 2 ? 40.0f : 0.0f;
        pole.transform.SetPosition(Vec3(x, (i == 2 ? 0.0f : EnvironmentScene::GroundHeight(x, z)) - 0.3f, z));
        pole.transform.SetRotation(Euler(-90.0f, 0.0f, 0.0f));
        auto& box = pole.AddComponent<BoxCollider>();
        box.SetSize(Vec3(0.04f, 0.04f, 2.0f));
        // With a length of 2 and its centre at 1 the box spans local z from 0 at the foot to 2 at
        // the tip. The fitted boxes below are measured against this span.
        box.SetCenter(Vec3(0.0f, 0.0f, 1.0f));  // foot to tip
        pole.AddComponent<ConfigurableJoint>();
        pole.AddComponent<Scripts::Scenes::TrailBandPole>();
        if (i != 1) {  // the second has no tie point: the tape skips it
            SceneObject& tie = s.scene.CreateObject("Tie");
            tie.SetParent(&pole);
            tie.transform.SetLocalPosition(Vec3(0.0f, 0.0f, 1.0f));
        }
        poles.push_back(&pole);
    }
    s.Frames(1);
    // The first pole meets the ground 0.3 m up: its box starts 5 cm above that, its pivot there.
    auto* box = poles[0]->GetComponent<BoxCollider>();
    // The lower face rises to 0.35 while the tip stays at 2, so the fitted box is about 1.65 long
    // with its centre near 1.175. Moving the centre or the size alone would break one of these two
    // checks.
    EXPECT_NEAR(box->Center().z - box->Size().z * 0.5f, 0.3f + 0.05f, 0.01f);
    EXPECT_NEAR(box->Center().z + box->Size().z * 0.5f, 2.0f, 1e-5f);
    EXPECT_NEAR(poles[0]->GetComponent<ConfigurableJoint>()->Anchor().z, 0.3f, 0.01f);
    // Nothing under the third: the box spans 0.05 .. 2 and the pivot stays at the origin.
    auto* missBox = poles[2]->GetComponent<BoxCollider>();
    // Without a ground hit the depth counts as 0: the length is 2 - 0.05 = 1.95 and the centre
    // 1.025.
    EXPECT_NEAR(missBox->Center().z, 0.05f * 0.5f + 1.0f, 1e-6f);
    EXPECT_NEAR(missBox->Size().z, 2.0f - 0.05f, 1e-6f);
    EXPECT_EQ(poles[2]->GetComponent<ConfigurableJoint>()->Anchor(), Vec3(0.0f));

    // Four poles less the one without a tie leave three points: index 0 is the first pole, 1 the
    // third and 2 the fourth.
    ASSERT_EQ(line.PositionCount(), 3);
    EXPECT_EQ(line.GetPosition(0), poles[0]->Children()[0]->transform.Position());
    EXPECT_EQ(line.GetPosition(1), poles[2]->Children()[0]->transform.Position());
    // The tape follows a pole that moves.
    poles[3]->transform.SetPosition(poles[3]->transform.Position() + Vec3(0.0f, 0.5f, 0.0f));
    s.Frames(1);
    EXPECT_NEAR(line.GetPosition(2).y, poles[3]->Children()[0]->transform.Position().y, 1e-5f);

    // Slack: mid-span hangs sag x span below the chord, the ends stay tied.
    line.sag = 0.04f;
    line.sagSegments = 8;
    std::vector<Vec3> drawn = line.DrawnPositions();
    // Two spans of 8 segments share the middle point, which gives 17 points. Index 4 is therefore
    // halfway along the first span, and index 1 an eighth of the way.
    ASSERT_EQ(drawn.size(), 2u * 8u + 1u);
    Vec3 a = line.GetPosition(0), b = line.GetPosition(1);
    EXPECT_EQ(drawn.front(), a);
    EXPECT_EQ(drawn.back(), line.GetPosition(2));
    // The first span runs from z = 0 to z = 40 and is about 40.4 m long, so its middle hangs
    // roughly 1.6 m below the chord.
    EXPECT_NEAR(((a + b) * 0.5f).y - drawn[4].y, 0.04f * glm::length(b - a), 1e-4f);
    EXPECT_LT(drawn[1].y, (a + (b - a) * 0.125f).y);
    (void)band;
}
