#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "engine/core/Math.h"

namespace App {

class RidingSession;

// One row of the simulator's telemetry: the bike as it stands after a physics step.
struct TelemetrySample {
    double t = 0.0;                 // game time (s)
    engine::Vec3 position{0.0f};    // bike root (m)
    engine::Vec3 velocity{0.0f};    // body velocity, world space (m/s)
    float speed = 0.0f;             // |velocity| (m/s)
    float yaw = 0.0f;               // heading about world up, 0 along +z, 90 along +x (degrees)
    float pitch = 0.0f;             // forward axis above the horizontal, nose up positive (degrees)
    float roll = 0.0f;              // lean, positive to the bike's right (degrees)
    int status = 0;                 // WStatus bits
    int tricks = 0;                 // TrickType bits
    int gear = 0;
    float crankRpm = 0.0f;
    bool frontGrounded = false, rearGrounded = false;
    float frontLoad = 0.0f, rearLoad = 0.0f;                // N
    float frontCompression = 0.0f, rearCompression = 0.0f;  // m
    float frontSlipLat = 0.0f, frontSlipLong = 0.0f, rearSlipLat = 0.0f, rearSlipLong = 0.0f;
    float steerAngle = 0.0f;        // degrees
    float leanAngle = 0.0f;         // degrees
    float predictedAirTime = 0.0f;  // s
    float comZ = 0.0f;              // centre of mass along the bike (m, body space)
    int frontSurface = 0, rearSurface = 0;  // SurfaceType numbers
    // The rider: hop phase (0 riding, 1 crouched, 2 pushing down, 3 the lift's step) and how far
    // each IK bone ended from its goal (m; the worse foot).
    int hop = 0;
    float leftHandErr = 0.0f, rightHandErr = 0.0f, footErr = 0.0f;
    // The rider is off the bike (a ragdoll), and the screen fader's black (0..1).
    bool crashed = false;
    float fade = 0.0f;
    // Not written as columns: the counts the summary takes from the last sample.
    int crashes = 0;
    int respawns = 0;
};

// What a sample reads. The rider's columns (hop phase and IK errors) solve the rider's pose at this
// step's state, a whole pose and IK pass: only what writes those columns asks for them. The solve
// changes nothing the simulation reads, so a sample with or without them leaves the ride the same.
enum class RiderReadings { Skip, Solve };

TelemetrySample SampleBike(const RidingSession& session, double time, RiderReadings rider);

// The header line, then one line per sample, in the fixed column order.
void WriteTelemetryHeader(std::ostream& out);
void WriteTelemetryRow(std::ostream& out, const TelemetrySample& sample);

// The name of the first quantity that is not finite, if any.
std::optional<std::string> FirstNonFinite(const TelemetrySample& sample);

}  // namespace App
