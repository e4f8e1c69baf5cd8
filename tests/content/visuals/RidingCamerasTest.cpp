/*
 * Runs a riding session with its camera rig but without a renderer, and checks which camera is
 * live and how a recorded drag turns the views. Each test builds its own Ride and runs it for 0.2
 * s before reading the rig, then steps the runtime in sixtieths of a second. The drag tests feed
 * stick values in through an input replay, whose event times count from the moment Play starts it.
 */
#include "content/visuals/RidingCameras.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/session/RidingSession.h"
#include "content/visuals/BikeVisuals.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplay.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/Cameras.h"

using namespace Content::Visuals;
using Type = Scripts::Camera::Cameras::Type;

namespace {

// The riding cameras on a ride without a renderer (the render camera simply draws nowhere).
struct Ride {
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    std::unique_ptr<App::RidingSession> session;
    std::unique_ptr<engine::InputReplay> replay;
    RidingCameraRig rig;

    Ride() {
        // Preferences go before the session is built, so nothing saved by an earlier test or run
        // is there when it starts.
        engine::PreferenceStore::Instance().DeleteAll();
        App::RidingSessionOptions o;
        o.scene = "flat";
        o.dataFolder = engine::DataFolder::Resolve();
        // Play starts its replay at the runtime's game time, so the session's input has to run on
        // that clock too.
        o.inputOnGameTime = true;
        session = std::make_unique<App::RidingSession>(*runtime, o);
        BikeVisualObjects models = AttachBikeVisuals(session->BikeObject(), nullptr);
        rig = BuildRidingCameras(session->GetScene(), session->BikeObject(), models);
    }
    ~Ride() {
        // The replay was started on the session's input and the session was built on the runtime,
        // so each goes before the thing it uses.
        replay.reset();
        session.reset();
        runtime.reset();
    }
    void Play(const std::string& json) {
        replay = std::make_unique<engine::InputReplay>(engine::InputRecording::Parse(json, "test"), "test");
        replay->Start(session->Input(), runtime->GetTime().GameTime());
    }
    void Run(double seconds) {
        // The 1e-9 margin keeps rounding in the summed t from adding a frame: 0.2 s gives 12
        // frames and 1 s gives 60.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) runtime->Frame(1.0 / 60.0);
    }
};

}  // namespace

TEST(RidingCameras, CycleFollowHeadChestAndTheRenderCameraTakesTheLiveOne) {
    Ride ride;
    ride.Run(0.2);
    // FOLLOW comes again at the end to show that the cycle wraps round.
    const Type order[] = {Type::FOLLOW, Type::HEAD, Type::CHEST, Type::FOLLOW};
    for (Type type : order) {
        EXPECT_EQ(ride.rig.cameras->ActiveCameraType(), type);
        // NextCamera was called at the end of the pass before, so the active type is checked
        // before a frame has run, but the brain's live camera only after a second of frames.
        ride.Run(1.0);
        ASSERT_NE(ride.rig.brain->ActiveCamera(), nullptr);
        EXPECT_EQ(Scripts::Camera::Cameras::TypeOf(ride.rig.brain->ActiveCamera()->Object().Name()), type);
        EXPECT_LT(engine::Distance(ride.rig.mainCamera->transform.Position(),
                                   ride.rig.brain->ActiveCamera()->State().position),
                  1e-4f);
        ride.rig.cameras->NextCamera();
    }
}

TEST(RidingCameras, TheFollowOrbitTurnsWhileTheDragMovesAndStopsWhenItRests) {
    Ride ride;
    ride.Run(0.2);
    engine::InputAxis& x = ride.rig.follow->XAxis();
    const float before = x.Value();
    // The finger touches down and moves a tenth of the half-screen to the right (x negated by the
    // binding), then rests.
    ride.Play(R"({"events": [{"t": 0.02, "control": "<CameraMovementDevice>/stick", "value": [0.05, 0]},
                             {"t": 0.2, "control": "<CameraMovementDevice>/stick", "value": [0.15, 0]}]})");
    // This stops between the two events, so only the 0.05 at 0.02 s has arrived: 9 degrees, with
    // the sign turned.
    ride.Run(0.1);
    const float touched = x.Value();
    EXPECT_NEAR(engine::DeltaAngle(before, touched), -0.05f * 180.0f, 0.01f);
    // Now 0.3 s into the replay, the stick has gone from 0.05 to 0.15. The axis turns by the
    // change of 0.1, which is 18 degrees, not by the new value.
    ride.Run(0.2);
    const float moved = x.Value();
    EXPECT_NEAR(engine::DeltaAngle(touched, moved), -0.1f * 180.0f, 0.01f);
    // The stick still reads 0.15 here, so a held value alone must not turn the orbit.
    ride.Run(0.5);
    EXPECT_NEAR(engine::DeltaAngle(moved, x.Value()), 0.0f, 1e-4f);
}

TEST(RidingCameras, TheChestViewTurnsWithTheDragAndTheHeadCameraRidesOnTheRider) {
    Ride ride;
    ride.Run(0.2);
    engine::SceneObject& rider = *ride.session->BikeObject().FindChild("Rider");
    // The head camera rides on the head bone, so it turns with the rider's look.
    EXPECT_EQ(ride.rig.head->Object().transform.Parent()->Object().Name(), "Head");
    engine::SceneObject& pov = *rider.FindChild("ChestPov");
    // Read before the drag begins, because the turn is measured from this rotation.
    const engine::Quat rest = pov.transform.LocalRotation();
    ride.Play(R"({"events": [{"t": 0.02, "control": "<CameraMovementDevice>/stick", "value": [0.5, 0]}]})");
    ride.Run(0.2);
    // Half the limit to the left (the binding negates x): 30 of the 60 degrees.
    EXPECT_NEAR(engine::Angle(pov.transform.LocalRotation(), rest), 30.0f, 0.1f);
}
