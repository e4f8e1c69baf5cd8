#pragma once

#include <cstddef>
#include <vector>

namespace Scripts::Vehicle {

// A curve through keys, straight between them and flat beyond the first and last key (the crank
// torque by crank speed is one).
class KeyedCurve {
public:
    struct Key {
        float time;
        float value;
    };

    KeyedCurve() = default;
    // Keys in increasing time.
    explicit KeyedCurve(std::vector<Key> keys) : keys(std::move(keys)) {}

    // 0 for a curve without keys.
    float Evaluate(float time) const;

    std::vector<Key> keys;
};

}  // namespace Scripts::Vehicle
