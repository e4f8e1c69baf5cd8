/*
 * Checks that the drawn models follow the simulation, using transforms and mesh data on the CPU
 * and no renderer. Ride starts a riding session on a named ground, attaches the bike's models and
 * steps the runtime at 60 frames a second. The bike tests then compare model positions and
 * directions with the simulated wheels, or count the meshes. The park test attaches the scenery to
 * the same kind of session and compares it with the layout the ground was built from.
 */
#include "content/visuals/BikeVisuals.h"

#include <gtest/gtest.h>

#include "engine/render/SkinnedMeshRenderer.h"

#include <memory>

#include "app/session/RidingSession.h"
#include "content/park/ParkLayout.h"
#include "content/park/RidingGround.h"
#include "content/visuals/ParkVisuals.h"
#include "game/vehicle/SuspensionKinematic.h"
#include "content/visuals/WheelVisual.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"

using namespace Content::Visuals;
using engine::Vec3;

namespace {

// A ride without a renderer: the models are attached (their meshes stay on the CPU) and move.
struct Ride {
    // The session is built on this runtime, so the runtime is declared first and must outlive it.
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    std::unique_ptr<App::RidingSession> session;
    BikeVisualObjects models;

    // The scene name picks the ground, such as "flat", "slope:8" or "Park". The models go on last
    // because they attach to the bike that the session creates.
    explicit Ride(const std::string& scene) {
        App::RidingSessionOptions o;
        o.scene = scene;
        o.dataFolder = engine::DataFolder::Resolve();
        o.inputOnGameTime = true;
        session = std::make_unique<App::RidingSession>(*runtime, o);
        models = AttachBikeVisuals(session->BikeObject(), nullptr);
    }
    ~Ride() {
        // The session goes before the runtime it refers to. Swapping these two lines would leave
        // it with a dead reference while it shuts down.
        session.reset();
        runtime.reset();
    }
    void Run(double seconds) {
        // The small margin absorbs rounding in the repeated sum of 1/60. Without it, a sum that
        // ends a hair below 0.5 would run a 31st frame instead of stopping at 30.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) runtime->Frame(1.0 / 60.0);
    }
    // The tag must exist and its object must carry a SimWheel, since neither result is checked
    // before it is dereferenced.
    engine::SimWheel& Wheel(const char* tag) const {
        return *runtime->Scenes().FindWithTag(tag)->GetComponent<engine::SimWheel>();
    }
};

}  // namespace

TEST(BikeVisuals, WheelModelsSitOnTheSimulatedAxlesAndSpinWithTheirRpm) {
    // The slope sets the bike rolling without any rider input, which the spin check at the end
    // depends on.
    Ride ride("slope:8");
    ride.Run(0.5);
    struct Case {
        engine::SceneObject* model;
        const char* tag;
    };
    // The same placement is checked after 0.5 s and again after 2.5 s, so a model that is right
    // only at the start is caught. The last Run brings the ride to 4.5 s before the spin is
    // measured.
    for (int phase = 0; phase < 2; ++phase) {
        for (Case c : {Case{ride.models.rearWheel, "RearWheelCollider"}, Case{ride.models.frontWheel, "FrontWheelCollider"}}) {
            engine::SimWheel& wheel = ride.Wheel(c.tag);
            EXPECT_LT(engine::Distance(c.model->transform.Position(), wheel.WheelCenter()), 1e-4f) << c.tag;
            // The axle of the model is the wheel's axle.
            EXPECT_GT(engine::Dot(c.model->transform.Right(), wheel.AxleDirection()), 0.9999f) << c.tag;
        }
        ride.Run(2.0);
    }
    // Rolling down the slope: the spin advanced by 6 degrees per rpm-second, frame by frame.
    auto* rearSpin = ride.models.rearWheel->GetComponent<WheelVisual>();
    engine::SimWheel& rear = ride.Wheel("RearWheelCollider");
    // At 30 rpm a wheel turns 3 degrees in one frame, well above the 0.5 degree tolerance below,
    // so a model that stands still cannot pass.
    ASSERT_GT(rear.Rpm(), 30.0f);
    const float before = rearSpin->SpinAngle();
    ride.runtime->Frame(1.0 / 60.0);
    // One frame adds a tenth of a degree per rpm: 100 rpm from 355 degrees gives 365, which wraps
    // to 5.
    const float expected = engine::Repeat(before + 6.0f * rear.Rpm() / 60.0f, 360.0f);
    // DeltaAngle compares around the circle, so 359.9 and 0.1 are 0.2 degrees apart and a wrap in
    // this frame does no harm.
    EXPECT_NEAR(engine::DeltaAngle(rearSpin->SpinAngle(), expected), 0.0f, 0.5f);
    EXPECT_NE(rearSpin->SpinAngle(), before);
}

TEST(BikeVisuals, SwingArmPointsFromTheRearAxleToItsPivotAsTheSpringWorks) {
    Ride ride("flat");
    ride.Run(1.0);
    engine::SceneObject& bike = ride.session->BikeObject();
    // Taken once and used again after the droop. That holds because no frame runs in between, so
    // the bike itself stays where it is.
    const Vec3 pivot = bike.FindChild("SwingArmPivot")->transform.Position();
    const engine::Transform& arm = ride.models.swingArm->transform;
    const Vec3 axle = ride.models.rearWheel->transform.Position();
    // The arm's origin lies on the axle and its forward axis aims at the pivot, so these two
    // checks fix both its place and its direction.
    EXPECT_LT(engine::Distance(arm.Position(), axle), 1e-5f);
    EXPECT_GT(engine::Dot(arm.Forward(), engine::Normalized(pivot - axle)), 0.99999f);

    // Pull the rear spring to full droop: the axle drops and the arm swings down with it.
    engine::SimWheel& rear = ride.Wheel("RearWheelCollider");
    // Measured against the bike's forward axis while the spring carries the bike's weight, as the
    // reference for the droop below.
    const float restAngle = engine::Angle(arm.Forward(), bike.transform.Forward());
    // The compression is set by hand and no frame follows, so the updates are called directly. The
    // wheel model is placed first, then the kinematics bring the arm to the new axle.
    rear.SetSpringCompression(0.0f);
    ride.models.rearWheel->GetComponent<WheelVisual>()->Place(0.0f);
    ride.session->BikeObject().GetComponent<Scripts::Vehicle::SuspensionKinematic>()->UpdateKinematics();
    const Vec3 dropped = ride.models.rearWheel->transform.Position();
    EXPECT_LT(engine::Distance(arm.Position(), dropped), 1e-5f);
    EXPECT_GT(engine::Dot(arm.Forward(), engine::Normalized(pivot - dropped)), 0.99999f);
    // The two degrees show that the arm really swung. The checks above would also pass if neither
    // the wheel nor the arm had moved.
    EXPECT_GT(engine::Angle(arm.Forward(), bike.transform.Forward()), restAngle + 2.0f);
}

TEST(BikeVisuals, ForkLowersRideOnTheFrontAxleInTheSteeringFrame) {
    Ride ride("flat");
    ride.Run(1.0);
    engine::SceneObject& steering = *ride.session->BikeObject().FindChild("HeadTube")->FindChild("Steering");
    engine::SceneObject& lowers = *steering.FindChild("ForkLowersVisual");
    // The position is compared with the simulated wheel and the direction with the steering
    // object, so the lowers must slide with the spring and still turn with the bars.
    EXPECT_LT(engine::Distance(lowers.transform.Position(), ride.Wheel("FrontWheelCollider").WheelCenter()), 1e-4f);
    EXPECT_GT(engine::Dot(lowers.transform.Up(), steering.transform.Up()), 0.99999f);
}

TEST(BikeVisuals, EveryMovingPartCarriesItsOwnMeshAndTheSimulatorsObjectsAreKept) {
    Ride ride("flat");
    engine::SceneObject& bike = ride.session->BikeObject();
    // Frame, swing arm, shock, fork, lowers, two wheels, two levers, crank, two pedals; the rider
    // is one skinned mesh.
    EXPECT_EQ(bike.GetComponentsInChildren<engine::MeshRenderer>().size(), 12u);
    ASSERT_EQ(bike.GetComponentsInChildren<engine::SkinnedMeshRenderer>().size(), 1u);
    const engine::MeshData& rider = bike.GetComponentsInChildren<engine::SkinnedMeshRenderer>()[0]->mesh->Data();
    EXPECT_EQ(rider.Validate(), "");
    // Skinning reads one set of bone weights per vertex, so the two arrays must have the same
    // length.
    EXPECT_EQ(rider.boneWeights.size(), rider.positions.size());
    // The simulator's objects must still be found by name once the models have been attached
    // beside them.
    for (const char* part : {"RearWheel", "HeadTube", "Crank", "Rider"}) EXPECT_NE(bike.FindChild(part), nullptr) << part;
    for (auto* r : bike.GetComponentsInChildren<engine::MeshRenderer>()) {
        // A missing mesh ends the test here, because the next lines dereference it.
        ASSERT_TRUE(r->mesh);
        EXPECT_EQ(r->mesh->Data().Validate(), "") << r->Object().Name();
        EXPECT_GT(r->mesh->Data().TriangleCount(), 10u) << r->Object().Name();
    }
}

TEST(ParkVisuals, TheTerrainTakesTheParksHeightsPaintAndGrassAndEachObstacleIsAnInstance) {
    Ride ride("Park");
    engine::TerrainRenderer* terrain = AttachParkVisuals(ride.session->GetScene(), nullptr);
    ASSERT_NE(terrain, nullptr);
    const Content::ParkLayout& park = *Content::RidingGround::Of(ride.session->GetScene()).Layout();
    const engine::TerrainRenderData& data = terrain->Data();
    // Size, heights and grass are compared exactly: the renderer must take the park's values
    // without resampling them.
    EXPECT_EQ(data.size, park.size);
    EXPECT_EQ(data.heights, park.heights);
    EXPECT_EQ(data.detailDensity, park.grassDensity);
    EXPECT_EQ(terrain->Object().transform.Position(), park.origin);
    // Paint: the renderer's layer 0 is grass, 1 dirt; the park paints dirt first. On the trail
    // dirt dominates, under the spawn too.
    const Vec3 start = park.start.position - park.origin;
    const engine::Vec4 here = data.SampleAlpha(start.x, start.z);
    const engine::Vec4 paint = park.SplatAt(park.start.position.x, park.start.position.z);
    // The tolerance is one step of an 8-bit channel plus a little for float error. The indices
    // differ on purpose, since the two sides order their layers differently.
    EXPECT_NEAR(here[1], paint[static_cast<int>(Content::ParkPaint::Dirt)], 1.0f / 255.0f + 1e-6f);
    EXPECT_NEAR(here[0], paint[static_cast<int>(Content::ParkPaint::Grass)], 1.0f / 255.0f + 1e-6f);
    EXPECT_NEAR(data.SampleHeight(start.x, start.z) + park.origin.y,
                park.TerrainHeight(park.start.position.x, park.start.position.z), 0.02f);

    size_t trees = 0, posts = 0;
    // The conditional picks which counter to increase. Every obstacle that is not a tree counts as
    // a post.
    for (const auto& o : park.obstacles) (o.kind == Content::ObstacleKind::Tree ? trees : posts)++;
    // Every tree in one of three kinds, every post; rocks and bushes scattered off the trail.
    size_t instanced = 0, kinds = 0, scattered = 0;
    for (auto* r : ride.runtime->Scenes().FindComponents<engine::InstancedRenderer>()) {
        const std::string& name = r->Object().Name();
        if (name.rfind("ForestVisual", 0) == 0 || name == "PostsVisual") {
            instanced += r->InstanceCount();
            // Only renderers that hold instances count, so the expected three means that each kind
            // of tree is really used.
            if (name != "PostsVisual" && r->InstanceCount() > 0) ++kinds;
            continue;
        }
        // What remains are the scattered objects. The fourth column of each matrix is its world
        // position, which must have under 2% dirt and lie on the terrain.
        for (const engine::Mat4& m : r->Matrices()) {
            ++scattered;
            EXPECT_LT(park.SplatAt(m[3].x, m[3].z)[static_cast<int>(Content::ParkPaint::Dirt)], 0.02f) << name;
            EXPECT_NEAR(m[3].y, park.TerrainHeight(m[3].x, m[3].z), 1e-3f) << name;
        }
    }
    EXPECT_EQ(instanced, trees + posts);
    EXPECT_EQ(kinds, 3u);
    EXPECT_GT(scattered, 200u);
    EXPECT_GT(trees, 50u);
    // The features are drawn from their colliders, as static meshes that merge into one draw.
    size_t features = 0;
    for (auto* r : ride.runtime->Scenes().FindComponents<engine::MeshRenderer>()) {
        const std::string& name = r->Object().Name();
        // The static flag leaves out moving meshes such as the bike's. Tape poles and banner masts
        // are static too but are no park features, so they are excluded by name.
        features += r->isStatic && name != "TapePole" && name != "BannerMast" ? 1 : 0;
    }
    EXPECT_EQ(features, park.features.size());
}
