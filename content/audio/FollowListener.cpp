/*
 * Trails a target from a set height and distance, facing it, along a smoothed copy of the target's
 * level heading. The start snaps the heading to the target's; after that each frame eases it and
 * places the object from it.
 */
#include "content/audio/FollowListener.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace Content::Audio {

namespace {
// Gives zero for a nearly vertical vector, which callers take as "keep the old heading".
engine::Vec3 Flat(const engine::Vec3& v) {
    const engine::Vec3 f(v.x, 0.0f, v.z);
    const float m = engine::Magnitude(f);
    return m > 1e-4f ? f / m : engine::Vec3(0.0f);
}
}  // namespace

void FollowListener::OnStart() {
    if (!Target) return;
    const engine::Vec3 f = Flat(Target->transform.Forward());
    if (engine::SqrMagnitude(f) > 0.0f) _heading = f;
    Place(0.0f);
}

void FollowListener::OnAfterFrame() { Place(GetTime().UnscaledDeltaTime()); }

void FollowListener::Place(float dt) {
    if (!Target) return;
    const engine::Vec3 f = Flat(Target->transform.Forward());
    if (engine::SqrMagnitude(f) > 0.0f && dt > 0.0f) {
        // First-order lag of the heading: after HeadingLag seconds 63 % of a turn is followed.
        const float k = 1.0f - std::exp(-dt / HeadingLag);
        // Blending opposite headings halfway gives almost no length and so no direction; the old
        // heading then stays.
        const engine::Vec3 h = _heading + (f - _heading) * k;
        if (engine::SqrMagnitude(h) > 1e-8f) _heading = engine::Normalized(h);
    }
    const engine::Vec3 target = Target->transform.Position();
    const engine::Vec3 position = target - _heading * Distance + engine::Vec3(0.0f, Height, 0.0f);
    GetTransform().SetPosition(position);
    GetTransform().SetRotation(engine::LookRotation(target - position, engine::kUp));
}

}  // namespace Content::Audio
