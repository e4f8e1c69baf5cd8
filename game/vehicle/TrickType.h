#pragma once

namespace Scripts::Vehicle {

// The tricks the bike recognises, as bit flags held in TricksManager::Type.
enum class TrickType : int {
    NONE = 0,
    MANUAL = 1,
    STOPPIE = 2,
    TRANSITION = 4,  // a manual or stoppie still rising to its target angle
    FAKIE = 8,
    PRELOAD = 16,  // the jump action is held: the rider crouches
    WHIP = 32,
    BACKFLIP = 64,
    FRONTFLIP = 128,
    LEFTSPIN = 256,
    RIGHTSPIN = 512,
};

constexpr TrickType operator|(TrickType a, TrickType b) {
    return static_cast<TrickType>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr TrickType operator&(TrickType a, TrickType b) {
    return static_cast<TrickType>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr TrickType operator^(TrickType a, TrickType b) {
    return static_cast<TrickType>(static_cast<int>(a) ^ static_cast<int>(b));
}
constexpr TrickType operator~(TrickType a) {
    return static_cast<TrickType>(~static_cast<int>(a));
}
constexpr TrickType& operator|=(TrickType& a, TrickType b) {
    return a = a | b;
}
constexpr TrickType& operator&=(TrickType& a, TrickType b) {
    return a = a & b;
}
constexpr TrickType& operator^=(TrickType& a, TrickType b) {
    return a = a ^ b;
}
// True when any bit of `flags` is set in `type`.
constexpr bool HasAny(TrickType type, TrickType flags) {
    return (static_cast<int>(type) & static_cast<int>(flags)) != 0;
}

}  // namespace Scripts::Vehicle
