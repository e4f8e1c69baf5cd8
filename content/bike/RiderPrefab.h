#pragma once

#include <memory>

#include "engine/anim/Skeleton.h"
#include "engine/core/Math.h"

namespace engine {
class AnimationLibrary;
class AnimatorController;
class SceneObject;
}  // namespace engine

namespace Content {

// Tuning of the rider: proportions are in RiderSkeleton; these are the controller's and the body
// spring's values.
struct RiderTuning {
    float lowRpm = 20.0f;   // crank speed at the easy end of the pedalling blend (rpm)
    float highRpm = 90.0f;  // crank speed at the hard end (rpm)
    float headWeight = 1.0f;
    float spineWeight = 0.35f;
    float steerWeight = 0.3f;
    engine::Vec2 lookVelocityClamp{20.0f, 30.0f};  // ground look limits: pitch, yaw (degrees)

    // Body spring (no gravity: only the bike's accelerations move the body). Sway: natural
    // frequency 2.2 Hz, damping ratio 0.55, within 0.2 m along each axis. Tilt: 2.8 Hz, damping
    // ratio 0.6.
    float springLinearHz = 2.2f;
    float springLinearDamping = 0.55f;
    float springAngularHz = 2.8f;
    float springAngularDamping = 0.6f;
    float springLimit = 0.2f;          // m; halved by the controller while a jump is preloaded
    float springAngleLimit = 12.0f;    // degrees either way about each axis
    engine::Vec3 springCoM{0.0f, 1.05f, -0.2f};  // bike frame: about the rider's belly (m)
};

// The rider's skeleton: a 1.78 m rider with the bike's origin (the ground between the wheels) as
// its model origin, the hips over the saddle. Bones point along their limbs; every bone's rest
// frame is the bike's (x right, y up, z forward) except the feet, whose frame has z up and y
// forward, the frame the planted-foot rotation gives a foot on the ground.
std::shared_ptr<const engine::Skeleton> RiderSkeleton();

// The foot bones' rest rotation (see RiderSkeleton).
engine::Quat RiderFootFrame();

// Builds the rider on the bike built by BuildBike (found by its parts' names under `bike`):
//
//   Rider            "Rider": Animator, Humanoid, Biker; bone objects Hips .. RightToes below it,
//                    the limbs tagged "RagdollLimbs", the feet "Feet", the fingers "Fingers", all on
//                    the layer "RagdollColliders"
//   Steering/LHT, RHT         hand targets on the grips
//   Left/RightPedal/LFTRotator, RFTRotator / LFT, RFT   foot tilt pivots and foot targets
//
// Throws NotFoundError naming a part the bike lacks.
engine::SceneObject& BuildRider(engine::SceneObject& bike, std::shared_ptr<const engine::AnimatorController> controller,
                                std::shared_ptr<const engine::AnimationLibrary> clips,
                                const RiderTuning& tuning = {});

}  // namespace Content
