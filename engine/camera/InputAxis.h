#pragma once

namespace engine {

// How input moves an axis value.
enum class AxisSpeedMode {
    MaxSpeed,        // input -1..1 is a rate: value changes by input x maxSpeed x dt
    InputValueGain,  // input is a distance: value changes by input x inputGain, whatever dt is
};

struct InputAxisSettings {
    float value = 0.0f;       // current value (the authored one is where the axis starts)
    float minValue = -180.0f; // lowest value (axis units: degrees for headings, 0..1 for heights)
    float maxValue = 180.0f;  // highest value
    bool wrap = true;         // true: leaving one end enters at the other (headings); false: clamp
    AxisSpeedMode speedMode = AxisSpeedMode::MaxSpeed;
    float maxSpeed = 300.0f;  // units per second at full input (MaxSpeed mode)
    float inputGain = 1.0f;   // units per unit of input (InputValueGain mode)
    bool invert = false;      // negate the input before use
};

// Automatic return of an axis to a centre when the player leaves it alone.
struct AxisRecentering {
    bool enabled = false;         // the switch the game turns on and off at run time
    float waitTime = 1.0f;        // seconds without input before the return starts (s)
    float recenteringTime = 2.0f; // time in which the return closes 99 % of the gap (s)
};

// One input-driven camera axis: a value in a range that input moves and recentering brings back.
class InputAxis {
public:
    // |input| at or below this counts as no input (stick noise, float residue of deltas).
    static constexpr float kInputThreshold = 1e-4f;

    InputAxis() = default;
    explicit InputAxis(const InputAxisSettings& settings) : _settings(settings) {}

    InputAxisSettings& Settings() { return _settings; }
    const InputAxisSettings& Settings() const { return _settings; }
    float Value() const { return _settings.value; }
    // Sets the value, wrapped or clamped into the range.
    void SetValue(float value);

    // Applies this frame's input; returns whether there was any. Time without input accumulates.
    bool Update(float input, float deltaTime);
    // Moves the value towards `center` once `recentering` is on and its wait time has passed
    // without input. Wrapping axes go the short way round.
    void Recenter(const AxisRecentering& recentering, float center, float deltaTime);
    // Restarts the wait, as if input had just been given.
    void ResetRecenteringTimer() { _idleTime = 0.0f; }
    float IdleTime() const { return _idleTime; }

private:
    float Fit(float value) const;
    InputAxisSettings _settings;
    float _idleTime = 0.0f;
};

}  // namespace engine
