/*
 * Switches between cameras by priority and feeds the bike's forward speed into the live camera's
 * shake. OnCreate finds the bike, and OnStart collects the shake stages, restores the stored
 * choice and subscribes to the cycle action. Every switch, whether from input, code or start-up,
 * goes through SetActiveCamera, which keeps the index valid and stores it. The active index
 * selects from both CameraList and the collected stages, so the two must stay in the same order.
 */
#include "game/camera/Cameras.h"

#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/PerlinShake.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Camera {

Cameras::Type Cameras::TypeOf(std::string_view name) {
    if (name.find("Chest") != std::string_view::npos) return Type::CHEST;
    if (name.find("Head") != std::string_view::npos) return Type::HEAD;
    if (name.find("Follow") != std::string_view::npos) return Type::FOLLOW;
    return Type::OTHER;
}

void Cameras::OnCreate() {
    engine::SceneObject* bikeObject = GetRuntime().Scenes().FindWithTag("Bike");
    _bike = bikeObject ? bikeObject->GetComponent<Vehicle::Bike>() : nullptr;
    // UpdateCameraNoises uses the bike without a check, so start-up fails here if there is none.
    if (!_bike) {
        throw engine::NullReferenceError(
            engine::Format("A {0} component must be on the object tagged \"Bike\" for {1}", "Bike", "Cameras"));
    }
}

void Cameras::OnStart() {
    _cameraNoises.clear();
    for (engine::VirtualCameraBase* camera : CameraList) {
        camera->SetPriority(0);
        // An entry is added even for a camera without shake, which keeps the indices in line with
        // CameraList.
        _cameraNoises.push_back(GetCameraNoises(*camera));
    }
    SetActiveCamera(engine::PreferenceStore::Instance().GetInt(kActiveCameraKey, 0));

    engine::InputSystem* input = GetRuntime().FindService<engine::InputSystem>();
    _cameraCycleAction = input ? input->FindAction(kCycleAction) : nullptr;
    if (_cameraCycleAction) {
        // The handler captures this object, so its id is kept for OnDestroy to remove it.
        _cycleSubscription = _cameraCycleAction->OnPerformed().Add(
            [this](const engine::InputActionContext& context) { NextCamera(context); });
    }
}

void Cameras::OnDestroy() {
    if (_cameraCycleAction) _cameraCycleAction->OnPerformed().Remove(_cycleSubscription);
    _cameraCycleAction = nullptr;
}

void Cameras::NextCamera(const engine::InputActionContext&) { NextCamera(); }

// Stepping past the last camera is fine, as SetActiveCamera wraps the index to 0.
void Cameras::NextCamera() { SetActiveCamera(_activeCamera + 1); }

// Does nothing for an empty list, leaving the stored choice as it was.
void Cameras::SetActiveCamera(int index) {
    const int count = static_cast<int>(CameraList.size());
    if (count == 0) return;
    // The old camera is lowered before the new one is raised, so choosing the active camera again
    // still leaves it at priority 1.
    if (_activeCamera >= 0 && _activeCamera < count) CameraList[static_cast<size_t>(_activeCamera)]->SetPriority(0);
    // A negative stored index (a hand-edited file) wraps like a positive one instead of indexing
    // outside the list.
    _activeCamera = ((index % count) + count) % count;
    engine::VirtualCameraBase& active = *CameraList[static_cast<size_t>(_activeCamera)];
    active.SetPriority(1);
    _activeCameraType = TypeOf(active.Object().Name());
    engine::PreferenceStore::Instance().SetInt(kActiveCameraKey, _activeCamera);
}

// A plain camera yields at most one stage and a free-look camera up to one for each of its three
// rigs; other kinds yield an empty list and so get no shake.
std::vector<engine::PerlinShake*> Cameras::GetCameraNoises(engine::VirtualCameraBase& camera) {
    std::vector<engine::PerlinShake*> noises;
    if (auto* plain = dynamic_cast<engine::VirtualCamera*>(&camera)) {
        if (auto* noise = plain->Noise<engine::PerlinShake>()) noises.push_back(noise);
    } else if (auto* freeLook = dynamic_cast<engine::FreeLookCamera*>(&camera)) {
        for (int rig = 0; rig < 3; ++rig) {
            if (auto* noise = freeLook->GetRig(rig).Noise<engine::PerlinShake>()) noises.push_back(noise);
        }
    }
    return noises;
}

void Cameras::OnFrame() { UpdateCameraNoises(); }

void Cameras::UpdateCameraNoises() {
    // The index can't be negative, so only the upper end needs checking, for instance when cameras
    // were added after the start.
    if (_cameraNoises.empty() || _activeCamera >= static_cast<int>(_cameraNoises.size())) return;
    // At 5 m/s forward both gains are 0.5.
    const float gain = kShakePerSpeed * _bike->LocalVelocity().z;
    for (engine::PerlinShake* noise : _cameraNoises[static_cast<size_t>(_activeCamera)]) {
        noise->SetAmplitudeGain(gain);
        noise->SetFrequencyGain(gain);
    }
}

}  // namespace Scripts::Camera
