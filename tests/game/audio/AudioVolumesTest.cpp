/*
 * Checks the audio volume code against worked numbers and rendered samples. The ride tests build
 * an offline ride, change volumes or start fades, step the ride, then read mixer parameters, the
 * listener volume or the captured buffer. The ride comes first in them because the audio manager
 * is reached through a global instance. The two law tests at the end need no ride: they feed a
 * table of inputs to one component and compare its outputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Time.h"
#include "game/audio/AudioFader.h"
#include "game/audio/AudioManager.h"
#include "game/audio/PedallingAudio.h"
#include "game/audio/WindAudio.h"
#include "game/utilities/ExtensionMethods.h"
#include "tests/game/audio/SoundRide.h"

namespace {

using Scripts::Audio::AudioFader;
using Scripts::Audio::AudioManager;
using Scripts::Utilities::ExtensionMethods;
using soundride::SoundRide;

float Db(const engine::AudioMixer& mixer, const char* parameter) {
    float v = 0.0f;
    EXPECT_TRUE(mixer.GetFloat(parameter, v)) << parameter;
    return v;
}

TEST(AudioVolumes, UserVolumesAreTheMixersMasterVolumesInDecibels) {
    SoundRide ride;
    AudioManager& manager = *AudioManager::Instance();
    const auto& m = ride.session->Mixers();
    const struct {
        float volume;
        float decibels;
    } cases[] = {{0.5f, -6.0206f}, {1.0f, 0.0f}, {0.0f, -80.0f}, {0.00001f, -80.0f}, {0.1f, -20.0f}};
    // The expected values are 20 * log10(volume): 0.5 gives -6.02 and 0.1 gives -20. 0.00001 would
    // give -100 and zero has no logarithm, so both rows expect the -80 dB floor.
    for (const auto& c : cases) {
        manager.SetBikeVolume(c.volume);
        manager.SetRiderVolume(c.volume);
        manager.SetEnvironmentVolume(c.volume);
        EXPECT_NEAR(Db(*m.bike, "MasterVolume"), c.decibels, 1e-3) << c.volume;
        EXPECT_NEAR(Db(*m.rider, "MasterVolume"), c.decibels, 1e-3) << c.volume;
        EXPECT_NEAR(Db(*m.environment, "MasterVolume"), c.decibels, 1e-3) << c.volume;
    }
    // The way back does not reach zero: -80 dB is 10^(-80/20) = 0.0001. +6 dB would be about 2 and
    // is held at 1, and an unknown parameter reads as full volume.
    m.bike->SetFloat("MasterVolume", -80.0f);
    EXPECT_FLOAT_EQ(ExtensionMethods::GetNormalizedVolume(*m.bike, "MasterVolume"), 0.0001f);
    m.bike->SetFloat("MasterVolume", 6.0f);
    EXPECT_EQ(ExtensionMethods::GetNormalizedVolume(*m.bike, "MasterVolume"), 1.0f);
    EXPECT_EQ(ExtensionMethods::GetNormalizedVolume(*m.bike, "NoSuchParameter"), 1.0f);
}

TEST(AudioVolumes, MasterVolumeZeroIsDigitalSilence) {
    SoundRide ride;
    AudioManager::Instance()->SetMasterVolume(0.0f);
    ride.Run(0.1f);
    // Drops what was rendered up to here, so that only sound made after the volume change is
    // judged.
    ride.audio->ClearCaptured();
    ride.Pedal(1.0f);
    ride.Run(4.0f);
    // Two channels of 48000 samples for 4 s. Without this check an empty buffer would pass the
    // loop below.
    ASSERT_EQ(ride.audio->Captured().size(), static_cast<size_t>(2 * 48000 * 4));
    for (float x : ride.audio->Captured()) ASSERT_EQ(x, 0.0f);
}

TEST(AudioVolumes, FadesRunInRealTimeWhileTheGameStandsStill) {
    SoundRide ride;
    ride.Pedal(1.0f);
    ride.Run(2.0f);
    ride.runtime.GetTime().SetTimeScale(0.0f);
    const int64_t steps = ride.runtime.GetTime().StepCount();
    AudioFader::Instance(ride.runtime).FadeOut(0.5f);
    ride.Run(0.3f);
    // Interrupted half-way: the fade-in starts from the volume the fade-out reached.
    const float reached = AudioManager::ListenerVolume(ride.runtime);
    EXPECT_GT(reached, 0.1f);
    EXPECT_LT(reached, 0.7f);
    // The fade-in must continue from `reached`: a restart from zero would fall below it after one
    // step, and a jump to full volume would exceed `reached + 0.2`, which is under 0.9.
    auto in = AudioFader::Instance(ride.runtime).FadeIn(0.5f);
    ride.Step();
    EXPECT_GT(AudioManager::ListenerVolume(ride.runtime), reached);
    EXPECT_LT(AudioManager::ListenerVolume(ride.runtime), reached + 0.2f);
    ride.Run(0.5f);
    EXPECT_TRUE(in.IsDone());
    EXPECT_EQ(AudioManager::ListenerVolume(ride.runtime), 1.0f);

    AudioFader::Instance(ride.runtime).FadeOut(0.5f);
    ride.Run(0.6f);
    EXPECT_EQ(AudioManager::ListenerVolume(ride.runtime), 0.0f);
    ride.audio->ClearCaptured();
    ride.Run(0.2f);
    for (float x : ride.audio->Captured()) ASSERT_EQ(x, 0.0f);
    EXPECT_EQ(ride.runtime.GetTime().StepCount(), steps);  // the game stood still throughout
}

TEST(AudioVolumes, TheSameRideRendersTheSameSamples) {
    auto render = [] {
        SoundRide ride("Park");
        ride.Pedal(1.0f);
        ride.Run(3.0f);
        ride.Pedal(0.0f);
        ride.Run(1.0f);
        return ride.audio->Captured();
    };
    const auto first = render();
    // Two silent renders would also be equal, so the ride must first be heard.
    EXPECT_GT(soundmeasure::Peak(first), 0.01);
    EXPECT_TRUE(first == render());
}

TEST(AudioLaws, PedallingVolumeAndPitchByCadence) {
    Scripts::Vehicle::Audio::PedallingAudio p;
    p.PitchLimit = {0.6f, 1.4f};
    const struct {
        float rpm, volume, pitch;
    } cases[] = {{0.0f, 0.0f, 0.6f}, {1.0f, 0.5f, 0.6f}, {100.0f, 0.5f, 0.6f}, {107.5f, 0.75f, 0.8f},
                 {115.0f, 1.0f, 1.0f}, {132.5f, 1.0f, 1.2f}, {150.0f, 1.0f, 1.4f}, {200.0f, 1.0f, 1.4f}};
    // 107.5 lies halfway between 100 and 115, so volume is halfway from 0.5 to 1 and pitch halfway
    // from 0.6 to 1. From 115 to 150 only the pitch still rises.
    for (const auto& c : cases) {
        float volume = -1.0f, pitch = -1.0f;
        p.Evaluate(c.rpm, volume, pitch);
        EXPECT_NEAR(volume, c.volume, 1e-5f) << c.rpm;
        EXPECT_NEAR(pitch, c.pitch, 1e-5f) << c.rpm;
    }
}

TEST(AudioLaws, WindByCameraSpeedAndHeading) {
    // The default speeds: the low wind peaks at 30 km/h, the high wind at 60 km/h.
    engine::Runtime runtime;
    engine::Scene& scene = runtime.Scenes().CreateScene("Wind");
    auto& w = scene.CreateObject("Camera").AddComponent<Scripts::Camera::WindAudio>();
    const engine::Vec3 ahead(0.0f, 0.0f, 1.0f);
    const struct {
        float kmh;
        engine::Vec3 facing;
        float low, high;
    } cases[] = {{0.0f, ahead, 0.0f, 0.0f},          {0.5f, ahead, 0.0f, 0.0f},  {30.0f, ahead, 1.0f, 0.0f},
                 {60.0f, ahead, 0.0f, 1.0f},         {90.0f, ahead, 0.0f, 1.0f}, {30.0f, -ahead, 0.0f, 0.0f},
                 {45.0f, ahead, 0.5625f, 0.25f}};
    // At 45 km/h, halfway between the peaks, the high wind is 0.5 squared and the low wind 0.75
    // squared. Facing backwards gives neither.
    for (const auto& c : cases) {
        float low = -1.0f, high = -1.0f;
        w.Targets(ahead * (c.kmh / 3.6f), c.facing, low, high);
        EXPECT_NEAR(low, c.low, 1e-4f) << c.kmh;
        EXPECT_NEAR(high, c.high, 1e-4f) << c.kmh;
    }
}

}  // namespace
