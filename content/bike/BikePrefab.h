#pragma once

#include <filesystem>
#include <memory>

#include "content/bike/BikeTuning.h"
#include "engine/core/Math.h"

namespace engine {
class AnimationLibrary;
class AnimatorController;
class Scene;
class SceneObject;
}  // namespace engine

namespace Content {

// The animator controllers the prefab puts on the shifter and the rider, and the rider's clips.
struct BikeAnimators {
    std::shared_ptr<const engine::AnimatorController> shifter;
    std::shared_ptr<const engine::AnimatorController> rider;
    std::shared_ptr<const engine::AnimationLibrary> riderClips;

    // "Shifter.json", "Rider.json" and "RiderClips.json" from the folder; DataError naming the file
    // when one is missing or malformed.
    static BikeAnimators Load(const std::filesystem::path& folder);
};

// The layer of the bike's own colliders. Not "Ground", so the wheels' suspension casts and the
// landing prediction never hit the bike itself.
int BikeFrameLayer();

// Builds the bike into `scene` with its origin (on the ground midway between the tyre contacts) at
// `surfacePoint` and returns its root object, tagged "Bike":
//
//   Bike          RigidBody, frame BoxCollider, BikeInputProvider, Bike, ComManager
//     RearWheel     "RearWheelCollider": SimWheel, WheelSurfaceDetector
//       Tyre x 8      CapsuleCollider: the tyre's octagon, for falls
//     HeadTube      raked back by the caster angle
//       Steering      Steer
//         FrontWheel    "FrontWheelCollider": SimWheel, WheelSurfaceDetector
//           Tyre x 8
//         Handlebar     CapsuleCollider
//         LeftBrakeLever, RightBrakeLever
//         Shifter       "Shifter": Animator, ShifterEvent
//     Crank         Crank
//       LeftPedal, RightPedal
//     RiderBody     the rider's shape on the bike's body
//       Torso         CapsuleCollider
//       Head          SphereCollider
//     Rider         "Rider": the rider figure (BuildRider), with its hand and foot targets on the
//                   steering and the pedals
//
// Everything is made in one activation batch, so the bike's set-up finds all its parts. The scene
// needs a collider cache before the bike starts.
engine::SceneObject& BuildBike(engine::Scene& scene, const engine::Vec3& surfacePoint,
                               const engine::Quat& rotation, const BikeAnimators& animators,
                               const BikeTuning& tuning = DefaultBikeTuning());

}  // namespace Content
