#pragma once

namespace engine {

// Where camera rigs take their input from: the value of one input axis (0 = X, 1 = Y, 2 = Z)
// this frame. The rigs ask every frame, once per axis they use, and add nothing of their own, so
// an implementation decides whether a value is a stick deflection or a movement since the last
// query. A component that implements this on a camera's object is used by that camera unless
// the camera was given another provider.
class AxisInputProvider {
public:
    static constexpr int kAxisX = 0;
    static constexpr int kAxisY = 1;
    static constexpr int kAxisZ = 2;

    virtual ~AxisInputProvider() = default;
    virtual float GetAxisValue(int axis) = 0;
};

}  // namespace engine
