#include "engine/camera/ScreenComposer.h"

#include <cmath>

#include "engine/camera/CameraDamping.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// The soft-zone limit is enforced by a few undamped Newton steps. Pitch moves a point vertically
// by exactly the pitch change, but yawing about world up moves it across the screen by only about
// cos(pitch) of the yaw, so the yaw step divides by the measured slope; a slope is never taken
// below kMinYawSlope (cos 87 deg), which bounds a step near the pitch limit.
constexpr int kCorrectionPasses = 4;
constexpr float kSlopeProbe = 0.01f;  // degrees
constexpr float kMinYawSlope = 0.05f;

struct Angles {
    float x;  // degrees right of the view axis, in the camera's x-z plane
    float y;  // degrees above the view axis, in the camera's y-z plane
};

Quat FromYawPitch(float yaw, float pitch) { return Euler(pitch, yaw, 0.0f); }

Angles ViewAngles(const Vec3& direction, float yaw, float pitch) {
    Vec3 d = Rotate(Inverse(FromYawPitch(yaw, pitch)), direction);
    // tan of these angles are the point's coordinates on the image plane at distance 1, so a
    // range of screen positions maps exactly to a range of these angles.
    return {std::atan2(d.x, d.z) * kRad2Deg, std::atan2(d.y, d.z) * kRad2Deg};
}

struct Range {
    float lo, hi;
    float Clamp(float v) const { return v < lo ? lo : (v > hi ? hi : v); }
};

// The angles that bound a zone of `size` (fraction of the screen) centred on `center` (0..1).
Range ZoneAngles(float center, float size, float tanHalfFov) {
    float c = 2.0f * center - 1.0f;
    float half = size < 0.0f ? 0.0f : size;  // size of the screen fraction = half-extent in NDC
    return {std::atan((c - half) * tanHalfFov) * kRad2Deg, std::atan((c + half) * tanHalfFov) * kRad2Deg};
}

}  // namespace

bool ScreenComposer::Project(const Vec3& point, const Vec3& position, const Quat& rotation, float fovDegrees,
                             float aspect, Vec2& ndc) {
    Vec3 d = Rotate(Inverse(rotation), point - position);
    if (d.z <= 0.0f) return false;
    float tanV = std::tan(0.5f * fovDegrees * kDeg2Rad);
    ndc = {d.x / (d.z * tanV * aspect), d.y / (d.z * tanV)};
    return true;
}

void ScreenComposer::Mutate(ShotState& shot, const StageContext& context) {
    if (!context.lookAt) return;
    Vec3 target = context.lookAt->Position() + Rotate(context.lookAt->Rotation(), _settings.trackedObjectOffset);
    Vec3 direction = target - shot.rawPosition;
    if (SqrMagnitude(direction) < 1e-8f) return;

    float tanV = std::tan(0.5f * shot.fovDegrees * kDeg2Rad);
    float tanH = tanV * context.aspect;
    bool snap = !context.HasPrevious();
    float sx = _settings.screenPosition.x, sy = _settings.screenPosition.y;
    // The dead zone never reaches past the soft zone; a snap aims at the screen position itself.
    float softW = _settings.softZoneWidth, softH = _settings.softZoneHeight;
    float deadW = snap ? 0.0f : std::fmin(_settings.deadZoneWidth, softW);
    float deadH = snap ? 0.0f : std::fmin(_settings.deadZoneHeight, softH);
    Range deadX = ZoneAngles(sx, deadW, tanH), deadY = ZoneAngles(sy, deadH, tanV);
    Range softX = snap ? deadX : ZoneAngles(sx, softW, tanH);
    Range softY = snap ? deadY : ZoneAngles(sy, softH, tanV);

    Vec3 forward = Rotate(snap ? LookRotation(direction, context.worldUp) : context.previousRawRotation, kForward);
    float yaw = std::atan2(forward.x, forward.z) * kRad2Deg;
    float pitch = -std::asin(Clamp(forward.y, -1.0f, 1.0f)) * kRad2Deg;
    auto clampPitch = [&](float p) { return Clamp(p, -_settings.maxPitch, _settings.maxPitch); };

    // Damped turn back towards the dead zone. A point to the right (x > 0) needs a positive yaw;
    // a point above (y > 0) needs the camera to pitch up, which is a negative pitch.
    Angles a = ViewAngles(direction, yaw, pitch);
    float hFraction = snap ? 1.0f : DampFraction(_settings.horizontalDamping, context.deltaTime);
    float vFraction = snap ? 1.0f : DampFraction(_settings.verticalDamping, context.deltaTime);
    yaw += (a.x - deadX.Clamp(a.x)) * hFraction;
    pitch = clampPitch(pitch - (a.y - deadY.Clamp(a.y)) * vFraction);

    // Hard limit at the soft zone's edge.
    for (int pass = 0; pass < kCorrectionPasses; ++pass) {
        a = ViewAngles(direction, yaw, pitch);
        float ex = a.x - softX.Clamp(a.x), ey = a.y - softY.Clamp(a.y);
        if (ex == 0.0f && ey == 0.0f) break;
        if (ex != 0.0f) {
            float slope = (a.x - ViewAngles(direction, yaw + kSlopeProbe, pitch).x) / kSlopeProbe;
            yaw += ex / std::fmax(slope, kMinYawSlope);
        }
        pitch = clampPitch(pitch - ey);
    }
    shot.rawRotation = FromYawPitch(DeltaAngle(0.0f, yaw), pitch);
}

}  // namespace engine
