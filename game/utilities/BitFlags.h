#pragma once

// Bit-flag operators for an enum class whose values are single bits: |, &, ^, ~, the compound
// assignments, and HasAny. Write the macro in the enum's own namespace, after the enum, so the
// operators are found wherever the enum is used.
#define LOAMLINE_BIT_FLAGS(E)                                                                  \
    constexpr E operator|(E a, E b) { return static_cast<E>(static_cast<int>(a) | static_cast<int>(b)); } \
    constexpr E operator&(E a, E b) { return static_cast<E>(static_cast<int>(a) & static_cast<int>(b)); } \
    constexpr E operator^(E a, E b) { return static_cast<E>(static_cast<int>(a) ^ static_cast<int>(b)); } \
    constexpr E operator~(E a) { return static_cast<E>(~static_cast<int>(a)); }                \
    constexpr E& operator|=(E& a, E b) { return a = a | b; }                                   \
    constexpr E& operator&=(E& a, E b) { return a = a & b; }                                   \
    constexpr E& operator^=(E& a, E b) { return a = a ^ b; }                                   \
    /* True when any bit of `flags` is set in `value`. */                                      \
    constexpr bool HasAny(E value, E flags) { return (static_cast<int>(value) & static_cast<int>(flags)) != 0; }
