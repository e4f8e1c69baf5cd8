#include "game/respawn/RespawnBikeState.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/preferences/PlayerPrefsCustom.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Vehicle::Respawn {

using engine::Quat;
using engine::Vec3;

RespawnBikeState::RespawnBikeState(const Bike& bike)
    : Position(bike.GetTransform().Position()),
      Rotation(bike.GetTransform().Rotation()),
      Velocity(bike.Main->Velocity()),
      AngularVelocity(bike.Main->AngularVelocity()),
      FrontWheelState(*bike.FrontWheel),
      RearWheelState(*bike.RearWheel) {}

RespawnBikeState::RespawnBikeState(const Vec3& position, const Quat& rotation)
    : Position(position), Rotation(rotation) {}

RespawnBikeState RespawnBikeState::FromPreferences(const engine::PreferenceStore& store, std::string_view positionKey,
                                                   std::string_view rotationKey, const RespawnBikeState& fallback) {
    using Preferences::PlayerPrefsCustom;
    return RespawnBikeState(PlayerPrefsCustom::GetVector3(store, positionKey, fallback.Position),
                            PlayerPrefsCustom::GetQuaternion(store, rotationKey, fallback.Rotation));
}

engine::LayerMask RespawnBikeState::GroundMask() {
    return engine::LayerMask::EverythingExcept({"Ignore Raycast", "BikeFrame", "RagdollColliders", "RiderSpring"});
}

namespace {

// A teleport of the bike's root, which carries the main body: the world takes the pose at once, so
// what reads the body before the next step (the wheels' casts, the rider's body spring) sees
// where it was put.
void Place(Bike& bike, const Vec3& position, const Quat& rotation, const Vec3& velocity, const Vec3& angularVelocity) {
    engine::RigidBody::State body = bike.Main->GetState();
    body.position = position;
    body.rotation = rotation;
    body.velocity = velocity;
    body.angularVelocity = angularVelocity;
    bike.Main->SetState(body);
}

}  // namespace

void RespawnBikeState::SetWheels(Bike& bike) const {
    FrontWheelState.SetState(*bike.FrontWheel);
    RearWheelState.SetState(*bike.RearWheel);
}

void RespawnBikeState::SetState(Bike& bike) const {
    const engine::PhysicsWorld& world = engine::PhysicsWorld::Of(bike.GetRuntime());
    engine::RaycastHit hit;
    // From a little above: a pose recorded on the ground (the bike's root sits between the tyres'
    // contacts) starts the ray on the surface itself, which it would pass through.
    if (world.Raycast(Position + engine::kUp * kRayLift, -engine::kUp, hit, engine::kInfinity, GroundMask())) {
        const Quat tilt = engine::FromToRotation(Rotation * engine::kUp, hit.normal);
        Place(bike, hit.point + hit.normal * (bike.HeightFromGround() + 0.1f), tilt * Rotation, Velocity, AngularVelocity);
    } else {
        Place(bike, Position, Rotation, Velocity, AngularVelocity);
    }
    SetWheels(bike);
}

RollbackBikeState::RollbackBikeState(const Bike& bike)
    : RespawnBikeState(bike),
      isAirborne(bike.wheelsStatus->isBothAir()),
      InterpAirTargetRotation(bike.State.airTargetVectors),
      Riding(bike.State),
      Tricks(bike.tricksManager->Type),
      Status(bike.wheelsStatus->status()),
      PrevStatus(bike.wheelsStatus->prevStatus),
      FrontBrakeTorque(bike.frontBrakeController ? bike.frontBrakeController->BrakeTorque() : 0.0f),
      RearBrakeTorque(bike.rearBrakeController ? bike.rearBrakeController->BrakeTorque() : 0.0f),
      CenterOfMass(bike.Main->CenterOfMass()) {
    if (const auto* com = bike.Object().GetComponent<ComManager>()) CenterOfMassMotion = com->GetState();
}

void RollbackBikeState::SetState(Bike& bike) const {
    // Put back exactly where it was: the pose was a valid one of this static world, and lifting it
    // off the ground would let the springs extend in the first step and drop the bike back.
    if (isAirborne) {
        Place(bike, Position, InterpAirTargetRotation.Rotation, Velocity, Vec3(0.0f));
    } else {
        Place(bike, Position, Rotation, Velocity, AngularVelocity);
    }
    SetWheels(bike);
}

void RollbackBikeState::SetRidingState(Bike& bike) const {
    bike.State = Riding;
    bike.tricksManager->Type = Tricks;
    bike.wheelsStatus->RestoreStatus(Status, PrevStatus);
    if (bike.frontBrakeController) bike.frontBrakeController->SetBrakeTorque(FrontBrakeTorque);
    if (bike.rearBrakeController) bike.rearBrakeController->SetBrakeTorque(RearBrakeTorque);
    bike.Main->SetCenterOfMass(CenterOfMass);
    auto* com = bike.Object().GetComponent<ComManager>();
    if (com && CenterOfMassMotion) com->SetState(*CenterOfMassMotion);
    // The wheels' torques of that step (the restore of the bike's riding state holds the brakes).
    FrontWheelState.SetState(*bike.FrontWheel);
    RearWheelState.SetState(*bike.RearWheel);
}

}  // namespace Scripts::Vehicle::Respawn
