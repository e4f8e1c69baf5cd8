#pragma once

#include <cstdint>

namespace engine {

// The clocks of the player loop. The simulation runs on whole fixed steps; `StepTime` is the one
// place where a step count becomes seconds.
class Time {
public:
    explicit Time(double fixedDeltaTime = 0.02) : _fixedDeltaTime(fixedDeltaTime) {}

    // Scaled duration of the current frame; inside a physics step, the fixed step length.
    float DeltaTime() const { return _inPhysicsStep ? FixedDeltaTime() : _deltaTime; }
    // Real duration of the current frame, unaffected by the time scale.
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    float FixedDeltaTime() const { return static_cast<float>(_fixedDeltaTime); }
    double FixedDeltaTimeExact() const { return _fixedDeltaTime; }
    void SetFixedDeltaTime(double seconds) { _fixedDeltaTime = seconds; }

    float TimeScale() const { return _timeScale; }
    // 0 stops game time and the physics steps; unscaled time goes on.
    void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }

    // Scaled seconds since start; inside a physics step, the time of that step.
    double GameTime() const { return _inPhysicsStep ? StepTime() : _gameTime; }
    // Real seconds since start.
    double RealTime() const { return _realTime; }
    // Seconds of game time at the end of the current (or last) physics step.
    double StepTime() const { return static_cast<double>(_stepCount) * _fixedDeltaTime; }

    int64_t FrameCount() const { return _frameCount; }
    int64_t StepCount() const { return _stepCount; }
    bool InPhysicsStep() const { return _inPhysicsStep; }
    // Inside a physics step: the frame runs another step straight after this one, before any of
    // its frame stages. What the frame stages bring up to date (poses that bodies follow) has to
    // be brought up to date by the step itself then, or the ride would depend on frame length.
    bool StepFollowsInFrame() const { return _inPhysicsStep && _stepFollows; }

    // The longest scaled frame the loop simulates; a slower frame loses the excess rather than
    // running ever more physics steps to catch up.
    float MaximumDeltaTime() const { return _maximumDeltaTime; }
    void SetMaximumDeltaTime(float seconds) { _maximumDeltaTime = seconds; }

private:
    friend class Runtime;
    double _fixedDeltaTime;
    float _timeScale = 1.0f;
    float _deltaTime = 0.0f;
    float _unscaledDeltaTime = 0.0f;
    float _maximumDeltaTime = 0.1f;
    double _gameTime = 0.0;
    double _realTime = 0.0;
    double _accumulator = 0.0;
    int64_t _frameCount = 0;
    int64_t _stepCount = 0;
    bool _inPhysicsStep = false;
    bool _stepFollows = false;
};

}  // namespace engine
