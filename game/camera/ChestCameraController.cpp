/*
 * Fades a chest camera's damping and soft zone out while the bike is flipping or spinning, and
 * back in afterwards. OnStart records the configured damping, and OnAfterFrame scales those
 * records by one factor, _t, which moves towards 0 or 1.
 */
#include "game/camera/ChestCameraController.h"

#include "engine/camera/FollowBody.h"
#include "engine/camera/ScreenComposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Camera {

void ChestCameraController::OnStart() {
    if (auto* camera = Object().GetComponent<engine::VirtualCamera>()) {
        _composer = camera->Aim<engine::ScreenComposer>();
        _transporter = camera->Body<engine::FollowBody>();
    }
    if (_composer) {
        // Recorded before OnAfterFrame first overwrites the settings; scaling the live values
        // instead would shrink them frame after frame with no way back.
        _screenDamp = engine::Vec2(_composer->Settings().horizontalDamping, _composer->Settings().verticalDamping);
    }
    if (_transporter) {
        const auto& s = _transporter->Settings();
        _rotDamp = engine::Vec3(s.pitchDamping, s.yawDamping, s.rollDamping);
    }
    if (auto* bike = Object().GetComponentInParent<Vehicle::Bike>()) _tricksManager = bike->tricksManager.get();
}

void ChestCameraController::OnAfterFrame() {
    const bool rotating = _tricksManager && (_tricksManager->IsBackflip() || _tricksManager->IsFrontlip() ||
                                             _tricksManager->IsLeftSpin() || _tricksManager->IsRightSpin());
    // Without a tricks manager the target stays 1, which means full damping.
    const float target = rotating ? 0.0f : 1.0f;
    // With a transition time of 0.5 s, a 0.02 s frame moves _t by 0.04, so a full change takes 25
    // frames. A time of zero or less switches at once.
    const float step = TransitionTime > 0.0f ? GetTime().DeltaTime() / TransitionTime : 1.0f;
    _t = engine::MoveTowards(_t, target, step);

    if (_transporter) {
        auto& s = _transporter->Settings();
        s.pitchDamping = _rotDamp.x * _t;
        s.yawDamping = _rotDamp.y * _t;
        s.rollDamping = _rotDamp.z * _t;
    }
    if (_composer) {
        auto& s = _composer->Settings();
        s.horizontalDamping = _screenDamp.x * _t;
        s.verticalDamping = _screenDamp.y * _t;
        // The soft zone scales from a constant, so the composer's own configured size is replaced.
        s.softZoneWidth = kSoftZone * _t;
        s.softZoneHeight = kSoftZone * _t;
    }
}

}  // namespace Scripts::Camera
