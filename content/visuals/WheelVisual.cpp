#include "content/visuals/WheelVisual.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"

namespace Content::Visuals {

void WheelVisual::OnAfterFrame() { Place(GetTime().DeltaTime()); }

void WheelVisual::Place(float deltaTime) {
    if (!Wheel) return;
    // r rpm = 6r degrees per second; positive rolls forward, which is a positive turn about the
    // axle (right) in the left-handed frame: the top of the wheel moves towards +z.
    _spinAngle = engine::Repeat(_spinAngle + 6.0f * Wheel->Rpm() * deltaTime, 360.0f);
    const engine::Transform& wheelFrame = Wheel->Object().transform;
    const engine::Vec3 centre = Wheel->WheelCenter();
    GetTransform().SetPositionAndRotation(centre,
                                          wheelFrame.Rotation() * engine::AngleAxis(_spinAngle, engine::kRight));
    if (ForkLowers && SteeringFrame) ForkLowers->SetPositionAndRotation(centre, SteeringFrame->Rotation());
}

}  // namespace Content::Visuals
