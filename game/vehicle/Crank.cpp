/*
 * Turns the crank either towards a fixed angle or at a given speed, and measures its angle and rpm
 * after each physics step. RotateTo compares its goal with that measured angle, so it relies on
 * the last measurement.
 */
#include "game/vehicle/Crank.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/utilities/ExtensionMethods.h"

namespace Scripts::Vehicle {

using engine::Quat;
using engine::Vec3;

void Crank::OnCreate() {
    _prevLocalRotation = GetTransform().LocalRotation();
}

void Crank::OnAfterPhysicsStep() {
    Measure(GetTime().FixedDeltaTime());
}

void Crank::Measure(float deltaTime) {
    engine::Transform& t = GetTransform();
    if (deltaTime > 0.0f) {
        const Vec3 omega =
            Utilities::ExtensionMethods::AngularVelocity(t.LocalRotation(), _prevLocalRotation, deltaTime);
        // A magnitude has no sign, so the rpm does not show the direction of turning.
        _rpm = engine::Magnitude(omega) * s_radsToRpm;
    }
    _prevLocalRotation = t.LocalRotation();
    const Vec3 parentUp = t.Parent() ? t.Parent()->Up() : engine::kUp;
    _angle = engine::SignedAngle(t.Up(), parentUp, -t.Right());
    if (_angle < 0.0f) _angle += 360.0f;
}

void Crank::RotateTo(float angle) {
    if (angle == _angle) return;
    engine::Transform& t = GetTransform();
    const Quat target = engine::AngleAxis(angle, engine::kRight);
    // A quaternion and its negative are the same rotation, hence both signs; within about 0.16
    // degrees the crank snaps to the goal.
    if (engine::Dot(t.LocalRotation(), target) > 0.999999f ||
        engine::Dot(t.LocalRotation(), target) < -0.999999f) {
        t.SetLocalRotation(target);
        return;
    }
    t.SetLocalRotation(engine::RotateTowards(t.LocalRotation(), target, s_maxRotationDelta));
}

void Crank::RotateToRpm(float rpm) {
    engine::Transform& t = GetTransform();
    // One rpm is 6 degrees per second: 60 rpm over 0.02 s adds 7.2 degrees.
    t.SetLocalRotation(t.LocalRotation() *
                       engine::AngleAxis(rpm * 6.0f * GetTime().DeltaTime(), engine::kRight));
}

}  // namespace Scripts::Vehicle
