/*
 * Moves the bike and its rider to a saved state, either at once or as a routine behind a fade.
 * Input actions and outside callers all end in StartRespawnToState, which starts Sequence; that
 * fades out, freezes physics, places the bike, fades in, places it once more and lets the world
 * go. BeforeRespawn and AfterRespawn bracket the work, switching input and the rollback recording
 * and telling the listeners. The _respawning flag keeps a second sequence from starting in
 * between.
 */
#include "game/respawn/Respawn.h"


#include "engine/core/Errors.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/vehicle/SimWheel.h"
#include "game/audio/AudioFader.h"
#include "game/input/PositionInputProvider.h"
#include "game/preferences/PlayerPrefsCustom.h"
#include "game/respawn/RiderRecovery.h"
#include "game/respawn/RollbackRecorder.h"
#include "game/ui/ScreenFader.h"
#include "game/utilities/PhysicsSteps.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Vehicle::Respawn {

namespace {

// Null means either that no object has the tag or that the object lacks the component; OnCreate
// reports both with the same error.
template <class T>
T* FindOnTagged(engine::Runtime& runtime, const char* tag) {
    engine::SceneObject* object = runtime.Scenes().FindWithTag(tag);
    return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace

void Respawn::OnCreate() {
    _bike = FindOnTagged<Bike>(GetRuntime(), "Bike");
    if (!_bike) throw engine::NullReferenceError("A Bike component must be attached to the object tagged \"Bike\"");
    _crashScript = FindOnTagged<RiderRecovery>(GetRuntime(), "Rider");
    if (!_crashScript) {
        throw engine::NullReferenceError("A CrashManager component must be attached to the object tagged \"Rider\"");
    }
    _rollbackRecorder = Object().GetComponent<RollbackRecorder>();
    if (!_rollbackRecorder) {
        throw engine::MissingComponentError("A RollbackRecorder component must be attached to " + Object().Name());
    }
    const engine::Transform& root = _bike->GetTransform();
    _defaultState = std::make_shared<const RespawnBikeState>(root.Position(), root.Rotation());
    // Needs _defaultState, made just above, as the fallback for the stored marker.
    _markerState = std::make_shared<const RespawnBikeState>(RespawnBikeState::FromPreferences(
        engine::PreferenceStore::Instance(), kMarkerPositionKey, kMarkerRotationKey, *_defaultState));
}

void Respawn::OnStart() {
    _positionInput = Object().GetComponent<Input::PositionInputProvider>();
    if (_positionInput) {
        const std::pair<engine::InputAction*, std::function<void()>> handlers[4] = {
            {_positionInput->Respawn, [this] { StartRespawnToDefault(); }},
            {_positionInput->RespawnToMarker, [this] { StartRespawnToMarker(); }},
            {_positionInput->SetMarker, [this] { SetMarker(); }},
            {_positionInput->Rollback, [this] { StartRollback(); }},
        };
        for (int i = 0; i < 4; ++i) {
            engine::InputAction* action = handlers[i].first;
            // An action the provider does not offer leaves its subscription slot empty, which
            // OnDestroy skips.
            if (!action) continue;
            _subscriptions[i].action = action;
            // The handlers capture this, so the id is kept for OnDestroy to remove them before the
            // component is gone.
            _subscriptions[i].id = action->OnPerformed().Add(
                [handler = handlers[i].second](const engine::InputActionContext&) { handler(); });
        }
    }
    // The first placement has no fade and no BeforeRespawn. AfterRespawn still enables input,
    // starts the recording and calls the completion listeners, but the count stays at 0 because
    // _respawning is false.
    RespawnBike(*_defaultState);
    AfterRespawn();
}

void Respawn::OnDestroy() {
    for (Subscription& s : _subscriptions) {
        if (s.action) s.action->OnPerformed().Remove(s.id);
        s = {};
    }
    // A sequence cut short must not leave the world frozen.
    if (_respawning) {
        if (auto* world = engine::PhysicsWorld::Find(GetRuntime())) world->SetAutoSimulation(true);
    }
}

void Respawn::StartRespawnToDefault() { StartRespawnToState(_defaultState); }

void Respawn::StartRespawnToMarker() { StartRespawnToState(_markerState); }

void Respawn::StartRespawnToState(const RespawnBikeState& state) {
    // The sequence runs on over many steps after this call returns, so it gets its own copy and
    // not the caller's reference.
    StartRespawnToState(std::make_shared<const RespawnBikeState>(state));
}

void Respawn::StartRespawnToState(std::shared_ptr<const RespawnBikeState> state) {
    if (_respawning || !state) return;
    _sequence = StartRoutine(Sequence(std::move(state)));
}

void Respawn::SetMarker() {
    const engine::Transform& root = _bike->GetTransform();
    // A new object replaces the old one, which is never altered, so a sequence already heading for
    // the previous marker keeps its target through its own shared pointer.
    _markerState = std::make_shared<const RespawnBikeState>(root.Position(), root.Rotation());
    engine::PreferenceStore& store = engine::PreferenceStore::Instance();
    Preferences::PlayerPrefsCustom::SetVector3(store, kMarkerPositionKey, _markerState->Position);
    Preferences::PlayerPrefsCustom::SetQuaternion(store, kMarkerRotationKey, _markerState->Rotation);
}

void Respawn::StartRollback() {
    std::shared_ptr<const RollbackBikeState> snapshot;
    try {
        snapshot = _rollbackRecorder->RollbackOfSeconds(5.0f);
    } catch (const engine::IndexOutOfRangeError&) {
        return;  // nothing recorded yet: nothing to roll back to
    }
    StartRespawnToState(std::move(snapshot));
}

int Respawn::FadeSteps() const { return Utilities::PhysicsSteps(GetRuntime(), FadeDuration); }

// The picture and the sound fade on unscaled time, frame by frame; what the world sees (when it
// freezes, when the bike is placed, when it moves again) is counted in physics steps, so that the
// same ride gives the same result at any frame rate.
engine::Routine Respawn::Sequence(std::shared_ptr<const RespawnBikeState> state) {
    BeforeRespawn();
    engine::Runtime& runtime = GetRuntime();
    UI::ScreenFader& screen = UI::ScreenFader::Instance(runtime);
    Audio::AudioFader::Instance(runtime).FadeOut(FadeDuration);
    screen.FadeOut(FadeDuration);
    // The wait is counted in physics steps, so it does not depend on when the fader finishes its
    // picture.
    for (int i = FadeSteps(); i > 0; --i) co_await engine::NextPhysicsStep{};

    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(runtime);
    // Frozen before the placement, so that no automatic physics step carries the bike away from
    // the snapshot while the picture fades in.
    world.SetAutoSimulation(false);
    RespawnBike(*state);

    Audio::AudioFader::Instance(runtime).FadeIn(FadeDuration);
    screen.FadeIn(FadeDuration);
    for (int i = FadeSteps(); i > 0; --i) co_await engine::NextPhysicsStep{};

    // The steps of the frozen fade-in ran the bike's controllers against a world that stood
    // still; the ride goes on from the snapshot itself, not from what they made of it.
    Place(*state, false);
    // Called while the world still stands, so listeners see the bike exactly as placed and the
    // recording is on again before physics moves.
    AfterRespawn();
    world.SetAutoSimulation(true);
}

void Respawn::BeforeRespawn() {
    // Set before the listeners run, so a respawn requested from one of them is dropped.
    _respawning = true;
    // Stopped for the whole sequence, so that the fade and the jump to the new pose do not enter
    // the rollback history.
    _rollbackRecorder->StopRecording();
    SetInputEnabled(false);
    _onRespawnStart.Invoke();
}

void Respawn::AfterRespawn() {
    SetInputEnabled(true);
    _onRespawnCompleted.Invoke();
    _rollbackRecorder->StartRecording();
    // The count and the flag change after the listeners have run: during a sequence's completion
    // callbacks Respawning() is still true and RespawnCount() does not yet include it.
    if (_respawning) ++_respawnCount;
    _respawning = false;
}

void Respawn::SetInputEnabled(bool enabled) {
    auto* input = GetRuntime().FindService<engine::InputSystem>();
    engine::InputActionAsset* actions = input ? input->Actions() : nullptr;
    // Without an input system or an action asset there is nothing to switch, and the respawn goes
    // on. Otherwise the whole asset is switched, not single actions.
    if (!actions) return;
    if (enabled) {
        actions->Enable();
    } else {
        actions->Disable();
    }
}

void Respawn::RespawnBike(const RespawnBikeState& state) { Place(state, true); }

// The order matters. The wheels' own simulation is off while the body is moved and comes back
// last, at the final pose. SetRidingState follows DeRagdoll, so the snapshot has the last word
// over anything the rider's recovery changes.
void Respawn::Place(const RespawnBikeState& state, bool restoreRider) {
    _bike->FrontWheel->SetSelfSimulation(false);
    _bike->RearWheel->SetSelfSimulation(false);
    _bike->Main->SetKinematic(true);
    _bike->Main->SetKinematic(false);
    state.SetState(*_bike);
    // Forces added while the world stood still would all act in its next step.
    _bike->Main->ClearForces();
    // The second placement of a sequence skips this, as the first has already restored the rider.
    if (restoreRider) _crashScript->DeRagdoll();
    state.SetRidingState(*_bike);
    _bike->FrontWheel->SetSelfSimulation(true);
    _bike->RearWheel->SetSelfSimulation(true);
}

// The token is the only handle for taking the callback off again, so a listener that may go before
// this component must keep it.
Utilities::CallbackToken Respawn::RegisterOnRespawnStart(Callback callback) {
    return _onRespawnStart.Add(std::move(callback));
}

void Respawn::UnregisterOnRespawnStart(Utilities::CallbackToken token) { _onRespawnStart.Remove(token); }

// These callbacks also run for the first placement in OnStart, which has no matching start
// callback; a listener that pairs the two must allow for that.
Utilities::CallbackToken Respawn::RegisterOnRespawnComplete(Callback callback) {
    return _onRespawnCompleted.Add(std::move(callback));
}

void Respawn::UnregisterOnRespawnComplete(Utilities::CallbackToken token) { _onRespawnCompleted.Remove(token); }

}  // namespace Scripts::Vehicle::Respawn
