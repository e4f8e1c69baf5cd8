#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"
#include "game/respawn/WheelState.h"
#include "game/utilities/TransformState.h"
#include "game/vehicle/BikeData.h"
#include "game/vehicle/ComManager.h"
#include "game/vehicle/TrickType.h"
#include "game/vehicle/WStatus.h"

namespace engine {
class PreferenceStore;
}

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Vehicle::Respawn {

// Enough of the bike's physical state to put the bike back into it: the root's pose, the body's
// velocities and both wheels' suspension and tyre state. Restoring sets the bike down on the ground
// below the recorded position, upright to the surface there.
class RespawnBikeState {
public:
    // Everything of the live bike.
    explicit RespawnBikeState(const Bike& bike);
    // A bare pose: velocities zero, wheels empty.
    RespawnBikeState(const engine::Vec3& position, const engine::Quat& rotation);
    virtual ~RespawnBikeState() = default;

    // A bare pose stored in the preference store under the two keys (a vector and a rotation, one
    // float entry per component), each component falling back to the default's where missing.
    static RespawnBikeState FromPreferences(const engine::PreferenceStore& store, std::string_view positionKey,
                                            std::string_view rotationKey, const RespawnBikeState& fallback);

    // This snapshot's own restore rule: a respawn sets the bike down on the ground below.
    virtual void SetState(Bike& bike) const;
    // After the rider is back on the bike: what riding state the snapshot carries beyond the body
    // and the wheels. A respawn starts the ride afresh, so it has none.
    virtual void SetRidingState(Bike&) const {}

    // What the restore's down ray hits: everything but the "Ignore Raycast" layer and the bike's
    // and the rider's own colliders, which stand wherever the bike last was.
    static engine::LayerMask GroundMask();
    // How far above the recorded position the down ray starts (m).
    static constexpr float kRayLift = 0.5f;

    engine::Vec3 Position{0.0f};
    engine::Quat Rotation = engine::Identity();
    engine::Vec3 Velocity{0.0f};
    engine::Vec3 AngularVelocity{0.0f};  // rad/s
    WheelState FrontWheelState;
    WheelState RearWheelState;

protected:
    void SetWheels(Bike& bike) const;
};

// A snapshot the rollback takes: it also remembers whether the bike was in the air (and the air
// target frame of that moment), and the riding state a step hands on to the next (lean controller,
// brakes, trick flags, wheel status), so that the ride goes on from it as it went on the first
// time. Restoring puts the bike back where it was, in the air if it was in the air.
class RollbackBikeState : public RespawnBikeState {
public:
    explicit RollbackBikeState(const Bike& bike);

    void SetState(Bike& bike) const override;
    void SetRidingState(Bike& bike) const override;

    bool isAirborne = false;
    Utilities::Vector3D::TransformState InterpAirTargetRotation;

    BikeState Riding;
    TrickType Tricks = TrickType::NONE;
    WStatus Status{};
    WStatus PrevStatus{};
    float FrontBrakeTorque = 0.0f;  // the brake controllers' smoothed torques (N·m)
    float RearBrakeTorque = 0.0f;
    engine::Vec3 CenterOfMass{0.0f};  // body space
    std::optional<ComManager::State> CenterOfMassMotion;
};

}  // namespace Scripts::Vehicle::Respawn
