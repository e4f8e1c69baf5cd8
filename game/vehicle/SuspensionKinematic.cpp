/*
 * Poses the visible rear suspension from the positions of other scene objects. The start-up pass
 * records how far each stretching part lies from its target; each later pass moves the swing arm
 * to the wheel, aims the parts, then scales them by current distance over recorded distance. Parts
 * and targets are paired by index, and a null object or a missing partner skips that pair.
 */
#include "game/vehicle/SuspensionKinematic.h"

#include "engine/scene/SceneObject.h"

namespace Scripts::Vehicle {

using engine::SceneObject;
using engine::Vec3;

namespace {

float RestDistance(const SceneObject* object, const SceneObject* target) {
    if (!object || !target) return 0.0f;
    return engine::Distance(object->transform.Position(), target->transform.Position());
}

void LookAt(SceneObject* object, const SceneObject* target, const Vec3& up) {
    if (!object || !target) return;
    Vec3 forward = target->transform.Position() - object->transform.Position();
    // A target on top of its object has no direction; keep the last orientation.
    if (engine::SqrMagnitude(forward) == 0.0f) return;
    object->transform.SetRotation(engine::LookRotation(forward, up));
}

// A rest distance of 0 would divide by zero; the model places every target apart from its
// object, so such a part is simply left unstretched.
void Stretch(SceneObject* object, const SceneObject* target, float rest) {
    if (!object || !target || !(rest > 0.0f)) return;
    Vec3 s = object->transform.LocalScale();
    // Set from the rest distance rather than multiplied onto the last scale, so nothing
    // accumulates over frames: a rest of 0.2 m and a distance of 0.25 m give 1.25 every time.
    s.z = engine::Distance(object->transform.Position(), target->transform.Position()) / rest;
    object->transform.SetLocalScale(s);
}

}  // namespace

void SuspensionKinematic::OnStart() {
    // Sized to the hoses, not the targets: a hose without a target keeps 0, which Stretch takes as
    // a sign to leave it alone.
    HosesRestScale.assign(Hoses.size(), 0.0f);
    for (size_t i = 0; i < Hoses.size() && i < HosesTargets.size(); ++i) {
        HosesRestScale[i] = RestDistance(Hoses[i], HosesTargets[i]);
    }
    ChainRestScale.assign(Chain.size(), 0.0f);
    for (size_t i = 0; i < Chain.size() && i < ChainTargets.size(); ++i) {
        ChainRestScale[i] = RestDistance(Chain[i], ChainTargets[i]);
    }
    CoilRestScale = RestDistance(Coil, CoilTarget);
    FrontBrakeHoseRestScale = RestDistance(FrontBrakeHose, FrontBrakeHoseTarget);
}

void SuspensionKinematic::UpdateKinematics() {
    const Vec3 up = GetTransform().Up();
    if (FrameRearWheel && RearWheelTransform) {
        // Moved before it is aimed, because LookAt takes its direction from the object's current
        // position.
        FrameRearWheel->transform.SetPosition(RearWheelTransform->transform.Position());
    }
    LookAt(FrameRearWheel, FrameRearWheelTarget, up);
    for (size_t i = 0; i < SuspensionLinks.size() && i < SuspensionLinksTargets.size(); ++i) {
        LookAt(SuspensionLinks[i], SuspensionLinksTargets[i], up);
    }
    for (size_t i = 0; i < Hoses.size() && i < HosesTargets.size(); ++i) {
        SceneObject* parent = Hoses[i] ? Hoses[i]->Parent() : nullptr;
        // The parent's forward axis settles the hose's roll about its own length; a hose without a
        // parent uses the world's.
        LookAt(Hoses[i], HosesTargets[i], parent ? parent->transform.Forward() : engine::kForward);
    }
    for (size_t i = 0; i < Chain.size() && i < ChainTargets.size(); ++i) {
        // A segment's own up axis from before the turn serves as the reference, so its roll
        // carries over from frame to frame.
        if (Chain[i]) LookAt(Chain[i], ChainTargets[i], Chain[i]->transform.Up());
    }
    // The third bound covers a call made before OnStart, when no rest distances exist yet and
    // nothing may be stretched.
    for (size_t i = 0; i < Hoses.size() && i < HosesTargets.size() && i < HosesRestScale.size(); ++i) {
        Stretch(Hoses[i], HosesTargets[i], HosesRestScale[i]);
    }
    for (size_t i = 0; i < Chain.size() && i < ChainTargets.size() && i < ChainRestScale.size(); ++i) {
        Stretch(Chain[i], ChainTargets[i], ChainRestScale[i]);
    }
    Stretch(Coil, CoilTarget, CoilRestScale);
    Stretch(FrontBrakeHose, FrontBrakeHoseTarget, FrontBrakeHoseRestScale);
}

}  // namespace Scripts::Vehicle
