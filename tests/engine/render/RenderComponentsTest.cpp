/*
 * Exercises the render components through their own interface, with no renderer service and no
 * window. One test takes an object with all six components through frames, deactivation and
 * destruction; the others check camera projection, line positions in both spaces, instance colours
 * and the clamping of grass density. Components that need a transform are attached to an object in
 * a Runtime, while the last two tests use bare components.
 */
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/render/Camera.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Runtime.h"

namespace {

using namespace engine;

// The headless simulator runs the same scenes with no renderer service: the render components
// must come and go without one (and without a GL context).
TEST(RenderComponents, LiveWithoutARenderer) {
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("Headless");
    {
        // The batch ends with this block, before the first frame runs.
        ActivationBatch batch(runtime);
        SceneObject& o = scene.CreateObject("Thing");
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.mesh = std::make_shared<Mesh>(MeshBuilder::Box(Vec3(1)));
        o.AddComponent<Camera>();
        o.AddComponent<Light>();
        o.AddComponent<LineRenderer>().SetPositions({Vec3(0), Vec3(1)});
        o.AddComponent<InstancedRenderer>().AddInstance(Mat4(1.0f));
        o.AddComponent<TerrainRenderer>().SetData(TerrainRenderData::Flat(Vec3(10)));
    }
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(runtime.Frame(0.02)) << "frame " << i;
    ASSERT_EQ(scene.Roots().size(), 1u);
    SceneObject* o = scene.Roots().front();
    // Searching by the base type finds them all: mesh, camera, light, line, instances and terrain.
    EXPECT_EQ(runtime.Scenes().FindComponents<Component>().size(), 6u) << "every render component started";
    auto* lines = o->GetComponent<LineRenderer>();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->PositionCount(), 2);
    o->SetActive(false);
    EXPECT_TRUE(runtime.Scenes().FindComponents<MeshRenderer>().empty()) << "inactive objects are not found";
    EXPECT_NO_THROW(runtime.Frame(0.02));
    o->SetActive(true);
    EXPECT_EQ(runtime.Scenes().FindComponents<MeshRenderer>().size(), 1u);
    // The object is looked for again only after another frame has run, and `o` must not be used
    // from here on.
    runtime.Destroy(*o);
    EXPECT_NO_THROW(runtime.Frame(0.02));
    EXPECT_TRUE(scene.Roots().empty()) << "gone with its object";
    EXPECT_TRUE(runtime.Scenes().FindComponents<Component>().empty());
}

TEST(RenderComponents, CameraProjectsThroughItsObject) {
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("Cam");
    SceneObject& o = scene.CreateObject("Camera");
    o.transform.SetPosition(Vec3(0, 10, 0));
    o.transform.SetRotation(Euler(90, 0, 0));  // looking straight down
    auto& cam = o.AddComponent<Camera>();
    // The camera is 10 up and looks straight down, so the origin is in the middle of the view at
    // depth 10.
    Vec3 below = cam.WorldToViewportPoint(Vec3(0, 0, 0), 1.0f);
    EXPECT_NEAR(below.x, 0.5f, 1e-5f);
    EXPECT_NEAR(below.y, 0.5f, 1e-5f);
    EXPECT_NEAR(below.z, 10.0f, 1e-4f);
    Vec3 ray = cam.ViewportPointToRayDirection(Vec2(0.5f, 0.5f), 1.0f);
    EXPECT_NEAR(ray.y, -1.0f, 1e-5f);
    // Pitching down 90 degrees turns forward to down and up to forward: +z is the top of the view.
    EXPECT_GT(cam.WorldToViewportPoint(Vec3(0, 0, 1), 1.0f).y, 0.5f);
}

TEST(RenderComponents, LinePositionsAndLocalSpace) {
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("Line");
    SceneObject& o = scene.CreateObject("Tape");
    o.transform.SetPosition(Vec3(10, 0, 0));
    auto& line = o.AddComponent<LineRenderer>();
    // Makes indices 0 and 1 valid, so writing to index 2 below must throw.
    line.SetPositionCount(2);
    line.SetPosition(1, Vec3(0, 1, 0));
    EXPECT_EQ(line.GetPosition(1), Vec3(0, 1, 0));
    EXPECT_THROW(line.SetPosition(2, Vec3(0)), IndexOutOfRangeError);
    EXPECT_EQ(line.WorldPositions()[1], Vec3(0, 1, 0));
    // From here the stored points are relative to the object: (0, 1, 0) plus its position (10, 0,
    // 0) gives (10, 1, 0).
    line.useWorldSpace = false;
    EXPECT_EQ(line.WorldPositions()[1], Vec3(10, 1, 0));
}

TEST(RenderComponents, InstancesGetAColourEachAndTheRevisionMoves) {
    InstancedRenderer r;
    uint64_t rev = r.Revision();
    // No colours are passed, so each of the two instances must get a default one.
    r.SetInstances({Mat4(1.0f), Mat4(2.0f)});
    EXPECT_EQ(r.Colors().size(), 2u);
    EXPECT_EQ(r.Colors()[1], Color{});
    EXPECT_GT(r.Revision(), rev);
}

TEST(RenderComponents, GrassDensityIsClampedAndDrawsAShare) {
    TerrainRenderer t;
    TerrainRenderData d = TerrainRenderData::Flat(Vec3(32, 1, 32));
    d.detailResolution = 4;
    // One density value per cell: 4 * 4 = 16, all at full density.
    d.detailDensity.assign(16, 1.0f);
    t.SetData(d);
    EXPECT_GT(t.GrassTuftCount(), 1000u);
    // Out-of-range values are clamped, not refused: 1.7 becomes 1 and -1 becomes 0.
    t.SetDetailObjectDensity(1.7f);
    EXPECT_FLOAT_EQ(t.DetailObjectDensity(), 1.0f);
    t.SetDetailObjectDensity(-1.0f);
    EXPECT_FLOAT_EQ(t.DetailObjectDensity(), 0.0f);
}

}  // namespace
