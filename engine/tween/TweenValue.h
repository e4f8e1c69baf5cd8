#pragma once

#include <concepts>

#include "engine/core/Math.h"

namespace engine {

// The value types a tween can drive, and how each goes from `from` to `to` at an eased fraction.
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> ||
                     std::same_as<T, Vec4> || std::same_as<T, Quat> || std::same_as<T, Color>;

inline float TweenInterpolate(float from, float to, float t) { return from + (to - from) * t; }
inline Vec2 TweenInterpolate(const Vec2& from, const Vec2& to, float t) { return from + (to - from) * t; }
inline Vec3 TweenInterpolate(const Vec3& from, const Vec3& to, float t) { return from + (to - from) * t; }
inline Vec4 TweenInterpolate(const Vec4& from, const Vec4& to, float t) { return from + (to - from) * t; }
// Rotations take the shorter arc at constant angular speed (before easing).
inline Quat TweenInterpolate(const Quat& from, const Quat& to, float t) { return Slerp(from, to, t); }
inline Color TweenInterpolate(const Color& from, const Color& to, float t) {
    return Color{TweenInterpolate(from.r, to.r, t), TweenInterpolate(from.g, to.g, t),
                 TweenInterpolate(from.b, to.b, t), TweenInterpolate(from.a, to.a, t)};
}

}  // namespace engine
