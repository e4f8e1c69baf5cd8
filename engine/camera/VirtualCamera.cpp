/*
 * Seeds a shot with the object's transform and the lens angle, then lets the stages rewrite it in
 * place.
 */
#include "engine/camera/VirtualCamera.h"

#include "engine/scene/Transform.h"

namespace engine {

ShotState VirtualCamera::ComputeShot(const StageContext& context) {
    ShotState shot;
    shot.rawPosition = GetTransform().Position();
    shot.rawRotation = GetTransform().Rotation();
    shot.fovDegrees = _lens.fovDegrees;
    _stages.Run(shot, context);
    return shot;
}

}  // namespace engine
