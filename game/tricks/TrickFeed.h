#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/vehicle/TrickType.h"

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Tricks {

// The tricks of one landing (or one manual or stoppie), as the feed names them.
struct LandedTricks {
    std::vector<std::string> names;  // "Backflip", "360", "Fakie", "Manual 2.1 s", ...
    int64_t step = 0;                // the physics step the names were confirmed on
    // The names of one landing shown together: "Backflip + 360".
    std::string Text() const;
};

// Names the tricks the bike lands, read from its trick flags once per physics step (after the
// bike's own step): the flip and spin flags set at take-off, the whip set in the air, the fakie
// flag on the wheels after touch-down, the manual and stoppie flags while they last. A trick is
// named once the rider has stayed on the bike for kConfirmSeconds after it ended: a landing that
// bottoms out or pitches the rider over crashes within that time, and a crash (or any respawn)
// cancels every trick of that jump, named or pending.
class TrickFeed {
public:
    static constexpr float kConfirmSeconds = 0.4f;
    // A flight shorter than this (a bounce over a root) lands no fakie of its own.
    static constexpr float kMinFlightSeconds = 0.2f;
    static constexpr size_t kKeep = 16;  // landed entries kept for the HUD (oldest dropped)

    // The bike's trick flags and wheel status are read from it at each step (it makes them when
    // it is created, which a staged scene load may do after this).
    TrickFeed(const Vehicle::Bike& bike, double fixedStep);

    // One physics step. `riderDown`: the rider is off the bike or the bike is being respawned.
    void Step(int64_t step, bool riderDown);

    const std::vector<LandedTricks>& Landed() const { return _landed; }
    // Every landed entry so far (not trimmed to kKeep).
    int LandedCount() const { return _landedCount; }
    // Bumped whenever an entry is added, for a display that rebuilds on change.
    uint64_t Revision() const { return _revision; }

    // The names the flags of one jump stand for, in the feed's order (flip, spin, whip).
    static std::vector<std::string> AirNames(Vehicle::TrickType flags);
    // "Manual 2.1 s": seconds to one decimal.
    static std::string ManualName(double seconds);

private:
    struct Pending {
        std::vector<std::string> names;
        int64_t confirmAt = 0;
        bool landing = false;  // watches the wheels for a fakie roll-out until confirmed
    };
    // A ground trick (manual or stoppie) as it runs.
    struct Ground {
        int64_t steps = 0;
        bool held = false;  // rose to its balance point (TRANSITION ended) at least once
    };

    void Cancel();
    void EndGround(Ground& g, bool manual, int64_t step);

    const Vehicle::Bike& _bike;
    double _fixedStep;
    int64_t _confirmSteps;
    Vehicle::TrickType _air = Vehicle::TrickType::NONE;  // what this flight has shown so far
    bool _wasAirborne = false;
    int64_t _airSteps = 0;
    Ground _manual, _stoppie;
    std::vector<Pending> _pending;
    std::vector<LandedTricks> _landed;
    int _landedCount = 0;
    uint64_t _revision = 0;
};

}  // namespace Scripts::Tricks
