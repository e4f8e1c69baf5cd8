#pragma once

namespace engine {

// Grip of a tyre in one direction as a function of how much it slides, as a friction coefficient
// (tangential force / normal load).
//
// The tyre holds (no sliding at all) until the force it is asked for exceeds `peakGrip` × load.
// Past that point `slip` is the sliding speed of the contact patch divided by the rolling speed
// (floored at a low speed so that a parked tyre never reads as a large slip), and the grip falls
// linearly from `peakGrip` to `slideGrip`, reached at `slideSlip` and held beyond it.
//
//   grip
//   peak ─┐
//         │ ╲
//   slide │   ╲______________
//         └──┴───┴──────────── slip
//            0   slideSlip
struct SlipCurve {
    float peakGrip = 1.0f;   // friction coefficient while the tyre grips (1)
    float slideGrip = 0.8f;  // friction coefficient of a fully sliding tyre (1)
    float slideSlip = 0.5f;  // slip at which the grip has fallen to slideGrip (1), > 0

    // Grip at slip |slip|.
    float Evaluate(float slip) const;
    // 0 while gripping, rising to 1 at slideSlip and staying there.
    float Normalize(float slip) const;
};

}  // namespace engine
