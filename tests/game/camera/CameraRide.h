#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/session/RidingSession.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/FollowBody.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/PerlinShake.h"
#include "engine/camera/ScreenComposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplay.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/Cameras.h"
#include "game/input/CameraInputProvider.h"
#include "game/vehicle/Bike.h"

namespace camera_ride {

// A ride on a riding scene with the game's input definition on the game-time clock, and a way to
// play device events into it as a recorded ride would.
struct Ride {
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    std::unique_ptr<App::RidingSession> session;
    std::unique_ptr<engine::InputReplay> replay;

    explicit Ride(const std::string& scene = "flat") {
        App::RidingSessionOptions o;
        o.scene = scene;
        o.dataFolder = engine::DataFolder::Resolve();
        o.inputOnGameTime = true;
        session = std::make_unique<App::RidingSession>(*runtime, o);
    }
    ~Ride() {
        replay.reset();
        session.reset();
        runtime.reset();
    }
    engine::Scene& Scene() const { return session->GetScene(); }
    engine::SceneObject& Bike() const { return session->BikeObject(); }

    // Plays `json` ({"events": [...]}, times from now) into the input system.
    void Play(const std::string& json) {
        replay = std::make_unique<engine::InputReplay>(engine::InputRecording::Parse(json, "test"), "test");
        replay->Start(session->Input(), runtime->GetTime().GameTime());
    }
    void Run(double seconds, double frame = 1.0 / 60.0) {
        for (double t = 0.0; t < seconds - 1e-9; t += frame) runtime->Frame(frame);
    }
};

// Three plain virtual cameras under the bike, named as the scene names them, each with a shake,
// and Cameras on a "Canvas" object cycling through them in that order.
struct ThreeCameras {
    engine::VirtualCamera* cams[3] = {};
    Scripts::Camera::Cameras* cameras = nullptr;
    engine::CameraBrain* brain = nullptr;

    explicit ThreeCameras(Ride& ride, const char* names[3] = nullptr) {
        static const char* kDefault[3] = {"FollowCamera", "HeadCamera", "ChestCamera"};
        if (!names) names = kDefault;
        engine::ActivationBatch batch(*ride.runtime);
        brain = &ride.Scene().CreateObject("Main Camera").AddComponent<engine::CameraBrain>();
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject& o = ride.Bike().CreateChild(names[i]);
            o.transform.SetLocalPosition(engine::Vec3(0.0f, 1.0f + static_cast<float>(i), -1.0f));
            cams[i] = &o.AddComponent<engine::VirtualCamera>();
            cams[i]->AddStage<engine::PerlinShake>();
        }
        engine::SceneObject& canvas = ride.Scene().CreateObject("Canvas");
        canvas.SetTag("Canvas");
        cameras = &canvas.AddComponent<Scripts::Camera::Cameras>();
        cameras->CameraList = {cams[0], cams[1], cams[2]};
    }
    int Live() const {
        for (int i = 0; i < 3; ++i) {
            if (brain->ActiveCamera() == cams[i]) return i;
        }
        return -1;
    }
};

// The process-wide preference store on a file of this test's own, emptied before and after.
struct PrefsFile {
    std::filesystem::path path;
    explicit PrefsFile(const std::string& name) {
        path = std::filesystem::temp_directory_path() / ("loamline-camera-" + name + ".json");
        std::filesystem::remove(path);
        engine::PreferenceStore::OpenInstance(path);
    }
    ~PrefsFile() {
        engine::PreferenceStore::Instance().Close();
        std::filesystem::remove(path);
    }
};

}  // namespace camera_ride
