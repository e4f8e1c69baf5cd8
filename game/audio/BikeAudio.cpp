/*
 * Samples the bike on each physics step and stores pedalling and ground contact in two properties,
 * whose change events run the registered actions. Pausing and resuming go through separate lists,
 * called in the order of registration. No action is ever removed, so whatever it captures must
 * stay valid as long as the hub can call it.
 */
#include "game/audio/BikeAudio.h"

#include "engine/core/Errors.h"
#include "engine/scene/SceneObject.h"
#include "game/input/BikeInputProvider.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Vehicle::Audio {

void BikeAudio::OnCreate() {
    _bike = Object().GetComponent<Bike>();
    if (!_bike) throw engine::MissingComponentError("A Bike component must be attached to a parent Scenelet");
}

void BikeAudio::OnPhysicsStep() {
    const WStatus status = _bike->wheelsStatus->status();
    const bool grounded = IsGrounded(status);
    const bool pedal = _bike->Input && _bike->Input->Pedal() > 0.0f;
    const bool fakie = HasAny(_bike->tricksManager->Type, TrickType::FAKIE);
    // Riding fakie counts as pedalling even without pedal input; in the air neither counts.
    _isPedalling.SetValue(grounded && (pedal || fakie));
    _landed.SetValue(grounded);
}

void BikeAudio::RegisterLanding(std::function<void()> action) {
    _landed.OnChanged += [action = std::move(action)](bool landed) {
        if (landed) action();
    };
}

void BikeAudio::RegisterPedalBegin(std::function<void()> action) {
    _isPedalling.OnChanged += [action = std::move(action)](bool pedalling) {
        if (pedalling) action();
    };
}

void BikeAudio::RegisterPedalEnd(std::function<void()> action) {
    _isPedalling.OnChanged += [action = std::move(action)](bool pedalling) {
        if (!pedalling) action();
    };
}

void BikeAudio::Pause() {
    for (auto& a : _pauseAudio) a();
}

void BikeAudio::Resume() {
    for (auto& a : _resumeAudio) a();
}

}  // namespace Scripts::Vehicle::Audio
