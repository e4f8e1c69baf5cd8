#pragma once

#include "engine/core/Math.h"
#include "game/vehicle/BikeData.h"

namespace engine {
class RigidBody;
class Transform;
}  // namespace engine
namespace Scripts::Input {
class BikeInputProvider;
}

namespace Scripts::Vehicle {

class TricksManager;
class WheelsStatus;

// What the bike's own parts (the steering, the trick flags) read of the bike, so that they need
// not know `Bike` itself: its settings and state, the body, the input and the few derived readings.
// `Bike` implements it; the steering finds it on its object's ancestors.
class BikeView {
public:
    static constexpr float STILLTHRESHOLD = 0.2f;  // speed below which the bike counts as still (m/s)

    virtual const BikeSettings& GetSettings() const = 0;
    virtual BikeState& GetState() = 0;
    virtual engine::RigidBody& Body() const = 0;
    virtual engine::Transform& BikeTransform() const = 0;
    // Null before the bike starts.
    virtual ::Scripts::Input::BikeInputProvider* InputProvider() const = 0;
    virtual TricksManager& Tricks() const = 0;
    virtual WheelsStatus& Status() const = 0;

    virtual bool IsStill() const = 0;
    virtual engine::Vec3 LocalVelocity() const = 0;
    virtual float AirTimeAtTakeoff() const = 0;

protected:
    ~BikeView() = default;
};

}  // namespace Scripts::Vehicle
