/*
 * Runs camera components on a scripted ride and checks their state after known times. The setups
 * hang a camera object under the bike and keep an activation batch open while components and
 * settings are put together; the ride then runs briefly before the behaviour is tested. Stimuli
 * are trick flags written by hand, played-back stick events, a variable behind an axis source, or
 * direct calls. Fades and recentering take a known time, so run lengths and expected numbers have
 * to change together.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/camera/ChestCameraController.h"
#include "game/camera/ChestCameraPovRotator.h"
#include "game/camera/OrbitCameraController.h"
#include "game/camera/RigDeltaInputProvider.h"
#include "game/vehicle/TrickType.h"
#include "tests/game/camera/CameraRide.h"

using namespace camera_ride;
using Scripts::Vehicle::TrickType;

namespace {

// A chest camera under the bike with a body stage, an aim stage and the controller that fades
// their damping. The pointers are borrowed from objects in the ride, so the ride must outlive the
// rig.
struct ChestRig {
    engine::VirtualCamera* camera = nullptr;
    Scripts::Camera::ChestCameraController* controller = nullptr;
    Scripts::Vehicle::Bike* bike = nullptr;

    explicit ChestRig(Ride& ride) {
        engine::ActivationBatch batch(*ride.runtime);
        engine::SceneObject& o = ride.Bike().CreateChild("ChestCamera");
        camera = &o.AddComponent<engine::VirtualCamera>();
        engine::FollowBodySettings body;
        // The five damping values differ from one another, so a controller that restored one field
        // from another would fail ExpectFade.
        body.pitchDamping = 0.4f;
        body.yawDamping = 0.25f;
        body.rollDamping = 0.5f;
        camera->AddStage<engine::FollowBody>(body);
        engine::ScreenComposerSettings aim;
        aim.horizontalDamping = 0.2f;
        aim.verticalDamping = 0.3f;
        aim.softZoneWidth = 0.8f;  // replaced by 0.5 in the normal state
        camera->AddStage<engine::ScreenComposer>(aim);
        controller = &o.AddComponent<Scripts::Camera::ChestCameraController>();
        bike = ride.Bike().GetComponent<Scripts::Vehicle::Bike>();
    }
    // `t` is the share of normal damping left: 1 is fully damped, 0 is locked to the bike. The
    // dampings scale from the values given in the constructor, but the soft zone scales from 0.5
    // in both directions, not from the 0.8 set there; at 1 the pitch damping is 0.4 and the zone
    // 0.5 by 0.5.
    void ExpectFade(float t, const char* when) const {
        const auto& b = camera->Body<engine::FollowBody>()->Settings();
        const auto& a = camera->Aim<engine::ScreenComposer>()->Settings();
        EXPECT_NEAR(b.pitchDamping, 0.4f * t, 1e-6f) << when;
        EXPECT_NEAR(b.yawDamping, 0.25f * t, 1e-6f) << when;
        EXPECT_NEAR(b.rollDamping, 0.5f * t, 1e-6f) << when;
        EXPECT_NEAR(a.horizontalDamping, 0.2f * t, 1e-6f) << when;
        EXPECT_NEAR(a.verticalDamping, 0.3f * t, 1e-6f) << when;
        EXPECT_NEAR(a.softZoneWidth, 0.5f * t, 1e-6f) << when;
        EXPECT_NEAR(a.softZoneHeight, 0.5f * t, 1e-6f) << when;
    }
};

}  // namespace

TEST(ChestCameraController, AFlipLocksTheCameraWithinHalfASecondAndReleasesItHalfASecondAfter) {
    struct Case {
        TrickType trick;
        const char* name;
    };
    for (Case c : {Case{TrickType::BACKFLIP, "back flip"}, Case{TrickType::FRONTFLIP, "front flip"},
                   Case{TrickType::LEFTSPIN, "left spin"}, Case{TrickType::RIGHTSPIN, "right spin"}}) {
        // A new ride for each trick, so no fade is carried over from the case before.
        Ride ride;
        ChestRig rig(ride);
        ride.Run(0.1);
        rig.ExpectFade(1.0f, "before");
        // The bike's own step would clear flags a test sets by hand; the camera only reads them.
        rig.bike->SetEnabled(false);
        rig.bike->tricksManager->Type = c.trick;
        ride.Run(0.25);
        // 0.25 s is half of the half-second fade. The next run brings the total to 0.52 s, just
        // past its end, and the one after that to 2 s.
        EXPECT_NEAR(rig.controller->FadeFactor(), 0.5f, 0.02f) << c.name;
        ride.Run(0.27);
        rig.ExpectFade(0.0f, c.name);
        ride.Run(1.48);  // the trick lasts 2 s
        rig.ExpectFade(0.0f, c.name);
        rig.bike->tricksManager->Type = TrickType::NONE;
        ride.Run(0.52);
        rig.ExpectFade(1.0f, c.name);
    }
}

TEST(ChestCameraController, OtherTricksLeaveTheCameraDamped) {
    Ride ride;
    ChestRig rig(ride);
    ride.Run(0.1);
    rig.bike->SetEnabled(false);
    // The flags are combined in one value, and one second is twice the length of a fade, so a lock
    // started by one of them would be complete when the check is made.
    rig.bike->tricksManager->Type = TrickType::MANUAL | TrickType::PRELOAD | TrickType::WHIP;
    ride.Run(1.0);
    rig.ExpectFade(1.0f, "manual, preload, whip");
}

namespace {

// A point of view under the bike, with the camera input on the bike above it.
struct PovRig {
    Scripts::Camera::ChestCameraPovRotator* rotator = nullptr;
    engine::SceneObject* pov = nullptr;
    explicit PovRig(Ride& ride, const engine::Vec3& restEuler) {
        engine::ActivationBatch batch(*ride.runtime);
        ride.Bike().AddComponent<Scripts::Input::CameraInputProvider>();
        pov = &ride.Bike().CreateChild("ChestPov");
        // The rest pose is set before the rotator is added, because the rotator's turns are
        // measured from it.
        pov->transform.SetLocalEulerAngles(restEuler);
        rotator = &pov->AddComponent<Scripts::Camera::ChestCameraPovRotator>();
        // The x limit bounds the yaw and the y limit the pitch, in degrees. The recenter speed
        // below is in degrees per second.
        rotator->Limits = engine::Vec2(60.0f, 30.0f);
        rotator->RecenterSpeed = 20.0f;
    }
    // Local yaw about the captured up axis, as the rotator applies it.
    engine::Vec3 LocalForward() const { return engine::Rotate(pov->transform.LocalRotation(), engine::kForward); }
};

}  // namespace

TEST(ChestCameraPovRotator, AHalfScreenDragYawsToTheLimitAndTheReleaseReturnsAtTheRecenterSpeed) {
    Ride ride;
    PovRig rig(ride, engine::Vec3(10.0f, 0.0f, 0.0f));
    ride.Run(0.1);
    // Half the screen to the left: the stick reads +1 on x (the drag area's scale), which the
    // binding negates.
    ride.Play(R"({"events": [{"t": 0.05, "control": "<CameraMovementDevice>/stick", "value": [1, 0]},
                             {"t": 0.5, "control": "<CameraMovementDevice>/stick", "value": [0, 0]}]})");
    ride.Run(0.3);
    // The stick is still held at this point, as its release comes at 0.5 s. The reading of +1 is
    // negated and scaled by the 60 degree limit, giving -60.
    EXPECT_NEAR(rig.rotator->RotationAngles().x, -60.0f, 1e-4f);
    EXPECT_NEAR(rig.rotator->RotationAngles().y, 0.0f, 1e-4f);
    // The view turned 60 degrees about the rest up axis, pitch kept.
    const engine::Vec3 rest = engine::Rotate(engine::Euler(10.0f, 0.0f, 0.0f), engine::kForward);
    // The axis matters here: a 60 degree turn about the world's vertical would move a view pitched
    // by 10 degrees through only about 59, outside the tolerance. The angle has no sign; the check
    // on x above covers the direction.
    EXPECT_NEAR(engine::Angle(rig.LocalForward(), rest), 60.0f, 0.5f);

    // Released at 0.5 s; one second later it has come back 20 degrees.
    ride.Run(0.2 + 1.0);
    EXPECT_NEAR(rig.rotator->RotationAngles().x, -40.0f, 0.5f);
    // The remaining 40 degrees take 2 s at 20 degrees per second. The extra half second shows that
    // the angles stop at exactly zero and do not swing past it.
    ride.Run(2.5);
    EXPECT_EQ(rig.rotator->RotationAngles(), engine::Vec2(0.0f));
    EXPECT_NEAR(engine::Angle(rig.LocalForward(), rest), 0.0f, 0.05f);
}

TEST(RigDeltaInputProvider, GivesTheDragsMovementSinceTheLastQueryAndNothingWithoutADrag) {
    Ride ride;
    Scripts::Camera::RigDeltaInputProvider* provider = nullptr;
    float drag = 0.0f;
    {
        engine::ActivationBatch batch(*ride.runtime);
        ride.Bike().AddComponent<Scripts::Input::CameraInputProvider>();
        engine::SceneObject& o = ride.Bike().CreateChild("FollowCamera");
        provider = &o.AddComponent<Scripts::Camera::RigDeltaInputProvider>();
        provider->InputScale = {2.0f, -3.0f, 0.0f};
        // The sources read `drag` by reference, so the test moves the finger by assigning to it.
        // Axis 1 sees half of that movement, which tells the two axes apart.
        provider->SetAxisSource(0, [&] { return drag; });
        provider->SetAxisSource(1, [&] { return drag * 0.5f; });
    }
    ride.Run(0.1);
    drag = 0.4f;
    // No drag in progress: nothing on any axis, however the base source reads.
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(provider->GetAxisValue(axis), 0.0f) << axis;

    // The stick event only puts a drag in progress; the amounts still come from the axis sources,
    // as the later queries show while the stick stays at 0.1.
    ride.Play(R"({"events": [{"t": 0.02, "control": "<CameraMovementDevice>/stick", "value": [0.1, 0]}]})");
    ride.Run(0.1);
    // First query after the drag began: the value itself times the scale (previous reset to 0).
    drag = 0.1f;
    // 0.1 * 2 = 0.2. Had the 0.4 from before the drag been remembered, the result would be (0.1 -
    // 0.4) * 2 = -0.6, a jump of the camera at the first touch.
    EXPECT_NEAR(provider->GetAxisValue(0), 0.2f, 1e-6f);
    EXPECT_NEAR(provider->GetAxisValue(1), -0.15f, 1e-6f);
    // Then only the movement.
    drag = 0.35f;
    // (0.35 - 0.1) * 2 = 0.5, and on axis 1 (0.175 - 0.05) * -3 = -0.375. The previous value is
    // kept per axis and replaced by a query, so asking axis 0 again without movement gives zero.
    EXPECT_NEAR(provider->GetAxisValue(0), 0.5f, 1e-6f);
    EXPECT_NEAR(provider->GetAxisValue(1), -0.375f, 1e-6f);
    EXPECT_NEAR(provider->GetAxisValue(0), 0.0f, 1e-6f);  // the finger rests
    EXPECT_EQ(provider->GetAxisValue(2), 0.0f);            // Z has scale 0
    EXPECT_EQ(provider->GetAxisValue(7), 0.0f);            // no such axis
}

TEST(OrbitCameraController, SwitchesTheRigsRecenteringOffAndOn) {
    Ride ride;
    engine::FreeLookCamera* rig = nullptr;
    Scripts::Camera::OrbitCameraController* controller = nullptr;
    {
        engine::ActivationBatch batch(*ride.runtime);
        engine::SceneObject& o = ride.Bike().CreateChild("FollowCamera");
        rig = &o.AddComponent<engine::FreeLookCamera>();
        // Both recenterings start switched on, so that turning them off, and later on again, shows
        // as a change.
        rig->Settings().headingRecentering.enabled = true;
        rig->Settings().yAxisRecentering.enabled = true;
        controller = &o.AddComponent<Scripts::Camera::OrbitCameraController>();
    }
    ride.Run(0.05);
    controller->EnableOrbit();
    EXPECT_FALSE(rig->Settings().headingRecentering.enabled);
    EXPECT_FALSE(rig->Settings().yAxisRecentering.enabled);
    controller->DisableOrbit();
    EXPECT_TRUE(rig->Settings().headingRecentering.enabled);
    EXPECT_TRUE(rig->Settings().yAxisRecentering.enabled);
}

TEST(OrbitCameraController, WithoutAnOrbitRigItWarnsAndDisablesItself) {
    Ride ride;
    Scripts::Camera::OrbitCameraController* controller = nullptr;
    {
        engine::ActivationBatch batch(*ride.runtime);
        // This child has no FreeLookCamera, which is the rig the controller needs. Once the ride
        // has run, the controller must have switched itself off.
        controller = &ride.Bike().CreateChild("Plain").AddComponent<Scripts::Camera::OrbitCameraController>();
    }
    ride.Run(0.05);
    EXPECT_FALSE(controller->Enabled());
    controller->EnableOrbit();  // harmless
}
