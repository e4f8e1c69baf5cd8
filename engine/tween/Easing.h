#pragma once

#include <string_view>

namespace engine {

// The named easing curves a tween can follow. Each maps the elapsed fraction t in [0, 1] to the
// eased fraction, with 0 -> 0 and 1 -> 1 exactly. None of them overshoots, so an eased value always
// lies between the tween's start and end values.
enum class Easing {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InSine,
    OutSine,
    InOutSine,
};

// What a tween follows when its owner sets nothing else.
inline constexpr Easing kDefaultEasing = Easing::OutQuad;

// The eased fraction; t is clamped to [0, 1] first.
float ApplyEasing(Easing easing, float t);

// Scene and settings data name curves by their enumerator ("OutQuart"). Unknown names raise
// ArgumentError naming the text.
Easing ParseEasing(std::string_view name);
std::string_view EasingName(Easing easing);

}  // namespace engine
