/*
 * Copies the state of a riding session into one flat sample, writes samples as CSV and checks them
 * for broken numbers. SampleBike gathers the bike, wheel, crash, respawn and fader readings, then
 * adds the rider's pose errors if the caller asks for them. The writers work from that sample
 * alone and never go back to the session. The header and the row list the same 37 columns
 * separately, so a column added, moved or dropped in one must change in the other too.
 */
#include "app/session/Telemetry.h"

#include <cmath>
#include <cstdio>

#include "app/session/RidingSession.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/crash/CrashManager.h"
#include "game/respawn/Respawn.h"
#include "game/rider/Biker.h"
#include "game/ui/ScreenFader.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/Crank.h"
#include "game/vehicle/TrajectoryPredictor.h"
#include "game/vehicle/TricksManager.h"
#include "game/vehicle/WheelSurfaceDetector.h"
#include "game/vehicle/WheelsStatus.h"

namespace App {

using engine::Vec3;

namespace {

// Gives 0 when the wheel's object carries no detector, so in the telemetry a missing detector
// looks the same as the surface numbered 0.
int SurfaceOf(const engine::SimWheel& wheel) {
    auto* detector = wheel.Object().GetComponent<Scripts::Vehicle::WheelSurfaceDetector>();
    return detector ? static_cast<int>(detector->MainSurface()) : 0;
}

}  // namespace

// The body, both wheels, the wheel status, the tricks manager and the landing predictor are
// dereferenced unchecked, so the bike must be fully built before it is sampled. The crank, the
// screen fader and the rider may be missing; their fields then stay at 0.
TelemetrySample SampleBike(const RidingSession& session, double time, RiderReadings readings) {
    const Scripts::Vehicle::Bike& bike = session.GetBike();
    const engine::Transform& t = session.BikeObject().transform;
    TelemetrySample s;
    s.t = time;
    s.position = t.Position();
    s.velocity = bike.Main->Velocity();
    s.speed = engine::Magnitude(s.velocity);

    Vec3 forward = t.Forward(), right = t.Right();
    // Taking x before z measures the angle from +z towards +x: a forward of (0, 0, 1) gives 0, (1,
    // 0, 0) gives 90 and (-1, 0, 0) gives -90. The result jumps between 180 and -180 when the bike
    // turns through -z.
    s.yaw = std::atan2(forward.x, forward.z) * engine::kRad2Deg;
    // Rounding can leave a unit axis a hair longer than 1, and asin of that is NaN, hence the
    // clamp here and for the roll. A forward.y of 0.5 gives a pitch of 30 degrees.
    s.pitch = std::asin(engine::Clamp(forward.y, -1.0f, 1.0f)) * engine::kRad2Deg;
    // Leaning to the right lowers the right axis.
    s.roll = std::asin(engine::Clamp(-right.y, -1.0f, 1.0f)) * engine::kRad2Deg;

    s.status = static_cast<int>(bike.wheelsStatus->status());
    s.tricks = static_cast<int>(bike.tricksManager->Type);
    s.gear = bike.State.CurrentGear;
    s.crankRpm = bike.GetCrank() ? bike.GetCrank()->Rpm() : 0.0f;

    const engine::SimWheel& front = *bike.FrontWheel;
    const engine::SimWheel& rear = *bike.RearWheel;
    s.frontGrounded = front.IsGrounded();
    s.rearGrounded = rear.IsGrounded();
    s.frontLoad = front.Load();
    s.rearLoad = rear.Load();
    s.frontCompression = front.SpringCompression();
    s.rearCompression = rear.SpringCompression();
    s.frontSlipLat = front.LateralSlip();
    s.frontSlipLong = front.LongitudinalSlip();
    s.rearSlipLat = rear.LateralSlip();
    s.rearSlipLong = rear.LongitudinalSlip();

    s.steerAngle = bike.State.SteerAngle;
    s.leanAngle = bike.LeanAngle();
    s.predictedAirTime = bike.landing->time();
    s.comZ = bike.Main->CenterOfMass().z;
    s.frontSurface = SurfaceOf(front);
    s.rearSurface = SurfaceOf(rear);

    const Scripts::Crash::CrashManager& crash = session.Crash();
    s.crashed = crash.IsRagdoll();
    s.crashes = crash.CrashCount();
    s.respawns = session.GetRespawn().RespawnCount();
    if (auto* fader = Scripts::UI::ScreenFader::Existing(session.GetRuntime())) s.fade = fader->Alpha();

    // A skipped sample keeps hop and the three errors at their defaults of 0, which in a written
    // row cannot be told from a rider exactly on his goals.
    if (readings == RiderReadings::Skip) return s;
    // Only while the rider is on the bike: a crashed rider is no child of it.
    const engine::SceneObject* riderObject = session.BikeObject().FindChild("Rider");
    if (auto* rider = riderObject ? riderObject->GetComponent<Scripts::Rider::Biker>() : nullptr) {
        // Solved at this step's state, not read from the last frame's solve, so the readings are
        // the same at any frame rate.
        rider->SolveNow();
        // These reads must follow SolveNow, or they would describe an earlier pose. The flag of
        // HandError picks the hand: false for the left, true for the right.
        s.hop = rider->HopPhase();
        s.leftHandErr = rider->HandError(false);
        s.rightHandErr = rider->HandError(true);
        s.footErr = rider->FootError();
    }
    return s;
}

void WriteTelemetryHeader(std::ostream& out) {
    out << "t,x,y,z,vx,vy,vz,speed,yaw,pitch,roll,status,tricks,gear,crank_rpm,front_grounded,rear_grounded,"
           "front_load,rear_load,front_compression,rear_compression,front_slip_lat,front_slip_long,rear_slip_lat,"
           "rear_slip_long,steer_angle,lean_angle,predicted_air_time,com_z,front_surface,rear_surface,hop,left_hand_err,"
           "right_hand_err,foot_err,crashed,fade\n";
}

// The format, its arguments and the header's names must agree in number and order, and each
// specifier must fit its argument's type, because the variadic call converts nothing to match.
// Flags are written as 1 or 0, and time is rounded to hundredths, so 1.234 becomes 1.23.
void WriteTelemetryRow(std::ostream& out, const TelemetrySample& s) {
    // Fixed formatting, so the same ride on the same build gives byte-identical files.
    char line[1024];
    std::snprintf(line, sizeof line,
                  "%.2f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.4f,%.4f,%.4f,%d,%d,%d,%.4f,%d,%d,%.3f,%.3f,%.6f,%.6f,"
                  "%.6f,%.6f,%.6f,%.6f,%.4f,%.4f,%.4f,%.6f,%d,%d,%d,%.6f,%.6f,%.6f,%d,%.4f\n",
                  s.t, s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y, s.velocity.z, s.speed,
                  s.yaw, s.pitch, s.roll, s.status, s.tricks, s.gear, s.crankRpm, s.frontGrounded ? 1 : 0,
                  s.rearGrounded ? 1 : 0, s.frontLoad, s.rearLoad, s.frontCompression, s.rearCompression,
                  s.frontSlipLat, s.frontSlipLong, s.rearSlipLat, s.rearSlipLong, s.steerAngle, s.leanAngle,
                  s.predictedAirTime, s.comZ, s.frontSurface, s.rearSurface, s.hop, s.leftHandErr, s.rightHandErr,
                  s.footErr, s.crashed ? 1 : 0, s.fade);
    out << line;
}

// The table's order decides which name is returned when several values are broken: a NaN in both
// position.y and yaw reports position.y. The time, speed and predicted air time are not in the
// table and so are not tested.
std::optional<std::string> FirstNonFinite(const TelemetrySample& s) {
    const std::pair<const char*, float> values[] = {
        {"position.x", s.position.x},
        {"position.y", s.position.y},
        {"position.z", s.position.z},
        {"velocity.x", s.velocity.x},
        {"velocity.y", s.velocity.y},
        {"velocity.z", s.velocity.z},
        {"yaw", s.yaw},
        {"pitch", s.pitch},
        {"roll", s.roll},
        {"crank_rpm", s.crankRpm},
        {"front_load", s.frontLoad},
        {"rear_load", s.rearLoad},
        {"front_compression", s.frontCompression},
        {"rear_compression", s.rearCompression},
        {"front_slip_lat", s.frontSlipLat},
        {"front_slip_long", s.frontSlipLong},
        {"rear_slip_lat", s.rearSlipLat},
        {"rear_slip_long", s.rearSlipLong},
        {"steer_angle", s.steerAngle},
        {"lean_angle", s.leanAngle},
        {"com_z", s.comZ},
        {"left_hand_err", s.leftHandErr},
        {"right_hand_err", s.rightHandErr},
        {"foot_err", s.footErr},
        {"fade", s.fade},
    };
    for (const auto& [name, value] : values) {
        // isfinite rejects both infinities as well as NaN, which a plain comparison with a limit
        // could let through.
        if (!std::isfinite(value)) return std::string(name);
    }
    return std::nullopt;
}

}  // namespace App
