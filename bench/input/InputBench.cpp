#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/InputDefinition.h"
#include "engine/input/InputSystem.h"
#include "game/input/InputSetup.h"
#include "game/input/Inputs.h"

namespace {

// One frame's worth of busy input (a key pressed or released, a stick and the gravity sensor
// moving) through the game's whole definition: the per-frame cost of the Input phase.
void BM_InputFrame(benchmark::State& state) {
    engine::Log::Instance().SetEcho(false);
    engine::InputSystem system;
    Scripts::Input::InputSetup::RegisterAll(system);
    system.SetActions(
        engine::ParseInputDefinition(system, Scripts::Input::Inputs::EmbeddedDefinition(), "Inputs.json"));
    system.Actions()->Enable();
    system.AddDevice("Keyboard");
    engine::InputDevice& pad = system.AddDevice("Gamepad");
    engine::InputDevice& gravity = system.AddDevice("GravitySensor");
    const engine::InputControl& stick = *pad.FindControl("leftStick");
    const engine::InputControl& sensor = *gravity.FindControl("gravity");
    double t = 0.0;
    int frame = 0;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        ++frame;
        const float phase = static_cast<float>(frame % 60) / 60.0f;
        system.QueueValue("<Keyboard>/upArrow", engine::InputValue::Float(frame % 30 < 15 ? 1.0f : 0.0f), t);
        system.QueueValue(stick, engine::InputValue::Vector2({phase, 1.0f - phase}), t);
        system.QueueValue(sensor, engine::InputValue::Vector3({0.0f, 9.0f * (phase - 0.5f), -8.0f}), t);
        system.Update(t);
    }
    state.SetLabel("3 events per frame");
}
BENCHMARK(BM_InputFrame)->Unit(benchmark::kMicrosecond);

// Parsing and building the definition at start-up.
void BM_LoadDefinition(benchmark::State& state) {
    engine::InputSystem system;
    Scripts::Input::InputSetup::RegisterAll(system);
    for (auto _ : state) {
        auto asset =
            engine::ParseInputDefinition(system, Scripts::Input::Inputs::EmbeddedDefinition(), "Inputs.json");
        benchmark::DoNotOptimize(asset.get());
    }
}
BENCHMARK(BM_LoadDefinition)->Unit(benchmark::kMicrosecond);

}  // namespace
