#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>

#include "content/audio/GameClips.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Contact.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/ColliderHitAudio.h"
#include "game/audio/RollingWheelAudio.h"
#include "tests/game/audio/SoundRide.h"

namespace {

using Scripts::Audio::ColliderHitAudio;

engine::Contact Hit(float speed, int layer) {
    engine::Contact c;
    c.relativeVelocity = engine::Vec3(0.0f, -speed, 0.0f);
    c.layer = layer;
    c.points.push_back({engine::Vec3(1.0f, 0.0f, 0.0f), engine::Vec3(0.0f, 1.0f, 0.0f), 0.0f});
    return c;
}

// A post with a hit sound (1 m/s threshold) in a world of its own, with offline audio.
struct HitWorld {
    engine::Runtime runtime{0.02};
    engine::AudioEngine* audio = nullptr;
    ColliderHitAudio* hit = nullptr;

    HitWorld() {
        engine::AudioSettings settings;
        settings.output = engine::AudioOutput::Offline;
        audio = &engine::AudioEngine::Install(runtime, settings);
        engine::Scene& scene = runtime.Scenes().CreateScene("Hits");
        engine::SceneObject& post = scene.CreateObject("Post");
        engine::ActivationBatch batch(runtime);
        hit = &post.AddComponent<ColliderHitAudio>();
        hit->_clips = std::make_shared<Scripts::Audio::AudioClipSet>(Content::Audio::GameClips::Shared()->thuds);
        hit->_impactSpeedThreshold = 1.0f;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) runtime.Frame(0.02);
    }
    float Last() const { return ColliderHitAudio::LastCollisionTime(runtime); }
};

TEST(HitSound, ThresholdCooldownAndLayers) {
    HitWorld w;
    ColliderHitAudio* hit = w.hit;
    const int postLayer = hit->Object().Layer();
    EXPECT_EQ(hit->Source()->Object().Name(), "Post hit source");
    EXPECT_FLOAT_EQ(hit->VolumeFor(2.0f), 0.5f);  // threshold + 1 m/s with the 2 m/s falloff
    EXPECT_FLOAT_EQ(hit->VolumeFor(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(hit->VolumeFor(9.0f), 1.0f);

    w.Run(10);  // 0.2 s: inside the first cooldown
    hit->OnContactBegin(Hit(5.0f, 3));
    EXPECT_EQ(w.Last(), 0.0f);

    w.Run(30);
    hit->OnContactBegin(Hit(1.0f, 3));          // exactly at the threshold
    hit->OnContactBegin(Hit(5.0f, postLayer));  // the same layer
    EXPECT_EQ(w.Last(), 0.0f);
    w.audio->ClearCaptured();
    hit->OnContactBegin(Hit(5.0f, 3));
    const float played = w.Last();
    EXPECT_GT(played, 0.5f);
    hit->OnContactBegin(Hit(5.0f, 3));  // a second contact in the same instant: one sound
    EXPECT_EQ(w.Last(), played);
    w.Run(10);
    EXPECT_GT(soundmeasure::Peak(soundmeasure::Mono(w.audio->Captured())), 0.05);
    EXPECT_EQ(hit->Source()->GetTransform().Position(), engine::Vec3(1.0f, 0.0f, 0.0f));
}

// Riding again or opening a replay builds a new world whose clock starts at zero: the last world's
// cooldown, minutes into its ride, must not silence the new one's knocks.
TEST(HitSound, AWorldBuiltAfterAnotherKeepsItsOwnCooldown) {
    auto first = std::make_unique<HitWorld>();
    first->Run(150);
    first->hit->OnContactBegin(Hit(5.0f, 3));
    EXPECT_GT(first->Last(), 2.9f);
    first.reset();

    HitWorld second;
    second.Run(40);  // 0.8 s
    second.hit->OnContactBegin(Hit(5.0f, 3));
    EXPECT_GT(second.Last(), 0.7f);
    second.Run(10);
    EXPECT_GT(soundmeasure::Peak(soundmeasure::Mono(second.audio->Captured())), 0.05);
}

TEST(WheelSound, AWheelInTheAirIsSilentAndComesBackOnTouchDown) {
    soundride::SoundRide ride("flat");
    ride.DropFrom(1.5f);
    const auto& bike = *ride.session->Mixers().bike;
    float db = 0.0f;
    ride.Run(0.3f);  // falling
    ASSERT_FALSE(ride.bike->FrontWheel->IsGrounded());
    bike.GetFloat("FrontWheelVolume", db);
    EXPECT_EQ(db, engine::AudioMixer::kMinDecibels);
    ASSERT_TRUE(ride.RunUntil([&] { return ride.bike->FrontWheel->IsGrounded(); }, 2.0f));
    ride.Run(0.2f);  // the 0.15 s fade
    bike.GetFloat("FrontWheelVolume", db);
    EXPECT_EQ(db, 0.0f);
}

TEST(DeviceSound, PullingTheDeviceMidRideKeepsTheRideGoingAndTheSoundComesBack) {
    // SDL's dummy driver stands in for the sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    App::RidingSessionOptions options = bikerig::BikeRig::Options("flat");
    options.audio = engine::AudioOutput::Device;
    bikerig::BikeRig ride(options);
    engine::AudioEngine& audio = ride.session->Audio();
    ASSERT_TRUE(audio.HasDevice());
    ride.Pedal(1.0f);
    ride.Run(1.0f);
    const float speed = ride.Speed();

    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.which = audio.DeviceId();
    audio.HandleEvent(&removed);
    ASSERT_TRUE(audio.HasDevice());
    const uint64_t callbacks = audio.DeviceCallbacks();
    for (int i = 0; i < 100 && audio.DeviceCallbacks() < callbacks + 3; ++i) {
        ride.Step();
        SDL_Delay(5);
    }
    EXPECT_GE(audio.DeviceCallbacks(), callbacks + 3);
    EXPECT_GT(ride.Speed(), speed);  // the ride went on meanwhile
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
