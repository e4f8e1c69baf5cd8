// The cost of mixing: 32 playing sources, 16 of them through the bike mixer's four pitch-shifted
// groups (the three freewheel clips and the chain), at 48 kHz, one 10 ms block per iteration.
// The budget is 5 % of one core: 0.5 ms per block.

#include <benchmark/benchmark.h>

#include "content/audio/GameClips.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PitchShifter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace {

void BM_Mix32SourcesFourShiftedGroups(benchmark::State& state) {
    engine::Runtime runtime(0.01);
    engine::AudioSettings settings;
    settings.output = engine::AudioOutput::Offline;
    engine::AudioEngine& audio = engine::AudioEngine::Install(runtime, settings);
    engine::Scene& scene = runtime.Scenes().CreateScene("Bench");
    auto mixer = engine::AudioMixer::Load(std::string(LOAMLINE_SOURCE_DIR) + "/assets/audio/Bike.json");
    const auto& clips = *Content::Audio::GameClips::Shared();
    const char* shifted[] = {"FreewheelSlow", "FreewheelMedium", "FreewheelFast", "Chain"};
    const char* plain[] = {"FrontWheel", "RearWheel", "Landing", "Master"};
    const auto loops = clips.Loops();
    scene.CreateObject("Listener").AddComponent<engine::AudioListener>();
    for (int i = 0; i < 32; ++i) {
        engine::SceneObject& o = scene.CreateObject("Source");
        o.transform.SetPosition(engine::Vec3(static_cast<float>(i % 5) - 2.0f, 0.0f, 1.0f + static_cast<float>(i % 7)));
        auto& s = o.AddComponent<engine::AudioSource>();
        s.clip = loops[static_cast<size_t>(i) % loops.size()];
        s.loop = true;
        s.volume = 0.5f;
        s.pitch = 0.7f + 0.03f * static_cast<float>(i);
        s.spatialBlend = (i % 2) ? 1.0f : 0.0f;
        s.outputAudioMixerGroup = mixer->FindGroup(i < 16 ? shifted[i % 4] : plain[i % 4]);
        s.Play();
    }
    for (int i = 0; i < 4; ++i) mixer->SetFloat(std::string(shifted[i]) + (i < 3 ? "PitchShift" : ""), 0.8f);
    mixer->SetFloat("ChainPitchShift", 1.25f);
    for (int i = 0; i < 20; ++i) runtime.Frame(0.01);  // warm up
    for (auto _ : state) {
        runtime.Frame(0.01);
        if (audio.Captured().size() > 48000 * 2 * 10) audio.ClearCaptured();
    }
}
// The delay the pitch-shift effect adds to the groups that have one, on top of the device buffer.
void BM_PitchShiftLatency(benchmark::State& state) {
    for (auto _ : state) {
        engine::PitchShifter shifter(48000);
        benchmark::DoNotOptimize(shifter.LatencyFrames());
        state.counters["latency_ms"] = shifter.LatencyFrames() / 48.0;
    }
}
BENCHMARK(BM_PitchShiftLatency)->Iterations(1);

BENCHMARK(BM_Mix32SourcesFourShiftedGroups)->Unit(benchmark::kMicrosecond);

}  // namespace
