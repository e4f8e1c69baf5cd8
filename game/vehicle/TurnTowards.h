#pragma once

#include <cstring>

#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace Scripts::Vehicle {

// A part turned every step about one of its own axes by what one of its Euler angles lacks of a
// goal (the steering, the brake levers). Once a turn leaves the part exactly where it was, the same
// turn from there would too, so it is skipped until the goal or the part's rotation changes.
class TurnTowards {
public:
    void Step(engine::Transform& part, const engine::Vec3& axis, int eulerAngle, float goal) {
        const engine::Quat before = part.LocalRotation();
        if (_resting && _goal == goal && SameBits(before, _rotation)) return;
        part.Rotate(axis, engine::DeltaAngle(part.LocalEulerAngles()[eulerAngle], goal), false);
        _rotation = part.LocalRotation();
        _goal = goal;
        _resting = SameBits(before, _rotation);
    }

private:
    static bool SameBits(const engine::Quat& a, const engine::Quat& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

    engine::Quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float _goal = 0.0f;
    bool _resting = false;
};

}  // namespace Scripts::Vehicle
