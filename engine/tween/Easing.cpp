/*
 * Turns a tween's elapsed fraction into an eased one and translates curves to and from their
 * names. ApplyEasing settles the ends of the range first, then sends each enumerator to In, Out or
 * InOut. The last two take the family's "In" enumerator and compute everything through In, so a
 * family's formula is written once. ParseEasing and EasingName search one shared table in opposite
 * directions.
 */
#include "engine/tween/Easing.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Math.h"

namespace engine {

namespace {

// Every family is built from its "in" curve: out(t) = 1 - in(1 - t), and the in-out curve runs
// the in curve over the first half and the out curve over the second, both squeezed into half the
// time and half the height.
float In(Easing family, float t) {
    switch (family) {
        case Easing::InQuad:
            return t * t;
        case Easing::InCubic:
            return t * t * t;
        case Easing::InQuart:
            return t * t * t * t;
        case Easing::InQuint:
            return t * t * t * t * t;
        case Easing::InExpo:
            // 2^(10 (t - 1)) is 2^-10, not 0, at t = 0; pin the start so the tween begins exactly at
            // its start value.
            return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
        case Easing::InSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        default:
            return t;
    }
}

float Out(Easing family, float t) { return 1.0f - In(family, 1.0f - t); }

// For InQuad, t = 0.25 gives 0.5 * 0.5^2 = 0.125, and t = 0.75 gives 0.5 + 0.5 * 0.75 = 0.875. The
// halves meet at 0.5, because Out(0) is 1 - In(1) = 0.
float InOut(Easing family, float t) {
    if (t < 0.5f) return 0.5f * In(family, 2.0f * t);
    return 0.5f + 0.5f * Out(family, 2.0f * t - 1.0f);
}

// The size must equal the number of rows: a larger one would add value-initialized entries, Linear
// with an empty name, and ParseEasing would then accept an empty string.
constexpr std::array<std::pair<Easing, std::string_view>, 19> kNames{{
    {Easing::Linear, "Linear"},         {Easing::InQuad, "InQuad"},       {Easing::OutQuad, "OutQuad"},
    {Easing::InOutQuad, "InOutQuad"},   {Easing::InCubic, "InCubic"},     {Easing::OutCubic, "OutCubic"},
    {Easing::InOutCubic, "InOutCubic"}, {Easing::InQuart, "InQuart"},     {Easing::OutQuart, "OutQuart"},
    {Easing::InOutQuart, "InOutQuart"}, {Easing::InQuint, "InQuint"},     {Easing::OutQuint, "OutQuint"},
    {Easing::InOutQuint, "InOutQuint"}, {Easing::InExpo, "InExpo"},       {Easing::OutExpo, "OutExpo"},
    {Easing::InOutExpo, "InOutExpo"},   {Easing::InSine, "InSine"},       {Easing::OutSine, "OutSine"},
    {Easing::InOutSine, "InOutSine"},
}};

}  // namespace

float ApplyEasing(Easing easing, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    // Returning the ends directly keeps them exact whatever the curve's rounding; the cosine in
    // InSine, for one, need not be exactly 0 at t = 1.
    if (t >= 1.0f) return 1.0f;
    switch (easing) {
        case Easing::Linear:
            return t;
        case Easing::InQuad:
        case Easing::InCubic:
        case Easing::InQuart:
        case Easing::InQuint:
        case Easing::InExpo:
        case Easing::InSine:
            return In(easing, t);
        case Easing::OutQuad:
            return Out(Easing::InQuad, t);
        case Easing::OutCubic:
            return Out(Easing::InCubic, t);
        case Easing::OutQuart:
            return Out(Easing::InQuart, t);
        case Easing::OutQuint:
            return Out(Easing::InQuint, t);
        case Easing::OutExpo:
            return Out(Easing::InExpo, t);
        case Easing::OutSine:
            return Out(Easing::InSine, t);
        case Easing::InOutQuad:
            return InOut(Easing::InQuad, t);
        case Easing::InOutCubic:
            return InOut(Easing::InCubic, t);
        case Easing::InOutQuart:
            return InOut(Easing::InQuart, t);
        case Easing::InOutQuint:
            return InOut(Easing::InQuint, t);
        case Easing::InOutExpo:
            return InOut(Easing::InExpo, t);
        case Easing::InOutSine:
            return InOut(Easing::InSine, t);
    }
    return t;
}

// The match is exact and case-sensitive, so "outquad" throws.
Easing ParseEasing(std::string_view name) {
    for (const auto& [easing, text] : kNames) {
        if (text == name) return easing;
    }
    throw ArgumentError("Unknown easing: " + std::string(name));
}

std::string_view EasingName(Easing easing) {
    for (const auto& [e, text] : kNames) {
        if (e == easing) return text;
    }
    // A value outside the enumerators is named after the curve ApplyEasing falls back to for it.
    // The views returned point at string literals, so they stay valid.
    return "Linear";
}

}  // namespace engine
