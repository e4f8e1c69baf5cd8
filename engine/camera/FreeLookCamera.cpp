/*
 * Places a camera on a surface through three rings around its follow target and blends the aim and
 * noise of the two rings around its Y value. Each frame ComputeShot moves the two input axes,
 * damps the target's heading, builds the orbit frame from it, and damps the camera towards the
 * offset that OrbitOffset gives for Y. RigShot then runs both rings' stages from that one
 * position. The damped heading lasts between frames until ResetStages drops it.
 */
#include "engine/camera/FreeLookCamera.h"

#include <cmath>

#include "engine/camera/AxisInputProvider.h"
#include "engine/camera/CameraDamping.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

float HeadingOf(const Vec3& forward) { return std::atan2(forward.x, forward.z) * kRad2Deg; }

// Cubic Hermite between p0 and p1 with end tangents m0 and m1, for s in 0..1.
Vec3 Hermite(const Vec3& p0, const Vec3& m0, const Vec3& p1, const Vec3& m1, float s) {
    float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * m1;
}

}  // namespace

FreeLookCamera::FreeLookCamera() {
    _rigs[kTopRig] = OrbitRig(4.0f, 2.0f);
    _rigs[kMiddleRig] = OrbitRig(2.0f, 4.0f);
    _rigs[kBottomRig] = OrbitRig(0.5f, 2.5f);
}

OrbitRig& FreeLookCamera::GetRig(int index) {
    if (index < 0 || index > 2) throw IndexOutOfRangeError(Format("Orbit rig index {0} is not 0, 1 or 2", index));
    return _rigs[static_cast<size_t>(index)];
}

const OrbitRig& FreeLookCamera::GetRig(int index) const { return const_cast<FreeLookCamera*>(this)->GetRig(index); }

Vec3 FreeLookCamera::OrbitOffset(float y) const {
    auto ring = [&](int i) { return Vec3{0.0f, _rigs[i].height, -_rigs[i].radius}; };
    Vec3 bottom = ring(kBottomRig), middle = ring(kMiddleRig), top = ring(kTopRig);
    // Hermite segments bottom-middle and middle-top. With every tangent equal to its segment's
    // chord a segment is the straight line; the curvature bends the tangent at the middle ring
    // towards the Catmull-Rom one, (top - bottom) / 2, which rounds the corner there.
    float c = Clamp01(_settings.splineCurvature);
    Vec3 middleTangent = 0.5f * (top - bottom);
    float t = Clamp01(y);
    if (t <= 0.5f) {
        Vec3 chord = middle - bottom;
        // With the constructor's rings, curvature 0.2 and y = 0.25, s is 0.5: the chord (0, 1.5,
        // -1.5) and end tangent (0, 1.55, -1.15) give about (0, 1.24, -3.29), slightly outside the
        // straight line's (0, 1.25, -3.25).
        return Hermite(bottom, chord, middle, LerpUnclamped(chord, middleTangent, c), 2.0f * t);
    }
    Vec3 chord = top - middle;
    return Hermite(middle, LerpUnclamped(chord, middleTangent, c), top, chord, 2.0f * t - 1.0f);
}

void FreeLookCamera::ResetStages() {
    for (OrbitRig& rig : _rigs) rig.Stages().Reset();
    // The next heading is then taken over whole instead of damped from a stale one; the axes keep
    // their values.
    _hasHeading = false;
}

float FreeLookCamera::UpdateTargetHeading(const StageContext& context) {
    Vec3 forward = ProjectOnPlane(context.follow->Forward(), context.worldUp);
    // Straight up or down has no heading: keep the last one.
    float heading = SqrMagnitude(forward) > 1e-8f ? HeadingOf(forward) : _targetHeading;
    if (!_hasHeading || !context.HasPrevious()) {
        _targetHeading = heading;
    } else {
        // Damping the signed short way round turns 170 to -170 through 20 degrees, not back
        // through 340, and the outer DeltaAngle folds the sum into one turn again.
        _targetHeading = DeltaAngle(0.0f, _targetHeading + Damp(DeltaAngle(_targetHeading, heading),
                                                                 _settings.headingDamping, context.deltaTime));
    }
    _hasHeading = true;
    return _targetHeading;
}

ShotState FreeLookCamera::RigShot(int index, const Vec3& position, const Vec3& lookPoint,
                                  const StageContext& context) {
    OrbitRig& rig = _rigs[static_cast<size_t>(index)];
    ShotState shot;
    shot.rawPosition = position;
    shot.rawRotation = LookRotation(lookPoint - position, context.worldUp);
    shot.fovDegrees = rig.fovDegrees;
    rig.Stages().Run(shot, context, StageSlot::Aim);
    return shot;
}

ShotState FreeLookCamera::ComputeShot(const StageContext& context) {
    // Without a follow target the camera holds its own transform; axes, heading and stages do not
    // advance.
    if (!context.follow) {
        ShotState still;
        still.rawPosition = GetTransform().Position();
        still.rawRotation = GetTransform().Rotation();
        still.fovDegrees = _rigs[kMiddleRig].fovDegrees;
        return still;
    }
    float dt = context.deltaTime > 0.0f ? context.deltaTime : 0.0f;
    AxisInputProvider* input = context.input;
    _xAxis.Update(input ? input->GetAxisValue(AxisInputProvider::kAxisX) : 0.0f, dt);
    _yAxis.Update(input ? input->GetAxisValue(AxisInputProvider::kAxisY) : 0.0f, dt);

    float targetHeading = UpdateTargetHeading(context);
    bool world = _settings.heading == OrbitHeading::World;
    // In World mode X is itself a world heading, so it returns to the target's; otherwise the
    // target's heading is added below and X returns to 0. The axis updates must come first, as
    // they keep the idle time that Recenter tests.
    _xAxis.Recenter(_settings.headingRecentering, world ? targetHeading : 0.0f, dt);
    _yAxis.Recenter(_settings.yAxisRecentering, _settings.yAxisCenter, dt);

    _frameHeading = world ? _xAxis.Value() : DeltaAngle(0.0f, targetHeading + _xAxis.Value());
    Quat frame = AngleAxis(_frameHeading, context.worldUp);
    Vec3 targetPosition = context.follow->Position();
    Vec3 desired = targetPosition + Rotate(frame, OrbitOffset(_yAxis.Value()));
    Vec3 position = desired;
    if (context.HasPrevious()) {
        // The gap is measured in the orbit frame so that each damping component acts on side,
        // height or distance wherever the camera stands on the orbit.
        Vec3 gapLocal = Rotate(Inverse(frame), desired - context.previousRawPosition);
        position = context.previousRawPosition + Rotate(frame, Damp(gapLocal, _settings.positionDamping, context.deltaTime));
    }

    // The two rigs around Y and the weight of the upper one.
    float y = Clamp01(_yAxis.Value());
    int lower = y < 0.5f ? kBottomRig : kMiddleRig;
    int upper = y < 0.5f ? kMiddleRig : kTopRig;
    // Rescales Y within its half: 0.75 lies between middle and top with w = 0.5, and 0.5 gives the
    // middle ring alone.
    float w = y < 0.5f ? 2.0f * y : 2.0f * y - 1.0f;
    Vec3 lookPoint = (context.lookAt ? context.lookAt : context.follow)->Position();
    ShotState a = RigShot(lower, position, lookPoint, context);
    ShotState b = RigShot(upper, position, lookPoint, context);

    ShotState shot;
    shot.rawPosition = position;
    // Raw pose and corrections are blended apart, so the correction offsets stay out of the raw
    // rotation.
    shot.rawRotation = Slerp(a.rawRotation, b.rawRotation, w);
    shot.fovDegrees = Lerp(a.fovDegrees, b.fovDegrees, w);
    shot.positionCorrection = Lerp(a.positionCorrection, b.positionCorrection, w);
    shot.rotationCorrection = Slerp(a.rotationCorrection, b.rotationCorrection, w);
    return shot;
}

}  // namespace engine
