#pragma once

namespace Scripts::Vehicle {

// Which wheels touch the ground and which of the grounded ones slide, as bit flags. 0 = both
// wheels in the air.
enum class WStatus : int {
    FRONTGROUNDED = 1,
    REARGROUNDED = 2,
    FRONTDRIFT = 4,
    REARDRIFT = 8,
};

constexpr WStatus operator|(WStatus a, WStatus b) {
    return static_cast<WStatus>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr WStatus operator&(WStatus a, WStatus b) {
    return static_cast<WStatus>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr WStatus& operator|=(WStatus& a, WStatus b) {
    return a = a | b;
}
// True when any bit of `flags` is set in `status`.
constexpr bool HasAny(WStatus status, WStatus flags) {
    return (static_cast<int>(status) & static_cast<int>(flags)) != 0;
}
// At least one of the two grounded bits.
constexpr bool IsGrounded(WStatus status) {
    return HasAny(status, WStatus::FRONTGROUNDED | WStatus::REARGROUNDED);
}

}  // namespace Scripts::Vehicle
