#pragma once

#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/vehicle/SimWheelSettings.h"
#include "game/colliders/SurfaceType.h"
#include "game/utilities/Limit.h"
#include "game/vehicle/KeyedCurve.h"

namespace Content {

// Every tuning value of the bike prefab in one place: a 29-inch trail bike (15 kg) with its rider
// (85 kg) as one rigid body. Geometry is in the bike's root frame: origin on the ground midway between
// the tyre contacts with the suspension at sag, x right, y up, z forward. With the origin at the
// contact line, the landing prediction (which follows the origin) meets the ground when the tyres do.
struct BikeTuning {
    // --- body ---------------------------------------------------------------------------------
    float mass = 100.0f;  // bike 15 kg + rider 85 kg, carried by one body (kg)
    // Principal moments about the centre of mass (kg·m²): pitch, yaw, roll. The rider's legs,
    // torso and head spread about ±0.5 m above and below the combined centre give roll near 14;
    // pitch adds the fore-aft spread of a rider standing over a 1.2 m wheelbase with arms out to
    // the bar (about 30). Yaw only sees that fore-aft spread and the rider's narrow hips.
    // Pitch matters for the manual and stoppie: the rate the bike sets about the centre of mass is
    // partly undone by the tyre holding its contact patch, by 1 / (1 + I / (m h²)) with h the
    // height of the centre over the contact; with I = 30 about a fifth of it survives.
    engine::Vec3 inertia{30.0f, 6.0f, 14.0f};
    // Combined centre of mass at rest (m): 1.05 m above the ground, 45 % of the wheelbase ahead of
    // the rear axle, as a seated rider loads a trail bike about 45/55.
    engine::Vec3 comPosition{0.0f, 1.05f, -0.06f};
    // Bare frame's centre of mass (m): near the bottom bracket, a little behind the middle.
    engine::Vec3 frameComPosition{0.0f, 0.46f, -0.05f};
    // How far the weight moves fore and aft (m). Kept short: a manual balances where the centre of
    // mass stands over the rear contact, tan θ = (its distance ahead of the rear axle) / (its
    // height), so shifting back by 0.1 m leaves the balance at 22° and the 30° manual target only a
    // little past it; shifting further back would tip every manual over backwards. The same holds
    // for a stoppie over the front axle.
    Scripts::Utilities::Limit longitudinalLimit{-0.1f, 0.1f};
    float wheelBase = 1.18562f;  // axle to axle (m); a medium 29-inch trail frame
    float casterAngle = 25.0f;   // head tube 65° from the ground = 25° from vertical (degrees)

    // --- wheels -------------------------------------------------------------------------------
    // 29-inch tyre (0.36 m), 160 mm travel. 2.3 Hz gives g / (2π f)² = 47 mm static sag, 29 % of the
    // travel; damping ratio 0.5 keeps a landing from bouncing twice. Grip curves peak at 1 and are
    // scaled per surface by the friction factor below.
    engine::SimWheelSettings wheel = [] {
        engine::SimWheelSettings w;
        w.radius = 0.36f;
        w.mass = 2.0f;  // wheel and tyre (kg): spin inertia only
        w.springMaxLength = 0.16f;
        w.springHz = 2.3f;
        w.dampingRatio = 0.5f;
        w.forwardFriction = {1.0f, 0.8f, 0.5f};
        w.sidewaysFriction = {1.0f, 0.75f, 0.5f};
        return w;
    }();
    // Peak tyre grip per surface (friction coefficient, indexed by SurfaceType): unpainted ground
    // rides as dirt 0.6, grass 0.45, rock 0.8, wood 0.65 (knobbly tyres on dry trail surfaces).
    std::array<float, 5> surfaceGrip{0.6f, 0.6f, 0.45f, 0.8f, 0.65f};

    // --- drive train --------------------------------------------------------------------------
    float ringTeeth = 32.0f;  // chainring (teeth)
    // 12-speed cassette, easiest to hardest (teeth).
    std::vector<int> gears{52, 42, 36, 32, 28, 24, 21, 18, 16, 14, 12, 10};
    // Crank torque by crank speed (N·m by rpm): a rider's 170 N·m standing start falling with
    // cadence, 60 N·m by 80 rpm. The bike reads it no faster than 80 rpm, so in top gear (32/10) a
    // sprint gets 60 / 3.2 = 18.75 N·m at the wheel, 52 N at the tyre, which the drag of 0.6 m² and
    // rolling resistance balance near 11-12 m/s.
    Scripts::Vehicle::KeyedCurve torque{{{0.0f, 170.0f}, {40.0f, 139.0f}, {80.0f, 60.0f}}};
    float maxFrontBrake = 250.0f;       // 180 mm rotor, four-piston caliper (N·m)
    float maxRearBrake = 150.0f;        // rear, lighter (N·m)
    float frontBrakeSmoothness = 5.0f;  // lever travel per second: 0.2 s to full (1/s)
    float rearBrakeSmoothness = 5.0f;

    // --- drag ---------------------------------------------------------------------------------
    float idleCd = 1.1f;     // upright rider on a trail bike (1); Cd·S = 0.6 m²
    float idleS = 0.55f;     // (m²)
    float preloadCd = 0.9f;  // crouched (1); Cd·S = 0.4 m²
    float preloadS = 0.45f;  // (m²)
    float rho = 1.2f;        // air at 20 °C, sea level (kg/m³)

    // --- lean and steering --------------------------------------------------------------------
    // Lean error (degrees) to roll rate (rad/s). The rate is set directly, so the loop is first
    // order with a time constant 1 / (57.3 Kp) = 0.17 s; a small integral removes the offset the
    // step's own gravity torque leaves.
    float leanKp = 0.1f;
    float leanKi = 0.02f;
    float leanKd = 0.0f;
    float maxLeanAngle = 20.0f;       // degrees
    float sideSlipThreshold = 0.25f;  // slip (side speed / rolling speed) above which a wheel drifts
    float maxSteerAngle = 60.0f;      // degrees

    // --- air control --------------------------------------------------------------------------
    // Stick rates in the air (rad/s at full stick): 2.5 rad/s turns the bike 140° a second, enough
    // to save a nose-heavy take-off in a 0.6 s hop without making small jumps twitchy.
    float pitchScale = 2.5f;
    // With pitchScale, the 5 rad/s cap of the pitch correction: a flip that needs more than that
    // to land aligned gets a whole extra turn instead.
    float pitchScaleNoFlip = 2.5f;
    float yawScale = 3.0f;           // yaw rate per unit of whip (rad/s): a 180 in about a second
    float yawScaleNoPreload = 2.0f;  // yaw rate per unit of input without a spin (rad/s)
    // How far the stick tilts the landing target fore and aft (degrees): 30° either way covers a
    // nose-first drop into a steep landing and a rear-wheel-first flat landing.
    Scripts::Utilities::Limit noFlipPitch{-30.0f, 30.0f};
    float maxWhipYaw = 60.0f;   // whip at full input (degrees): a big, still landable whip
    float maxWhipLean = 30.0f;  // lean of the whip (degrees), laid flat with the yaw
    Scripts::Utilities::Limit whipPitch{-20.0f, 20.0f};  // nose up or down during a whip (degrees)
    // Preloads (rad/s at full stick, change per second): a full flip or spin in about a second of
    // air, charged in half a second of crouch.
    float flipPreloadScale = 6.5f;
    float flipPreloadSpeed = 13.0f;
    float spinPreloadScale = 6.5f;
    float spinPreloadSpeed = 13.0f;
};

const BikeTuning& DefaultBikeTuning();

}  // namespace Content
