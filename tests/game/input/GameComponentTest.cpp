/*
 * Runs the input components inside a real runtime and scene, from queued device events to the
 * values the game reads. RuntimeRig joins the runtime, the input service and the game's
 * definition; the fixtures add a bike provider, a camera provider with a drag control, or a
 * gravity sensor. An event changes nothing until the next frame delivers it, so tests queue first,
 * then run frames, then check. Disabling the action set or hiding the tilt layout is different:
 * its effect is checked at once, without a frame. Several expected numbers rest on a step of 0.02
 * s.
 */
#include <gtest/gtest.h>

#include "tests/engine/input/InputTestSupport.h"
#include "engine/input/OnScreenControl.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/CameraInputProvider.h"
#include "game/input/DynamicStickController.h"
#include "game/input/InputSetup.h"
#include "game/input/PositionInputProvider.h"
#include "game/input/TiltControlLayout.h"

namespace {

using engine::Vec2;
using namespace Scripts::Input;

// A runtime with the input service and the game's definition; events are stamped with the input
// clock (the runtime's real time) and delivered by the next frame.
struct RuntimeRig {
    // The members declared below are already built when this body runs, so the input service
    // exists before the definition is installed into it. The keyboard is added because the tests
    // queue values on its control paths.
    RuntimeRig() {
        engine::Log::Instance().SetEcho(false);
        InputSetup::Install(input, std::string(LOAMLINE_SOURCE_DIR) + "/assets");
        input.AddDevice("Keyboard");
    }
    // Only queues the change. Keys queued before the same frame arrive together, which the tests
    // use for simultaneous presses and releases.
    void Key(const char* path, float value) {
        input.QueueValue(path, engine::InputValue::Float(value), input.ClockTime());
    }
    // Frames of one physics step each: the bike's limiters advance after every step.
    void Frames(int count, double seconds = 0.02) {
        for (int i = 0; i < count; ++i) runtime.Frame(seconds);
    }

    // Declared first since the input service and the scene both come from it. As a member it is
    // also destroyed last.
    engine::Runtime runtime{0.02};
    engine::InputSystem& input = engine::InputSystem::Install(runtime);
    engine::Scene& scene = runtime.Scenes().CreateScene("Test");
};

struct BikeFixture : ::testing::Test {
    // The rig comes before the provider, which is created in the rig's scene and needs the
    // definition installed to find its actions.
    RuntimeRig rig;
    BikeInputProvider& bike = rig.scene.CreateObject("Bike").AddComponent<BikeInputProvider>();
};

TEST_F(BikeFixture, FindsItsActionsAtCreation) {
    EXPECT_EQ(bike.JumpAction, rig.input.FindAction("Bike/Jump"));
    EXPECT_EQ(bike.GroundTrick, rig.input.FindAction("Bike/Ground tricks"));
    EXPECT_EQ(bike.RearWheelLockInputAction, rig.input.FindAction("Bike/Wheel lock"));
    // Two null pointers would pass the equality checks above, so this one proves that the lookup
    // found something.
    EXPECT_NE(bike.JumpAction, nullptr);
}

TEST_F(BikeFixture, SteerKeyRampsAtTheSensitivity) {
    // Gives the provider a frame without input before the key goes down, so the steps counted
    // below start with the press.
    rig.Frames(1);
    rig.Key("<Keyboard>/rightArrow", 1.0f);
    rig.Frames(1);
    EXPECT_NEAR(bike.Steer(), 0.08f, 1e-6f);  // one 20 ms step at 4 per second
    // Twelve steps in total: 12 x 0.08 = 0.96.
    rig.Frames(11);
    EXPECT_NEAR(bike.Steer(), 0.96f, 1e-5f);
    // A full step would give 1.04; the limiter stops at the target, which is why this comparison
    // can be exact.
    rig.Frames(1);
    EXPECT_EQ(bike.Steer(), 1.0f);  // reached in the thirteenth step, never beyond
    rig.Frames(5);
    EXPECT_EQ(bike.Steer(), 1.0f);
}

TEST_F(BikeFixture, AirControlReturnsToCentreAlongAStraightLine) {
    rig.Frames(1);
    rig.Key("<Keyboard>/w", 1.0f);
    rig.Key("<Keyboard>/d", 1.0f);
    // The way to the corner (1, 1) is 1.414 long, about 18 steps of 0.08, so 30 frames are enough
    // to arrive.
    rig.Frames(30);
    EXPECT_EQ(bike.Whip(), 1.0f);
    EXPECT_EQ(bike.Pitch(), 1.0f);
    // Both releases are delivered in the same frame, so the target jumps from the corner straight
    // to the centre. Released in separate frames, the path would bend and the two axes would
    // differ.
    rig.Key("<Keyboard>/w", 0.0f);
    rig.Key("<Keyboard>/d", 0.0f);
    for (int i = 0; i < 5; ++i) {
        rig.Frames(1);
        // Both axes must shrink equally. The limit applies to the vector's length, so each axis
        // loses 0.08 / 1.414 = 0.057 per step, not 0.08.
        EXPECT_EQ(bike.Whip(), bike.Pitch());
        EXPECT_GT(bike.Whip(), 0.0f);
    }
    // Distance moved per physics step is exactly the limiter's step, along the diagonal.
    EXPECT_NEAR(std::sqrt(2.0f) * (1.0f - bike.Whip()), 5 * 0.08f, 1e-5f);
    // About 13 more steps remain to the centre; the surplus frames show that the value rests there
    // without overshooting.
    rig.Frames(30);
    EXPECT_EQ(bike.Whip(), 0.0f);
}

TEST_F(BikeFixture, PedalIsInstantAndTheLockNeedsTheDoubleTapHold) {
    rig.Frames(1);
    rig.Key("<Keyboard>/downArrow", 1.0f);
    rig.Frames(1);
    // One frame takes the pedal all the way, where the steering would have moved by only 0.08.
    EXPECT_EQ(bike.Pedal(), -1.0f);
    EXPECT_FALSE(bike.IsWheelLocked);
    // Another 1.2 s of holding shows that the length of a single press does not lock the wheel.
    rig.Frames(60);
    EXPECT_FALSE(bike.IsWheelLocked);
    rig.Key("<Keyboard>/downArrow", 0.0f);
    // A pause of 0.4 s exceeds the 0.2 s tap delay, so the long press cannot be counted as the
    // first half of the double tap below.
    rig.Frames(20);
    EXPECT_EQ(bike.Pedal(), 0.0f);
    // Double tap, second press held.
    rig.Key("<Keyboard>/downArrow", 1.0f);
    // Three frames are 60 ms: both the tap and the gap after it stay under the 0.2 s delay.
    rig.Frames(3);
    rig.Key("<Keyboard>/downArrow", 0.0f);
    rig.Frames(3);
    rig.Key("<Keyboard>/downArrow", 1.0f);
    rig.Frames(1);
    EXPECT_TRUE(bike.IsWheelLocked);
    // The lock lasts as long as the second press is held and ends with its release, one frame
    // after the key goes up.
    rig.Frames(60);
    EXPECT_TRUE(bike.IsWheelLocked);
    rig.Key("<Keyboard>/downArrow", 0.0f);
    rig.Frames(1);
    EXPECT_FALSE(bike.IsWheelLocked);
}

TEST_F(BikeFixture, ZeroSensitivityOrZeroTimeScaleFreezes) {
    rig.Frames(1);
    rig.Key("<Keyboard>/leftArrow", 1.0f);
    // Two steps bring the steering to about -0.16, far from the end of its range, so any further
    // movement would show.
    rig.Frames(2);
    const float held = bike.Steer();
    EXPECT_LT(held, 0.0f);
    // A sensitivity of 0 makes the step 0: the value stays where it is and neither jumps to the
    // key's target nor falls back to rest.
    bike.SteerSensitivity.Sensitivity = 0.0f;
    rig.Frames(10);
    EXPECT_EQ(bike.Steer(), held);
    // Restored so that the time scale alone has to stop the movement. With the left arrow still
    // down, ten normal steps would carry the steering to about -0.96.
    bike.SteerSensitivity.Sensitivity = 4.0f;
    rig.runtime.GetTime().SetTimeScale(0.0f);
    rig.Frames(10);
    EXPECT_EQ(bike.Steer(), held);
}

TEST_F(BikeFixture, StopsListeningWhenDestroyed) {
    rig.Frames(1);
    rig.runtime.Destroy(bike.Object());
    // A frame passes after the call to Destroy before the listener counts are read.
    rig.Frames(1);
    // A callback left behind would reach into a component that no longer exists, so the lists must
    // be empty again.
    EXPECT_EQ(rig.input.FindAction("Bike/Steer")->OnPerformed().Count(), 0u);
    EXPECT_EQ(rig.input.FindAction("Bike/Wheel lock")->OnCanceled().Count(), 0u);
}

// The free-look drag area as the camera sees it: an on-screen control writing the device's stick.
class TestDrag : public engine::OnScreenControl {
public:
    // The path names a device that the fixture does not add itself; the control brings it into
    // being.
    std::string ControlPath() const override { return "<CameraMovementDevice>/stick"; }
};

struct CameraFixture : ::testing::Test {
    // Runs after the members below are built, so the provider and the drag control have been
    // through a frame before a test sends anything.
    CameraFixture() { rig.Frames(1); }
    // The value is only queued by the control; the frame passes it through the action to the
    // camera provider.
    void Drag(Vec2 offset) {
        drag.SendValueToControl(offset);
        rig.Frames(1);
    }
    RuntimeRig rig;
    engine::SceneObject& root = rig.scene.CreateObject("Cameras");
    CameraInputProvider& camera = root.AddComponent<CameraInputProvider>();
    TestDrag& drag = rig.scene.CreateObject("Drag area").AddComponent<TestDrag>();
};

TEST_F(CameraFixture, ATouchThatNeverMovesIsNotOrbiting) {
    Drag(Vec2(0.0f));
    EXPECT_FALSE(camera.IsOrbiting());
    // The device exists even though the drag was zero, so the calm result above comes from the
    // value and not from a lack of input.
    EXPECT_NE(rig.input.CurrentDevice("CameraMovementDevice"), nullptr);  // created by the control
}

TEST_F(CameraFixture, DragFollowsTheStickWithXNegated) {
    Drag({0.2f, 0.1f});
    EXPECT_TRUE(camera.IsOrbiting());
    EXPECT_EQ(camera.OrbitInput(), Vec2(-0.2f, 0.1f));
    Drag({0.5f, -0.3f});
    EXPECT_EQ(camera.OrbitInput(), Vec2(-0.5f, -0.3f));
    // Back exactly onto the touch-down point: canceled while the finger is still down.
    Drag(Vec2(0.0f));
    EXPECT_FALSE(camera.IsOrbiting());
    // The same touch moves away again, purely upwards: a single non-zero axis is enough to resume
    // orbiting.
    Drag({0.0f, 0.4f});
    EXPECT_TRUE(camera.IsOrbiting());
    // Lifting the finger: value and flag in the same event.
    drag.SentDefaultValueToControl();
    rig.Frames(1);
    EXPECT_FALSE(camera.IsOrbiting());
    // The flag and the vector must clear together, otherwise the camera would keep turning on the
    // last offset.
    EXPECT_EQ(camera.OrbitInput(), Vec2(0.0f));
}

TEST_F(CameraFixture, DisablingTheSetCancelsADragInProgress) {
    Drag({0.3f, 0.3f});
    ASSERT_TRUE(camera.IsOrbiting());
    // No frame runs between this call and the checks: the cancellation reaches the provider while
    // the set is being disabled.
    rig.input.Actions()->Disable();
    EXPECT_FALSE(camera.IsOrbiting());
    EXPECT_EQ(camera.OrbitInput(), Vec2(0.0f));
    // Re-enabled with the finger still held away: the initial-state check resumes the drag.
    rig.input.Actions()->Enable();
    // Again without a frame or a new drag event; the stick still holds (0.3, 0.3) from before.
    EXPECT_TRUE(camera.IsOrbiting());
}

// Stands for the respawn component: it reads the provider's actions when it starts.
class RespawnProbe : public engine::Component {
public:
    engine::InputAction* seen = nullptr;

protected:
    // Copies the pointer at start time, so a lookup made too late would leave null here even if
    // the provider filled it in afterwards.
    void OnStart() override { seen = Object().GetComponent<PositionInputProvider>()->Respawn; }
};

TEST(PositionInputProviderTest, ActionsAreThereBeforeAnyoneStarts) {
    RuntimeRig rig;
    engine::SceneObject& canvas = rig.scene.CreateObject("Canvas");
    RespawnProbe* probe;
    PositionInputProvider* provider;
    {
        // Both components are added inside the batch, whose scope closes before the first frame.
        // The probe goes in ahead of the provider, so a provider that looked up its actions only
        // in its own start could come too late.
        engine::ActivationBatch batch(rig.runtime);
        probe = &canvas.AddComponent<RespawnProbe>();
        provider = &canvas.AddComponent<PositionInputProvider>();
    }
    rig.Frames(1);
    EXPECT_EQ(probe->seen, rig.input.FindAction("Spawn/Respawn"));
    EXPECT_EQ(provider->RespawnToMarker, rig.input.FindAction("Spawn/RespawnToMarker"));
    EXPECT_EQ(provider->SetMarker, rig.input.FindAction("Spawn/SetMarker"));
    EXPECT_EQ(provider->Rollback, rig.input.FindAction("Spawn/Rollback"));
    EXPECT_NE(provider->Rollback, nullptr);
}

TEST(DynamicStickControllerTest, ShowsExactlyOneStick) {
    RuntimeRig rig;
    engine::SceneObject& dynamicStick = rig.scene.CreateObject("Dynamic");
    engine::SceneObject& staticStick = rig.scene.CreateObject("Static");
    auto& controller = rig.scene.CreateObject("Layout").AddComponent<DynamicStickController>();
    controller._dynamicStick = &dynamicStick;
    controller._staticStick = &staticStick;
    // Asking twice for the same mode must leave the same stick visible; an implementation that
    // merely toggled would fail on the second pass.
    for (int repeat = 0; repeat < 2; ++repeat) {
        controller.SetStickMode(DynamicStickController::Mode::STATIC);
        EXPECT_FALSE(dynamicStick.ActiveSelf());
        EXPECT_TRUE(staticStick.ActiveSelf());
    }
    controller.SetStickMode(DynamicStickController::Mode::DYNAMIC);
    EXPECT_TRUE(dynamicStick.ActiveSelf());
    EXPECT_FALSE(staticStick.ActiveSelf());
}

struct TiltFixture : ::testing::Test {
    TiltFixture() {
        // The sensor starts out disabled, so any later change to enabled must come from the layout
        // under test.
        sensor = &rig.input.AddDevice("GravitySensor");
        rig.input.DisableDevice(*sensor);
    }
    // Sends a strong tilt and returns the steering after one frame. A y of -9 is far past the 30°
    // clamp, since 9 / 9.80665 is the sine of about 67°, so the result is a full 1 when the sensor
    // is listened to and 0 when it is not.
    float SteerAfterTilt() {
        rig.input.QueueValue("<GravitySensor>/gravity", engine::InputValue::Vector3({0.0f, -9.0f, 0.0f}),
                             rig.input.ClockTime());
        rig.Frames(1);
        return rig.input.FindAction("Bike/Steer")->ReadValue<float>();
    }
    RuntimeRig rig;
    engine::InputDevice* sensor = nullptr;
};

TEST_F(TiltFixture, GravitySensorRunsOnlyWhileTheTiltLayoutIsShown) {
    // Set before the layout is created, because it chooses its mode from what the device can do.
    // The first flag stands for the gyroscope, the one that the last test turns off.
    rig.input.SetCapabilities({true, true});
    engine::SceneObject& layout = rig.scene.CreateObject("Tilt layout");
    auto& tilt = layout.AddComponent<TiltControlLayout>();
    EXPECT_TRUE(tilt.IsUsingGravity());
    EXPECT_TRUE(sensor->Enabled());
    EXPECT_EQ(SteerAfterTilt(), 1.0f);  // beyond 30° towards -y steers fully right
    layout.SetActive(false);
    // Checked without a frame in between: hiding the object switches the sensor off at once.
    EXPECT_FALSE(sensor->Enabled());
    EXPECT_EQ(rig.input.FindAction("Bike/Steer")->ReadValue<float>(), 0.0f);  // the reading drops to rest
    // The same strong tilt is queued again, and a disabled sensor must not pass it on.
    EXPECT_EQ(SteerAfterTilt(), 0.0f);
    layout.SetActive(true);
    EXPECT_TRUE(sensor->Enabled());
}

TEST_F(TiltFixture, WithoutAGyroscopeTiltingDoesNotSteer) {
    rig.input.SetCapabilities({false, true});
    auto& tilt = rig.scene.CreateObject("Tilt layout").AddComponent<TiltControlLayout>();
    EXPECT_FALSE(tilt.IsUsingGravity());
    EXPECT_FALSE(sensor->Enabled());
    // The layout is shown here, yet the sensor stays off and the queued tilt has no effect.
    EXPECT_EQ(SteerAfterTilt(), 0.0f);
}

}  // namespace
