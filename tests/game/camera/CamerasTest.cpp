/*
 * Checks how Cameras picks one camera from its CameraList, steps through the list, remembers the
 * choice and drives the shake of the chosen camera. Most tests open a preference file of their
 * own, build a Ride with three cameras under the bike, run some frames and then compare the index
 * and type on Cameras with the stored value or the brain's live camera. PrefsFile is declared
 * before Ride, so it is destroyed after it and the store stays open while the session shuts down.
 */
#include "game/camera/Cameras.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/camera/CameraRide.h"

using namespace camera_ride;
using Scripts::Camera::Cameras;
using Type = Scripts::Camera::Cameras::Type;

TEST(Cameras, TypeComesFromTheObjectNameInTableOrder) {
    struct Case {
        const char* name;
        Type type;
    };
    // Names holding two of the words pin the search order: "HeadChest" gives CHEST and
    // "FollowHead" gives HEAD, so Chest is tried before Head and Head before Follow.
    for (Case c : std::vector<Case>{{"ChestCamera", Type::CHEST},
                                    {"HeadCamera", Type::HEAD},
                                    {"FollowCamera", Type::FOLLOW},
                                    {"HeadChest", Type::CHEST},      // "Chest" is tested first
                                    {"FollowHead", Type::HEAD},
                                    {"followcamera", Type::OTHER},   // case-sensitive
                                    {"OrbitCam", Type::OTHER},
                                    {"", Type::OTHER}}) {
        EXPECT_EQ(Cameras::TypeOf(c.name), c.type) << c.name;
    }
}

TEST(Cameras, StartsOnTheStoredCameraAndWrapsAStoredIndexBeyondTheList) {
    struct Case {
        int stored;
        int expected;
        Type type;
    };
    // With three cameras a stored 4 becomes 4 % 3 = 1 and a stored 3 becomes 0.
    for (Case c : std::vector<Case>{{0, 0, Type::FOLLOW}, {2, 2, Type::CHEST}, {4, 1, Type::HEAD}, {3, 0, Type::FOLLOW}}) {
        // Built inside the loop so that each case starts from an emptied file; the name can be
        // reused because the destructor closes the store and removes the file.
        PrefsFile prefs("start");
        engine::PreferenceStore::Instance().SetInt("ActiveCamera", c.stored);
        Ride ride;
        ThreeCameras rig(ride);
        ride.Run(0.1);
        EXPECT_EQ(rig.cameras->ActiveCameraIndex(), c.expected) << "stored " << c.stored;
        EXPECT_EQ(rig.cameras->ActiveCameraType(), c.type) << "stored " << c.stored;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.cams[i]->Priority(), i == c.expected ? 1 : 0) << "camera " << i;
        EXPECT_EQ(rig.Live(), c.expected);
        // The wrapped index is written back, so a stored 4 now reads 1. The fallback of -1 would
        // give away a missing key.
        EXPECT_EQ(engine::PreferenceStore::Instance().GetInt("ActiveCamera", -1), c.expected);
    }
}

TEST(Cameras, PressingCCyclesToTheNextCameraAndStoresIt) {
    PrefsFile prefs("cycle");
    // Starting on the last camera makes the very first press wrap round.
    engine::PreferenceStore::Instance().SetInt("ActiveCamera", 2);
    Ride ride;
    ThreeCameras rig(ride);
    ride.Run(0.1);
    ASSERT_EQ(rig.cameras->ActiveCameraIndex(), 2);

    // Three presses run through the list in order and wrap round: 0, 1, 2.
    ride.Play(R"({"events": [{"t": 0.1, "control": "<Keyboard>/c", "value": 1},
                             {"t": 0.2, "control": "<Keyboard>/c", "value": 0},
                             {"t": 0.5, "control": "<Keyboard>/c", "value": 1},
                             {"t": 0.6, "control": "<Keyboard>/c", "value": 0},
                             {"t": 0.9, "control": "<Keyboard>/c", "value": 1},
                             {"t": 1.0, "control": "<Keyboard>/c", "value": 0}]})");
    const int expected[] = {0, 1, 2};
    const Type types[] = {Type::FOLLOW, Type::HEAD, Type::CHEST};
    for (int press = 0; press < 3; ++press) {
        // The runs end near 0.4, 0.8 and 1.2 s, so each holds one press (0.1, 0.5, 0.9) and its
        // release, which must not cycle a second time.
        ride.Run(0.4);
        EXPECT_EQ(rig.cameras->ActiveCameraIndex(), expected[press]) << "press " << press;
        EXPECT_EQ(rig.cameras->ActiveCameraType(), types[press]) << "press " << press;
        EXPECT_EQ(engine::PreferenceStore::Instance().GetInt("ActiveCamera", -1), expected[press]);
        // The brain shows the new camera (blending into it).
        EXPECT_EQ(rig.Live(), expected[press]) << "press " << press;
    }
}

TEST(Cameras, TheChoiceSurvivesARestartThroughThePreferenceFile) {
    PrefsFile prefs("restart");
    {
        Ride ride;
        ThreeCameras rig(ride);
        ride.Run(0.1);
        ASSERT_EQ(rig.cameras->ActiveCameraIndex(), 0);  // nothing stored: the first camera
        rig.cameras->NextCamera();
        rig.cameras->NextCamera();
        ASSERT_EQ(rig.cameras->ActiveCameraType(), Type::CHEST);
        // What the app does when it quits.
        ASSERT_TRUE(engine::PreferenceStore::Instance().Flush());
    }
    // A new launch: the file is read afresh.
    engine::PreferenceStore::Instance().Close();
    // The file is reopened by path, since a second PrefsFile would delete it. The first one still
    // closes the store and removes the file at the end.
    engine::PreferenceStore::OpenInstance(prefs.path);
    // Read before this launch has any Cameras, so the 2 can only come from the file.
    EXPECT_EQ(engine::PreferenceStore::Instance().GetInt("ActiveCamera", -1), 2);
    Ride ride;
    ThreeCameras rig(ride);
    ride.Run(0.1);
    EXPECT_EQ(rig.cameras->ActiveCameraIndex(), 2);
    EXPECT_EQ(rig.cameras->ActiveCameraType(), Type::CHEST);
    EXPECT_EQ(rig.Live(), 2);
}

TEST(Cameras, ShakeFollowsTheForwardSpeedOnTheActiveCameraOnly) {
    PrefsFile prefs("shake");
    Ride ride("slope:10");
    ThreeCameras rig(ride);
    ride.Run(0.2);
    // Standing still (just placed, not yet rolling): no shake.
    auto* bike = ride.Bike().GetComponent<Scripts::Vehicle::Bike>();
    // Nothing is stored, so the first camera is the active one.
    auto* active = rig.cams[0]->Noise<engine::PerlinShake>();
    EXPECT_NEAR(active->AmplitudeGain(), 0.1f * bike->LocalVelocity().z, 1e-6f);
    EXPECT_LT(std::abs(active->AmplitudeGain()), 0.1f);

    // Rolling down a 10 degree slope for a few seconds: several metres per second.
    ride.Run(4.0);
    const float forward = bike->LocalVelocity().z;
    // Guards the checks below against passing on a bike that never rolled; above 2 m/s the gain
    // must exceed 0.2.
    ASSERT_GT(forward, 2.0f);
    EXPECT_NEAR(active->AmplitudeGain(), 0.1f * forward, 1e-5f);
    EXPECT_NEAR(active->FrequencyGain(), 0.1f * forward, 1e-5f);
    // The others keep what they had: the default gains of 1 never touched.
    EXPECT_EQ(rig.cams[1]->Noise<engine::PerlinShake>()->AmplitudeGain(), 1.0f);
    EXPECT_EQ(rig.cams[2]->Noise<engine::PerlinShake>()->AmplitudeGain(), 1.0f);
}

TEST(Cameras, CollectsTheShakeOfEachOrbitRig) {
    PrefsFile prefs("orbit");
    Ride ride;
    Scripts::Camera::Cameras* cameras = nullptr;
    {
        // Holds activation back until the block ends, so that Cameras starts with its list already
        // filled.
        engine::ActivationBatch batch(*ride.runtime);
        auto& orbit = ride.Bike().CreateChild("FollowOrbit").AddComponent<engine::FreeLookCamera>();
        // The middle rig is left without a shake: a count of 2 shows that it is skipped and not
        // listed as an empty entry.
        orbit.GetRig(0).AddStage<engine::PerlinShake>();
        orbit.GetRig(2).AddStage<engine::PerlinShake>();
        auto& plain = ride.Bike().CreateChild("HeadCamera").AddComponent<engine::VirtualCamera>();
        engine::SceneObject& canvas = ride.Scene().CreateObject("Canvas");
        cameras = &canvas.AddComponent<Scripts::Camera::Cameras>();
        cameras->CameraList = {&orbit, &plain};
    }
    ride.Run(0.1);
    EXPECT_EQ(cameras->CameraNoises(0).size(), 2u);  // the top and bottom rigs have one
    EXPECT_EQ(cameras->CameraNoises(1).size(), 0u);  // a camera without a shake stage
}
