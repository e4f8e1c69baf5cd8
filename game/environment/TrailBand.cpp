/*
 * Rebuilds a tape's line from its poles' tie points each frame, and fits each pole's collider and
 * joint to the ground once at start.
 */
#include "game/environment/TrailBand.h"

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace Scripts::Scenes {

void TrailBand::OnCreate() {
    _band = Object().GetComponent<engine::LineRenderer>();
    if (!_band) {
        throw engine::NotFoundError(
            engine::Format("A {0} component must be attached to the object of {1}", "LineRenderer", "TrailBand"));
    }
}

void TrailBand::Follow() {
    std::vector<engine::Vec3> points;
    for (engine::SceneObject* pole : Object().Children()) {
        // A pole without a child has no tie point, so the tape runs straight between its
        // neighbours.
        if (pole->Children().empty()) continue;
        points.push_back(pole->Children().front()->transform.Position());
    }
    _band->useWorldSpace = true;
    _band->SetPositions(std::move(points));
}

void TrailBandPole::OnCreate() {
    _collider = Object().GetComponent<engine::BoxCollider>();
    _joint = Object().GetComponent<engine::ConfigurableJoint>();
}

void TrailBandPole::OnStart() {
    const engine::Transform& t = GetTransform();
    const engine::Vec3 f = t.TransformDirection(engine::Vec3(0.0f, 0.0f, 1.0f));
    engine::Vec3 base(0.0f);
    engine::RaycastHit hit;
    // The ray starts 1.95 up the pole and runs 2 units back, ending 0.05 past the foot. Without a
    // hit, base stays at the foot.
    if (engine::PhysicsWorld::Of(GetRuntime()).Raycast(t.Position() + f * 1.95f, -f, hit, kLength)) {
        base = t.InverseTransformPoint(hit.point);
    }
    const float z0 = base.z + 0.05f;
    if (_collider) {
        const engine::Vec3 c = _collider->Center(), s = _collider->Size();
        // The centre is the midpoint of z0 and the tip, (z0 + 2) / 2. With the ground at z 0.3, z0
        // is 0.35, the centre 1.175 and the length 1.65, so the box spans 0.35 to 2.
        _collider->SetCenterAndSize(engine::Vec3(c.x, c.y, z0 * 0.5f + 1.0f), engine::Vec3(s.x, s.y, kLength - z0));
    }
    if (_joint) _joint->SetAnchor(engine::Vec3(0.0f, 0.0f, base.z));
}

}  // namespace Scripts::Scenes
