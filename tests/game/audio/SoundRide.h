#pragma once

// A scripted ride rendered offline: the bike rig with the sound going into a buffer, the start's
// fade-in skipped, and the mixers' groups soloed so that each test hears the sound it judges.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/TriangleMesh.h"
#include "game/audio/AudioManager.h"
#include "tests/game/audio/SoundMeasure.h"
#include "tests/game/vehicle/BikeRig.h"

namespace soundride {

// Flat dirt with a wooden deck across the way from `deckStart` metres ahead of the spawn on.
inline void BuildDirtThenWood(engine::Scene& scene, float deckStart) {
    engine::SceneObject& deck = scene.CreateObject("Deck");
    deck.SetLayer(engine::PhysicsLayers::kGround);
    engine::SceneObject& planks = deck.CreateChild("Planks");
    planks.SetTag("Wood");
    planks.SetLayer(engine::PhysicsLayers::kGround);
    planks.transform.SetPosition(engine::Vec3(-30.0f, 0.01f, deckStart));
    planks.AddComponent<engine::MeshCollider>().SetSharedMesh(
        engine::TriangleMesh::Grid(10, 6.0f, [](float, float) { return 0.0f; }));
    Content::BuildFlat(scene);
}

struct SoundRide : bikerig::BikeRig {
    explicit SoundRide(App::RidingSessionOptions options) : bikerig::BikeRig(Offline(std::move(options))) {
        audio = &session->Audio();
        auto* manager = Scripts::Audio::AudioManager::Instance();
        manager->StopFade();
        manager->SetMasterVolume(1.0f);
        trace.reserve(4096);
        onStep = [this] { samples.push_back({runtime.GetTime().RealTime(), Speed(), root->transform.Position()}); };
    }
    explicit SoundRide(const std::string& ground = "flat") : SoundRide(Options(ground)) {}

    static App::RidingSessionOptions Offline(App::RidingSessionOptions options) {
        options.audio = engine::AudioOutput::Offline;
        return options;
    }

    // Silences every top-level part except those named ("Wheels", "Drivetrain", "Impacts" of the
    // bike, "Wind" and "Hits" of the environment, "Rider" for the whole rider mixer).
    void Solo(std::initializer_list<const char*> keep) {
        auto kept = [&](const std::string& name) {
            for (const char* k : keep)
                if (name == k) return true;
            return false;
        };
        const auto& m = session->Mixers();
        for (const char* g : {"Wheels", "Drivetrain", "Impacts"})
            if (!kept(g)) m.bike->SetFloat(std::string(g) + "Volume", -80.0f);
        for (const char* g : {"Wind", "Hits"})
            if (!kept(g)) m.environment->SetFloat(std::string(g) + "Volume", -80.0f);
        if (!kept("Rider")) m.rider->SetFloat("MasterVolume", -80.0f);
    }

    std::vector<float> Mono() const { return soundmeasure::Mono(audio->Captured()); }

    struct Moment {
        double t;
        float speed;
        engine::Vec3 position;
    };
    // The first time the condition held, or -1.
    double When(const std::function<bool(const Moment&)>& condition) const {
        for (const Moment& m : samples)
            if (condition(m)) return m.t;
        return -1.0;
    }

    engine::AudioEngine* audio = nullptr;
    std::vector<Moment> samples;
};

}  // namespace soundride
