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
// the tyre contacts with the suspension at sag, x right, y up, z forward.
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

    // --- collision ----------------------------------------------------------------------------
    // What of the bike and rider meets the ground when the bike falls over (m, bike's root frame).
    // The wheels ride on their suspension casts; these shapes only touch in a fall or a crash.
    // Each tyre is a convex disc round the axle at the top of its travel: its rim is
    // `tyreRimRadius` from it, a few centimetres inside the tyre of a fully compressed wheel, so a
    // wheel standing on its tread never touches with them; lying on its side a wheel rests on its
    // sidewall, `tyreHalfWidth` thick.
    float tyreRimRadius = 0.31f;
    float tyreHalfWidth = 0.03f;
    float barWidth = 0.78f;  // handlebar end to end, on the steering at the levers' height
    float barRadius = 0.025f;
    // The rider's body above the frame, where the rider figure has it: the torso from the hips
    // over the saddle to the neck leaning over the bar (as wide as the chest, short of the
    // shoulders), and the helmeted head.
    engine::Vec3 riderHips{0.0f, 1.04f, -0.28f};
    engine::Vec3 riderShoulders{0.0f, 1.46f, 0.04f};
    float riderTorsoRadius = 0.16f;
    engine::Vec3 riderHead{0.0f, 1.65f, 0.09f};
    float riderHeadRadius = 0.12f;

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
    // rides as dirt 0.65, grass 0.45, rock 0.8, wood 0.65 (knobbly tyres on dry trail surfaces,
    // 0.6-0.8 on packed dirt). Below 0.65 the rear tyre let go when a full-lock turn began straight
    // out of a sprint, with the rider's weight still forward from the acceleration.
    std::array<float, 5> surfaceGrip{0.65f, 0.65f, 0.45f, 0.8f, 0.65f};

    // --- drive train --------------------------------------------------------------------------
    // The wheel turns 60 / (2π · 0.36) = 26.5 rpm per m/s; the crank turns that times cog / ring.
    // The bike asks for the next gear once the crank passes 40 rpm, and each shift takes the lever
    // about 0.3 s, so a sprint from a standstill climbs the cassette at the shifter's pace, not the
    // cadence's: every extra cog between the start and top gear costs 0.3 s spent spun out on the
    // curve's 80 rpm value. Hence a short, close park cassette and a big ring, as freeride bikes run.
    float ringTeeth = 36.0f;  // chainring (teeth)
    // 7-speed cassette, easiest to hardest (teeth). The easiest 28/36 passes the curve's 200 N·m
    // peak to the wheel as 156 N·m, 430 N at the tyre: 4.3 m/s², under the rear tyre's grip and
    // short of the g · 0.53 / 1.05 = 5 m/s² that lifts the front wheel. A 42 or 52 tooth climbing
    // cog would spin the tyre or wheelie at every start with this rider.
    std::vector<int> gears{28, 24, 21, 18, 15, 12, 10};
    // Crank torque by crank speed (N·m by rpm): a strong rider standing on the pedals. 160 N·m from
    // rest (more spins the tyre before the first shift), 200 N·m at 40 rpm falling to 175 by 72, then
    // spun out. In top gear (36/10 = 3.6) the crank passes 40 rpm at 5.4 m/s and 80 rpm at 10.9 m/s;
    // in between the tyre gets 155-135 N, about 1200 W at 8.5 m/s, enough to reach the kicker 35 m
    // out at 9.8 m/s in 5.5 s and leave its 1.2 m lip at 8.4 m/s. Above 80 rpm the bike reads the
    // curve at 80: 78 / 3.6 = 21.7 N·m at the wheel, 60 N at the tyre, which drag (0.6 m², 52 N at
    // 12 m/s) and rolling resistance (8 N) balance near 11.9 m/s.
    Scripts::Vehicle::KeyedCurve torque{{{0.0f, 160.0f}, {40.0f, 200.0f}, {72.0f, 175.0f}, {80.0f, 78.0f}}};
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
