#include "game/vehicle/SuspensionKinematic.h"

#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"

using engine::Vec3;
using Scripts::Vehicle::SuspensionKinematic;

namespace {

// A rear end on a bike root: the swing arm follows a wheel object and looks at its pivot; a hose
// and a coil stretch towards their targets; a chain segment is given no targets beyond its own.
struct Linkage : ::testing::Test {
    engine::Runtime runtime{0.02};
    engine::Scene& scene = runtime.Scenes().CreateScene("Linkage");
    engine::SceneObject& bike = scene.CreateObject("Bike");
    engine::SceneObject& wheel = bike.CreateChild("RearWheelModel");
    engine::SceneObject& arm = bike.CreateChild("SwingArm");
    engine::SceneObject& pivot = bike.CreateChild("Pivot");
    engine::SceneObject& hose = bike.CreateChild("Hose");
    engine::SceneObject& hoseTarget = bike.CreateChild("HoseTarget");
    engine::SceneObject& coil = bike.CreateChild("Coil");
    engine::SceneObject& coilTarget = bike.CreateChild("CoilTarget");
    SuspensionKinematic* kinematic = nullptr;

    void SetUp() override {
        wheel.transform.SetLocalPosition({0, 0.36f, -0.6f});
        arm.transform.SetLocalPosition({0, 0.36f, -0.6f});
        pivot.transform.SetLocalPosition({0, 0.5f, -0.15f});
        hose.transform.SetLocalPosition({0, 0.9f, 0.2f});
        hoseTarget.transform.SetLocalPosition({0, 0.9f, 0.5f});  // 0.3 m away
        coil.transform.SetLocalPosition({0, 0.6f, 0.0f});
        coilTarget.transform.SetLocalPosition({0, 0.2f, 0.3f});
        kinematic = &bike.AddComponent<SuspensionKinematic>();
        kinematic->FrameRearWheel = &arm;
        kinematic->RearWheelTransform = &wheel;
        kinematic->FrameRearWheelTarget = &pivot;
        kinematic->Hoses = {&hose};
        kinematic->HosesTargets = {&hoseTarget};
        kinematic->Coil = &coil;
        kinematic->CoilTarget = &coilTarget;
        runtime.Frame(0.02);  // starts (rest lengths) and places once
    }
};

TEST_F(Linkage, AtRestEveryStretchedPartHasUnitLength) {
    EXPECT_NEAR(kinematic->HosesRestScale.at(0), 0.3f, 1e-6f);
    EXPECT_NEAR(hose.transform.LocalScale().z, 1.0f, 1e-5f);
    EXPECT_NEAR(coil.transform.LocalScale().z, 1.0f, 1e-5f);
    EXPECT_TRUE(kinematic->ChainRestScale.empty());  // no chain: nothing to do, nothing fails
}

TEST_F(Linkage, TheArmFollowsTheWheelAndLooksAtThePivot) {
    wheel.transform.SetLocalPosition({0, 0.30f, -0.62f});  // the spring extends
    runtime.Frame(0.02);
    EXPECT_LT(engine::Distance(arm.transform.Position(), wheel.transform.Position()), 1e-6f);
    Vec3 toPivot = engine::Normalized(pivot.transform.Position() - wheel.transform.Position());
    EXPECT_GT(engine::Dot(arm.transform.Forward(), toPivot), 0.99999f);
}

TEST_F(Linkage, AHoseAtTwiceItsRestDistanceDoublesOnlyItsLength) {
    hose.transform.SetLocalScale({0.5f, 0.7f, 1.0f});
    hoseTarget.transform.SetLocalPosition({0, 0.9f, 0.8f});  // 0.6 m
    runtime.Frame(0.02);
    EXPECT_NEAR(hose.transform.LocalScale().z, 2.0f, 1e-5f);
    EXPECT_EQ(hose.transform.LocalScale().x, 0.5f);
    EXPECT_EQ(hose.transform.LocalScale().y, 0.7f);
}

}  // namespace
