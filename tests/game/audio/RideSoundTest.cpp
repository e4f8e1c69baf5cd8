/*
 * Judges the sound of scripted rides by measuring their offline renders. A test mutes the mixer
 * groups it does not want with Solo, drives the ride through timed runs, then measures the mono
 * recording, mostly by cutting it into time windows and comparing levels or click rates. Window
 * times count from the start of the recording, so they must be kept in step with the Run calls.
 * Solo has to come before the run that is judged, since it changes the mixers and not samples
 * already captured.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/vehicle/SimWheel.h"
#include "game/audio/BreathAudio.h"
#include "game/audio/FreewheelAudio.h"
#include "game/audio/RollingWheelAudio.h"
#include "tests/game/audio/SoundRide.h"

// Offline renders of scripted rides, measured in code: band levels over stretches of the ride,
// tick rates and onsets from envelopes.

namespace {

using soundmeasure::BandRms;
using soundmeasure::Decibels;
using soundmeasure::Peak;
using soundmeasure::Rms;
using soundmeasure::Slice;
using soundride::SoundRide;

TEST(RideSound, RollingRisesWithSpeedAndChangesWithTheSurface) {
    App::RidingSessionOptions options = SoundRide::Options("flat");
    options.sceneBuilder = [](engine::Scene& s) { soundride::BuildDirtThenWood(s, 30.0f); };
    SoundRide ride(options);
    ride.Solo({"Wheels"});
    ride.Pedal(1.0f);
    ride.Run(7.0f);
    const auto mono = ride.Mono();
    const double onWood = ride.When([](const auto& m) { return m.position.z > 31.5f; });
    // When returns -1 if the deck was never reached; stopping here keeps that from becoming the
    // start of a window.
    ASSERT_GT(onWood, 3.0);

    const auto slow = Slice(mono, 0.5f, 1.0f), fast = Slice(mono, 3.5f, 4.0f);
    const auto wood = Slice(mono, static_cast<float>(onWood) + 0.5f, static_cast<float>(onWood) + 1.0f);
    EXPECT_GT(Decibels(Rms(fast)), Decibels(Rms(slow)) + 6.0);
    // Dirt crunches in the upper mids; the deck rumbles low.
    const double dirtTilt = Decibels(BandRms(fast, 60, 250)) - Decibels(BandRms(fast, 1500, 4000));
    // A tilt is the low band's level minus the mid band's, so a change in overall loudness cancels
    // out and only the colour of the sound counts.
    const double woodTilt = Decibels(BandRms(wood, 60, 250)) - Decibels(BandRms(wood, 1500, 4000));
    EXPECT_GT(woodTilt, dirtTilt + 12.0) << "dirt " << dirtTilt << " dB, wood " << woodTilt << " dB";
}

TEST(RideSound, ALockedWheelFadesTheRollingOutAndTheSkidIn) {
    SoundRide ride;
    ride.Solo({"Wheels"});
    ride.Pedal(1.0f);
    ride.Run(4.0f);
    ride.Pedal(-1.0f);
    ride.input->QueueValue("<Gamepad>/buttonEast", engine::InputValue::Float(1.0f), ride.input->ClockTime());
    auto* rear = ride.bike->RearWheel->Object().GetComponent<Scripts::Vehicle::Audio::RollingWheelAudio>();
    double from = -1.0, to = -1.0;
    for (int i = 0; i < 60; ++i) {
        ride.Step();
        // `from` keeps the first step with a full skid and `to` moves on to the latest one. If
        // there is none, both stay at -1 and the length check below fails on a difference of zero.
        if (rear->SkidWeight() < 0.99f) continue;
        if (from < 0.0) from = ride.runtime.GetTime().RealTime();
        to = ride.runtime.GetTime().RealTime();
    }
    ASSERT_GT(to - from, 0.05) << "the rear wheel never skidded fully";
    const auto mono = ride.Mono();
    const auto rolling = Slice(mono, 3.5f, 4.0f), skid = Slice(mono, static_cast<float>(from), static_cast<float>(to));
    // The rolling sound's low rumble gives way to the skid's scraping mids.
    const double rollingTilt = Decibels(BandRms(rolling, 60, 250)) - Decibels(BandRms(rolling, 800, 1400));
    const double skidTilt = Decibels(BandRms(skid, 60, 250)) - Decibels(BandRms(skid, 800, 1400));
    EXPECT_LT(skidTilt, rollingTilt - 6.0) << "rolling " << rollingTilt << " dB, skid " << skidTilt << " dB";
}

TEST(RideSound, TheFreewheelTicksWithTheOverrunAndIsSilentWhilePedalling) {
    double previousRate = 0.0, previousOverrun = 0.0;
    // Two lengths of pedalling give two coasting speeds, so the click rate can be checked against
    // the overrun and also against the other pass.
    for (float pedal : {3.0f, 6.0f}) {
        SoundRide ride;
        ride.Solo({"Drivetrain"});
        // Solo keeps the whole drivetrain, so the chain is muted separately to leave the
        // freewheel's clicks to measure.
        ride.session->Mixers().bike->SetFloat("ChainVolume", -80.0f);
        auto* freewheel = ride.root->GetComponentInChildren<Scripts::Vehicle::Audio::FreewheelAudio>();
        ride.Pedal(1.0f);
        ride.Run(pedal);
        ride.Pedal(0.0f);
        ride.Run(1.0f);
        double overrun = 0.0;
        for (int i = 0; i < 50; ++i) {
            ride.Step();
            overrun += freewheel->Overrun() / 50.0;
        }
        const auto mono = ride.Mono();
        // Pedalling drives the wheel: the ratchet is silent (a gear change may leave a tail far
        // below hearing in the shifter's overlap).
        EXPECT_LT(Decibels(Peak(Slice(mono, pedal - 1.0f, pedal))), -100.0) << "pedalling for " << pedal << " s";
        // 27 clicks per turn of overrun.
        const double rate = soundmeasure::TickRate(Slice(mono, pedal + 1.0f, pedal + 2.0f), 2500.0f, 20.0f, 400.0f);
        // At 120 rev/min, 27 clicks a turn make 54 per second, and 5 % either way is accepted. The
        // search from 20 to 400 Hz covers overruns of about 44 to 889 rev/min.
        EXPECT_NEAR(rate, overrun * 27.0 / 60.0, 0.05 * overrun * 27.0 / 60.0) << "coasting at " << overrun << " rev/min";
        if (previousRate > 0.0) {
            EXPECT_NEAR(rate / previousRate, overrun / previousOverrun, 0.08);
        }
        previousRate = rate;
        previousOverrun = overrun;
    }
}

// Drops onto the flat from `height`; returns the peak of the render.
double Drop(float height, bool solo, uint64_t* limited = nullptr) {
    SoundRide ride("flat");
    ride.DropFrom(height);
    if (solo) ride.Solo({"Impacts"});
    ride.Run(2.0f);
    // Read while the ride still exists; a caller that does not care about the limiter passes
    // nothing.
    if (limited) *limited = ride.audio->LimitedFrames();
    return Peak(ride.Mono());
}

TEST(RideSound, AHarderLandingThumpsLouderAndTheLoudestDoesNotClip) {
    const double low = Drop(0.3f, true), high = Drop(1.0f, true);
    EXPECT_GT(Decibels(high), Decibels(low) + 6.0) << low << " against " << high;
    // The mix has the headroom for it: the output limiter never had to step in.
    uint64_t limited = 1;
    // `limited` starts at 1, so the zero expected below must really have been written by Drop.
    // This drop is not soloed, because the headroom of the full mix is in question.
    const double loudest = Drop(5.0f, false, &limited);
    EXPECT_EQ(limited, 0u);
    EXPECT_LT(loudest, 1.0);
    EXPECT_GT(loudest, high);
}

TEST(RideSound, TheWindRisesWithSpeed) {
    SoundRide ride;
    ride.Solo({"Wind"});
    ride.Pedal(1.0f);
    ride.Run(4.0f);
    const auto mono = ride.Mono();
    double previous = -300.0;
    // -300 lies below the -240 dB at which Decibels bottoms out, so the first window only sets the
    // base. The next two must each gain more than 3 dB on the one before.
    for (float t : {0.4f, 1.0f, 3.0f}) {
        const double level = Decibels(Rms(Slice(mono, t, t + 0.4f)));
        EXPECT_GT(level, previous + 3.0) << "at " << t << " s";
        previous = level;
    }
}

TEST(RideSound, BreathingComesWithContinuousEffort) {
    int breaths[2] = {};
    double level[2] = {};
    for (int continuous = 0; continuous < 2; ++continuous) {
        SoundRide ride;
        ride.Solo({"Rider"});
        for (int k = 0; k < 8; ++k) {  // 1.5 s bursts, each shorter than the least effort between breaths
            ride.Pedal(1.0f);
            ride.Run(1.5f);
            ride.Pedal(continuous ? 1.0f : 0.0f);
            ride.Run(1.5f);
        }
        const auto mono = ride.Mono();
        // Eight rounds of 3 s make 24 s, which turns onsets per second back into a count. That
        // count, taken from the sound alone, must match the component's own.
        breaths[continuous] = static_cast<int>(std::lround(soundmeasure::OnsetRate(mono, 300.0f, 20.0f, 0.5f) * 24.0));
        level[continuous] = Peak(mono);
        EXPECT_EQ(breaths[continuous], ride.root->GetComponentInChildren<Scripts::Rider::Audio::BreathAudio>()->BreathsTaken());
    }
    // The bursts add up to 12 s of pedalling yet must leave pure silence: effort may not
    // accumulate across the pauses.
    EXPECT_EQ(level[0], 0.0);
    EXPECT_GE(breaths[1], 4);
}

}  // namespace
