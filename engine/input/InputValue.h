#pragma once

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

// A control's or an action's value: a scalar (buttons, axes) or a 2- or 3-vector (sticks, sensor
// readings). Kept as one small type so that bindings, processors and callbacks need no templates.
struct InputValue {
    Vec3 v{0.0f, 0.0f, 0.0f};
    int dims = 1;

    static InputValue Float(float x) { return {Vec3(x, 0.0f, 0.0f), 1}; }
    static InputValue Vector2(const Vec2& xy) { return {Vec3(xy.x, xy.y, 0.0f), 2}; }
    static InputValue Vector3(const Vec3& xyz) { return {xyz, 3}; }
    static InputValue Zero(int dims) { return {Vec3(0.0f), dims}; }

    float AsFloat() const { return v.x; }
    Vec2 AsVector2() const { return {v.x, v.y}; }
    Vec3 AsVector3() const { return v; }

    // How far the value is from rest: |x| for a scalar, the length for a vector.
    float Magnitude() const {
        if (dims == 1) return std::fabs(v.x);
        if (dims == 2) return std::sqrt(v.x * v.x + v.y * v.y);
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }

    bool operator==(const InputValue& other) const { return dims == other.dims && v == other.v; }
};

template <class T>
T ReadAs(const InputValue& value);
template <>
inline float ReadAs<float>(const InputValue& value) { return value.AsFloat(); }
template <>
inline Vec2 ReadAs<Vec2>(const InputValue& value) { return value.AsVector2(); }
template <>
inline Vec3 ReadAs<Vec3>(const InputValue& value) { return value.AsVector3(); }

}  // namespace engine
