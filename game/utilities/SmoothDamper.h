#pragma once

#include <limits>

namespace Scripts::Utilities::Damping {

// Moves a value towards a target along a critically damped spring, one step per call, keeping the
// spring's velocity between calls. The caller keeps the value itself and passes back what the last
// Get returned (or the quantity's actual value) as `current`.
template <class T>
class SmoothDamper {
public:
    SmoothDamper(float smoothTime, float maxSpeed, float deltaTime)
        : MaxSpeed(maxSpeed), DeltaTime(deltaTime), SmoothTime(smoothTime) {}
    virtual ~SmoothDamper() = default;

    // One step of the stored DeltaTime.
    virtual T Get(const T& current, const T& target) = 0;
    // One step of `deltaTime`; the stored DeltaTime is left as it is.
    virtual T Get(const T& current, const T& target, float deltaTime) = 0;
    // Velocity back to zero: the next Get behaves like a fresh damper's.
    virtual void Reset() = 0;

    float MaxSpeed = std::numeric_limits<float>::infinity();  // cap on the approach speed (units/s)
    float DeltaTime = 0.0f;                                   // step of the two-argument Get (s)
    T CurrentVelocity = T(0);                                 // the spring's velocity (units/s)

protected:
    // The spring over one step: a critically damped spring of angular frequency omega =
    // 2 / smoothTime, integrated exactly over the step. 1 / (1 + x + 0.48 x^2 + 0.235 x^3)
    // approximates exp(-x) closely enough for any step a frame or physics step produces.
    struct Spring {
        float smoothTime;  // SmoothTime, at least 0.0001 s so omega stays finite
        float omega;
        float decay;
    };
    Spring SpringOver(float deltaTime) const {
        const float smoothTime = SmoothTime > 0.0001f ? SmoothTime : 0.0001f;
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        return Spring{smoothTime, omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
    }

    float SmoothTime = 0.0f;  // roughly the time to reach the target (s)
};

}  // namespace Scripts::Utilities::Damping
