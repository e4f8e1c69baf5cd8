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
    float SmoothTime = 0.0f;  // roughly the time to reach the target (s)
};

}  // namespace Scripts::Utilities::Damping
