/*
 * Stands the swing arm on the rear wheel, turns it to face the pivot, and scales the shock's z by
 * its current length over the length measured at start.
 */
#include "content/visuals/SwingArmVisual.h"

#include "engine/scene/SceneObject.h"

namespace Content::Visuals {

void SwingArmVisual::OnStart() {
    Place();
    // Measured after Place has moved the arm; that first call skips the shock because the rest
    // length is still zero. Rest 0.2, length 0.15 gives scale 0.75.
    if (Shock && ShockMount) _shockRest = engine::Distance(Shock->Position(), ShockMount->Position());
}

void SwingArmVisual::Place() {
    if (!RearWheel || !Pivot) return;
    engine::Transform& t = GetTransform();
    const engine::Vec3 up = t.Parent() ? t.Parent()->Up() : engine::kUp;
    t.SetPosition(RearWheel->Position());
    const engine::Vec3 toPivot = Pivot->Position() - RearWheel->Position();
    if (engine::SqrMagnitude(toPivot) > 0.0f) t.SetRotation(engine::LookRotation(toPivot, up));

    if (!Shock || !ShockMount || _shockRest <= 0.0f) return;
    const engine::Vec3 span = ShockMount->Position() - Shock->Position();
    const float length = engine::Magnitude(span);
    if (length <= 0.0f) return;
    Shock->SetRotation(engine::LookRotation(span, up));
    const engine::Vec3 s = Shock->LocalScale();
    Shock->SetLocalScale(engine::Vec3(s.x, s.y, length / _shockRest));
}

}  // namespace Content::Visuals
