/*
 * Plays generated sine clips through an audio engine installed in a small runtime and checks what
 * comes out. Most checks go through one rig: a test adds sources, steps the runtime in fixed
 * frames, then measures the captured samples, which are interleaved left and right. Tests that
 * change a setting midway clear the capture first, so the old sound does not enter the next
 * measurement. The mixer document tests need no engine, and the device tests run on SDL's dummy
 * driver, where callbacks arrive in real time and have to be waited for.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioRenderer.h"
#include "engine/audio/PitchShifter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace {

using engine::AudioEngine;
using engine::AudioOutput;
using engine::AudioSource;

// One frame is 960 sample frames at 48000 Hz, so the 4800-frame windows below span five frames.
constexpr double kFrame = 0.02;
constexpr int kRate = 48000;

engine::AudioClipPtr Sine(float hz, float seconds, float amplitude = 0.5f) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "sine";
    clip->sampleRate = kRate;
    // A whole number of cycles, so the clip also loops without a seam.
    const int n = static_cast<int>(seconds * kRate);
    // Rounding changes the pitch slightly when hz times seconds is not whole: the tone follows the
    // rounded cycle count, not hz. 440 Hz over 0.2 s gives exactly 88 cycles.
    const double cycles = std::round(hz * seconds);
    for (int i = 0; i < n; ++i) clip->samples.push_back(amplitude * static_cast<float>(std::sin(6.283185307179586 * cycles * i / n)));
    return clip;
}

// Positive-going zero crossings per second of one channel.
double Frequency(const std::vector<float>& stereo, size_t fromFrame, size_t frames, int channel = 0) {
    // The scan starts one frame late because each step compares with the frame before. Testing <=
    // 0 and then > 0 counts a crossing once even when a sample is exactly zero. One crossing more
    // or less over 19200 frames moves the result by 2.5 Hz, which is why callers allow a
    // tolerance.
    int crossings = 0;
    for (size_t i = fromFrame + 1; i < fromFrame + frames; ++i)
        if (stereo[2 * (i - 1) + channel] <= 0.0f && stereo[2 * i + channel] > 0.0f) ++crossings;
    return crossings * static_cast<double>(kRate) / static_cast<double>(frames);
}

// The capture must already hold fromFrame + frames stereo frames, as nothing here checks the
// range. Channel 0 is left and 1 is right.
double Rms(const std::vector<float>& stereo, size_t fromFrame, size_t frames, int channel) {
    double s = 0.0;
    for (size_t i = fromFrame; i < fromFrame + frames; ++i) s += stereo[2 * i + channel] * stereo[2 * i + channel];
    return std::sqrt(s / static_cast<double>(frames));
}

// MasterVolume names no "value" and is read as the group's volume in decibels, while ShiftedPitch
// asks for the pitch, which works only because its group declares a pitchShift.
const char* kMixer = R"({
  "name": "Test",
  "root": { "name": "Master", "volume": 0, "children": [
      { "name": "Shifted", "volume": 0, "pitchShift": 1 },
      { "name": "Quiet", "volume": -6 } ] },
  "exposed": { "MasterVolume": { "group": "Master" },
               "ShiftedPitch": { "group": "Shifted", "value": "pitch" } } })";

// Builds a runtime with the engine installed, one active scene and the test mixer. The audio and
// scene pointers refer to things reached through the runtime, so they are good only as long as the
// rig lives.
struct Rig {
    explicit Rig(AudioOutput output = AudioOutput::Offline, bool suspended = false) {
        engine::AudioSettings settings;
        settings.output = output;
        settings.deviceSuspended = suspended;
        audio = &AudioEngine::Install(runtime, settings);
        scene = &runtime.Scenes().CreateScene("Audio");
        runtime.Scenes().SetActiveScene(*scene);
        mixer = engine::AudioMixer::FromJson(nlohmann::json::parse(kMixer), "test");
    }
    AudioSource& Source(const engine::AudioClipPtr& clip, bool loop = true, const engine::Vec3& at = engine::Vec3(0.0f)) {
        engine::SceneObject& o = scene->CreateObject("Source");
        o.transform.SetPosition(at);
        // The batch stays open until the return, so the clip and loop flag are in place by the
        // time it closes. Tests count on the source then sounding without a call to Play.
        engine::ActivationBatch batch(runtime);
        auto& s = o.AddComponent<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }
    void Run(double seconds) {
        // Rounded rather than truncated, so a quotient a hair under a whole number does not lose a
        // frame: 0.5 s is 25 frames.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) runtime.Frame(kFrame);
    }
    size_t Frames() const { return audio->Captured().size() / 2; }

    engine::Runtime runtime{0.02};
    AudioEngine* audio = nullptr;
    engine::Scene* scene = nullptr;
    engine::AudioMixerPtr mixer;
};

// The effect library of the distribution switches the process to flush-to-zero when it loads;
// the simulation's vector rules need denormals, and start-up puts them back.
TEST(AudioEngineProcess, TheEffectLibraryLeavesDenormalsAsTheSimulationNeedsThem) {
    ASSERT_TRUE(engine::IeeeDenormals());
    engine::PitchShifter shifter(kRate);  // the library is in use, not only loaded
    EXPECT_TRUE(engine::IeeeDenormals());
    // A zero normal defines no plane, so the vector has to come back unchanged. This is one of the
    // vector rules that must hold while the effect is in use.
    EXPECT_EQ(engine::ProjectOnPlane(engine::Vec3(1.0f, 2.0f, 3.0f), engine::Vec3(0.0f)), engine::Vec3(1.0f, 2.0f, 3.0f));
}

TEST(AudioMixerData, TheGamesMixersLoadWithTheirExposedParameters) {
    const std::string folder = std::string(LOAMLINE_SOURCE_DIR) + "/assets/audio/";
    for (const char* name : {"Bike", "Rider", "Environment"}) {
        auto mixer = engine::AudioMixer::Load(folder + name + ".json");
        // Starts at a value other than the expected 0, so the check below also proves that
        // GetFloat wrote its result.
        float db = 1.0f;
        EXPECT_TRUE(mixer->GetFloat("MasterVolume", db)) << name;
        EXPECT_EQ(db, 0.0f) << name;
    }
    auto bike = engine::AudioMixer::Load(folder + "Bike.json");
    EXPECT_EQ(bike->PitchShiftGroupCount(), 4);
    float pitch = 0.0f;
    EXPECT_TRUE(bike->GetFloat("ChainPitchShift", pitch));
    EXPECT_EQ(pitch, 1.0f);
}

TEST(AudioMixerData, BadDocumentsNameWhatIsWrong) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"root": {"name": "Master"}})", "\"name\" must be a string"},
        {R"({"name": "M"})", "\"root\" must be a group object"},
        {R"({"name": "M", "root": {"name": "A", "children": [{"name": "A"}]}})", "two groups are named \"A\""},
        {R"({"name": "M", "root": {"name": "A", "volume": "loud"}})", "\"volume\" must be a number"},
        {R"({"name": "M", "root": {"name": "A"}, "exposed": {"P": {"group": "B"}}})", "no group named \"B\""},
        {R"({"name": "M", "root": {"name": "A"}, "exposed": {"P": {"group": "A", "value": "pitch"}}})", "has no pitch shift"},
    };
    for (const auto& c : cases) {
        try {
            engine::AudioMixer::FromJson(nlohmann::json::parse(c.json), "case.json");
            // Reached only if the bad document was accepted. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << c.json;
        } catch (const engine::DataError& e) {
            // The message has to name both the fault and the source passed to FromJson, so that
            // someone editing a mixer can find the file.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("case.json"), std::string::npos) << e.what();
        }
    }
}

TEST(AudioMixerData, ParametersClampAndRejectWhatIsNotANumber) {
    auto mixer = engine::AudioMixer::FromJson(nlohmann::json::parse(kMixer), "test");
    float v = 0.0f;
    EXPECT_FALSE(mixer->SetFloat("Unknown", 1.0f));
    EXPECT_FALSE(mixer->GetFloat("Unknown", v));
    // NaN is refused outright, whereas a number out of range is accepted and clamped: -200 returns
    // true and reads back as the lowest level allowed.
    EXPECT_FALSE(mixer->SetFloat("MasterVolume", std::nanf("")));
    EXPECT_TRUE(mixer->SetFloat("MasterVolume", -200.0f));
    mixer->GetFloat("MasterVolume", v);
    EXPECT_EQ(v, engine::AudioMixer::kMinDecibels);
    // Clearing drops the override, and the parameter reads as the document's own volume again, 0
    // dB.
    EXPECT_TRUE(mixer->ClearFloat("MasterVolume"));
    mixer->GetFloat("MasterVolume", v);
    EXPECT_EQ(v, 0.0f);
}

TEST(AudioEngineOffline, PitchResamplesAndThePitchShiftTakesTheToneBack) {
    Rig rig;
    AudioSource& plain = rig.Source(Sine(500.0f, 1.0f));
    plain.pitch = 2.0f;
    rig.Run(0.5);
    // Leaves out the first 0.05 s, then measures 0.4 s, ending at frame 21600 of the 24000
    // captured.
    EXPECT_NEAR(Frequency(rig.audio->Captured(), 2400, 19200), 1000.0, 10.0);

    // Sped up twice by resampling, shifted down an octave: the tone is the clip's own again.
    plain.outputAudioMixerGroup = rig.mixer->FindGroup("Shifted");
    rig.mixer->SetFloat("ShiftedPitch", 0.5f);
    rig.audio->ClearCaptured();
    rig.Run(1.0);
    // The first half second is skipped here, which gives the effect time to settle after the
    // switch of group. Playing at 2.0 and shifting by 0.5 multiply to 1, hence 500 Hz.
    EXPECT_NEAR(Frequency(rig.audio->Captured(), 24000, 19200), 500.0, 15.0);

    // Sweeping the pitch every frame over the freewheel's whole range never leaves the effect
    // short of sound.
    for (int i = 0; i < 300; ++i) {
        // Climbs from 0.3 to 2.955 over 60 frames and then drops straight back, so the effect
        // meets sudden jumps as well as slow change. The shift is kept at the inverse, from about
        // 3.33 down to 0.34.
        plain.pitch = 0.3f + 2.7f * static_cast<float>(i % 60) / 60.0f;
        rig.mixer->SetFloat("ShiftedPitch", 1.0f / plain.pitch);
        rig.runtime.Frame(kFrame);
    }
    EXPECT_EQ(rig.audio->PitchShiftUnderruns(), 0);
}

TEST(AudioEngineOffline, GroupVolumesListenerVolumeAndPause) {
    Rig rig;
    AudioSource& s = rig.Source(Sine(440.0f, 1.0f, 0.5f));
    s.outputAudioMixerGroup = rig.mixer->FindGroup("Quiet");
    rig.Run(0.2);
    // -6 dB is half the amplitude: an RMS of 0.5 / sqrt(2) / 2.
    EXPECT_NEAR(Rms(rig.audio->Captured(), 4800, 4800, 0), 0.5 / std::sqrt(2.0) * std::pow(10.0, -6.0 / 20.0), 0.003);

    rig.audio->SetListenerVolume(0.0f);
    // This 0.1 s is played and then thrown away, so the change of volume itself is not judged.
    // What follows must be exactly zero, not merely quiet.
    rig.Run(0.1);
    rig.audio->ClearCaptured();
    rig.Run(0.5);
    for (float x : rig.audio->Captured()) ASSERT_EQ(x, 0.0f);

    rig.audio->SetListenerVolume(1.0f);
    rig.audio->SetPaused(true);
    rig.Run(0.1);
    rig.audio->ClearCaptured();
    rig.Run(0.2);
    for (float x : rig.audio->Captured()) ASSERT_EQ(x, 0.0f);
    // Pausing silences the output but does not end the source.
    EXPECT_TRUE(s.IsPlaying());
}

TEST(AudioEngineOffline, DistanceRollOffAndPanFollowTheListener) {
    Rig rig;
    engine::SceneObject& ear = rig.scene->CreateObject("Listener");
    ear.AddComponent<engine::AudioListener>();
    AudioSource& near = rig.Source(Sine(440.0f, 1.0f), true, engine::Vec3(0.0f, 0.0f, 2.0f));
    near.spatialBlend = 1.0f;
    near.minDistance = 2.0f;
    rig.Run(0.2);
    // Later levels are compared with this one, so clip amplitude and any fixed gain cancel out. At
    // 2 units the source is just at its minimum distance; at 8 the expected ratio is 2 / 8.
    const double atMin = Rms(rig.audio->Captured(), 4800, 4800, 0);
    near.GetTransform().SetPosition(engine::Vec3(0.0f, 0.0f, 8.0f));
    rig.audio->ClearCaptured();
    rig.Run(0.2);
    // Four times the minimum distance: a quarter of the amplitude (-12 dB).
    EXPECT_NEAR(Rms(rig.audio->Captured(), 4800, 4800, 0) / atMin, 0.25, 0.01);

    // The distance is 2 again, as at the start, so only the direction differs from the first
    // measurement.
    near.GetTransform().SetPosition(engine::Vec3(2.0f, 0.0f, 0.0f));  // on the listener's right
    rig.audio->ClearCaptured();
    rig.Run(0.2);
    EXPECT_GT(Rms(rig.audio->Captured(), 4800, 4800, 1), 3.0 * Rms(rig.audio->Captured(), 4800, 4800, 0));
}

TEST(AudioEngineOffline, OneShotsEndAndFreeTheirVoicesAndPlaybackIsDeterministic) {
    // Each call builds its own rig, so state carried over from one engine to the next would show
    // as a difference between the two results, which are compared sample for sample.
    auto render = [] {
        Rig rig;
        AudioSource& s = rig.Source(Sine(300.0f, 0.25f), false);
        s.playOnAwake = false;
        for (int i = 0; i < 200; ++i) s.PlayOneShot(Sine(700.0f, 0.1f), 0.2f);  // more than there are voices
        s.Play();
        EXPECT_TRUE(s.IsPlaying());
        // Outlasts both the 0.25 s clip and the 0.1 s one-shots, so the source must have stopped
        // by itself.
        rig.Run(0.4);
        EXPECT_FALSE(s.IsPlaying());
        return rig.audio->Captured();
    };
    const std::vector<float> a = render();
    EXPECT_EQ(a, render());
    // 20 frames of 960 stereo pairs make 38400 floats. The capture goes on at full length after
    // the sounds have ended.
    EXPECT_EQ(a.size(), static_cast<size_t>(2 * 0.4 * kRate));
}

// A clip that carries only its length (what a silent ride plays) keeps the time of the sound it
// stands for on either output, and mixed it is silence.
TEST(AudioEngineOffline, AClipOfOnlyItsLengthPlaysOnTimeAndIsSilence) {
    for (AudioOutput output : {AudioOutput::Offline, AudioOutput::Silent}) {
        Rig rig(output);
        auto timing = std::make_shared<engine::AudioClip>();
        timing->sampleRate = kRate;
        // 12000 frames at 48000 Hz are 0.25 s, so the checks at 0.2 s and 0.3 s fall on either
        // side of the end.
        timing->timingFrames = kRate / 4;
        ASSERT_FALSE(timing->HasSamples());
        EXPECT_FLOAT_EQ(timing->Length(), 0.25f);
        AudioSource& s = rig.Source(timing, false);
        rig.Run(0.2);
        EXPECT_TRUE(s.IsPlaying()) << static_cast<int>(output);
        rig.Run(0.1);
        EXPECT_FALSE(s.IsPlaying()) << static_cast<int>(output);
        for (float x : rig.audio->Captured()) ASSERT_EQ(x, 0.0f);
    }
}

TEST(AudioEngineOffline, TheOutputNeverClipsAndLeavesAQuietMixAlone) {
    Rig rig;
    AudioSource& quiet = rig.Source(Sine(200.0f, 1.0f, 0.5f));
    rig.Run(0.2);
    EXPECT_EQ(rig.audio->LimitedFrames(), 0u);
    EXPECT_NEAR(Rms(rig.audio->Captured(), 4800, 4800, 0), 0.5 / std::sqrt(2.0), 0.003);
    // Four loud sources together would reach 2.8 times full scale.
    for (int i = 0; i < 3; ++i) rig.Source(Sine(200.0f, 1.0f, 0.7f));
    quiet.volume = 1.0f;
    rig.audio->ClearCaptured();
    rig.Run(0.5);
    float peak = 0.0f;
    for (float x : rig.audio->Captured()) peak = std::max(peak, std::fabs(x));
    // The small margin allows for float rounding. The lower bound after it shows that the loud mix
    // is held close to the ceiling and not simply turned far down.
    EXPECT_LE(peak, engine::AudioRenderer::kCeiling + 1e-6f);
    EXPECT_GT(peak, 0.9f);
    EXPECT_GT(rig.audio->LimitedFrames(), 0u);
}

TEST(AudioEngineOffline, FramesOfAnyLengthAddUpToTheRealTime) {
    Rig rig;
    rig.Source(Sine(440.0f, 1.0f));
    // A frame of 1/60 s is 800 sample frames, so 60 of them make 48000. Fractions lost or gained
    // per frame would add up and break the tolerance of one.
    for (int i = 0; i < 60; ++i) rig.runtime.Frame(1.0 / 60.0);
    EXPECT_NEAR(static_cast<double>(rig.Frames()), kRate, 1.0);
}

// SDL's dummy driver stands in for a sound card: it takes the mix at the pace of real time.
class AudioDeviceTest : public ::testing::Test {
protected:
    // The variable has to be set before a rig opens its device, and SetUp runs ahead of the test
    // body. The last argument replaces a value already in the environment.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(AudioDeviceTest, ARemovedDeviceIsReopenedAndTheRideGoesOn) {
    Rig rig(AudioOutput::Device);
    ASSERT_TRUE(rig.audio->HasDevice());
    EXPECT_GT(rig.audio->DeviceBufferFrames(), 0);
    RecordProperty("device_buffer_ms", std::to_string(1000.0 * rig.audio->DeviceBufferFrames() / rig.audio->SampleRate()));
    AudioSource& s = rig.Source(Sine(440.0f, 1.0f));
    // Steps the game until the device has asked for more sound the given number of times. It gives
    // up after 200 rounds, about two seconds of delay, and returns false, so a dead device fails
    // the test instead of hanging it.
    auto waitForCallbacks = [&](uint64_t more) {
        const uint64_t start = rig.audio->DeviceCallbacks();
        for (int i = 0; i < 200 && rig.audio->DeviceCallbacks() < start + more; ++i) {
            rig.runtime.Frame(kFrame);
            SDL_Delay(10);
        }
        return rig.audio->DeviceCallbacks() >= start + more;
    };
    EXPECT_TRUE(waitForCallbacks(3));

    // The event is built by hand and passed straight to the engine, carrying the id of the device
    // in use and marked as output. The replacement must be open by the time HandleEvent returns.
    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.which = rig.audio->DeviceId();
    removed.adevice.iscapture = 0;
    rig.audio->HandleEvent(&removed);
    ASSERT_TRUE(rig.audio->HasDevice());
    EXPECT_EQ(rig.audio->Output(), AudioOutput::Device);
    EXPECT_TRUE(waitForCallbacks(3));
    EXPECT_TRUE(s.IsPlaying());
    const int64_t frames = rig.runtime.GetTime().FrameCount();
    rig.Run(0.1);
    // 0.1 s is five frames of 0.02 s: losing the device must not cost the game a frame.
    EXPECT_EQ(rig.runtime.GetTime().FrameCount(), frames + 5);
}

// A replay's spare worlds wait unheard: each gives its device back, and its sound goes on in
// step, so a one-shot started before ends on time; shown again, the world has its device back.
TEST_F(AudioDeviceTest, ASuspendedEngineGivesItsDeviceBackAndKeepsTime) {
    Rig rig(AudioOutput::Device);
    ASSERT_TRUE(rig.audio->HasDevice());
    AudioSource& s = rig.Source(Sine(440.0f, 0.2f), false);
    rig.Run(0.04);
    ASSERT_TRUE(s.IsPlaying());

    rig.audio->SuspendDevice();
    EXPECT_FALSE(rig.audio->HasDevice());
    EXPECT_TRUE(rig.audio->DeviceSuspended());
    EXPECT_EQ(rig.audio->Output(), AudioOutput::Silent);
    // With the 0.04 s before it this makes 0.34 s, past the end of the 0.2 s clip.
    rig.Run(0.3);
    EXPECT_FALSE(s.IsPlaying()) << "the sound ended while nobody heard it";

    rig.audio->ResumeDevice();
    ASSERT_TRUE(rig.audio->HasDevice());
    EXPECT_FALSE(rig.audio->DeviceSuspended());
    EXPECT_EQ(rig.audio->Output(), AudioOutput::Device);
    s.Play();
    const uint64_t start = rig.audio->DeviceCallbacks();
    for (int i = 0; i < 200 && rig.audio->DeviceCallbacks() < start + 3; ++i) {
        rig.runtime.Frame(kFrame);
        SDL_Delay(10);
    }
    EXPECT_GE(rig.audio->DeviceCallbacks(), start + 3);

    // The stand-in driver, like many systems, gives a program one output device: a world built to
    // be kept aside starts without one, and takes it over when the one shown gives it back.
    engine::Log::Instance().SetEcho(false);
    // Emptied first, so the check for warnings below sees only what the hand-over of the device
    // logs.
    engine::Log::Instance().Clear();
    Rig aside(AudioOutput::Device, true);
    EXPECT_FALSE(aside.audio->HasDevice());
    EXPECT_TRUE(aside.audio->DeviceSuspended());
    // The order matters: the device must be given back here before the other world can take it.
    rig.audio->SuspendDevice();
    aside.audio->ResumeDevice();
    EXPECT_TRUE(aside.audio->HasDevice());
    for (const auto& r : engine::Log::Instance().Records()) EXPECT_NE(r.level, engine::LogLevel::Warning) << r.message;

    // An engine without a device has nothing to give back.
    Rig offline;
    offline.audio->SuspendDevice();
    EXPECT_FALSE(offline.audio->DeviceSuspended());
    EXPECT_EQ(offline.audio->Output(), AudioOutput::Offline);
}

TEST_F(AudioDeviceTest, WithoutADeviceTheGameRunsSilentWithOneWarning) {
    // Overrides the driver chosen in SetUp, and must come before the rig, which tries to open the
    // device as it is built.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::Log::Instance().SetEcho(false);
    engine::Log::Instance().Clear();
    Rig rig(AudioOutput::Device);
    EXPECT_FALSE(rig.audio->HasDevice());
    EXPECT_EQ(rig.audio->Output(), AudioOutput::Silent);
    AudioSource& s = rig.Source(Sine(440.0f, 0.1f), false);
    rig.Run(0.3);
    EXPECT_FALSE(s.IsPlaying());  // playback still ends on time
    int warnings = 0;
    // The comparison adds 1 for a warning and 0 otherwise, so repeated attempts that each logged
    // one would push the count past 1.
    for (const auto& r : engine::Log::Instance().Records()) warnings += r.level == engine::LogLevel::Warning;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
