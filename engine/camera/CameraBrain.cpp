#include "engine/camera/CameraBrain.h"

#include "engine/camera/CameraRegistry.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"

namespace engine {

void CameraBrain::OnCreate() {
    _state.position = GetTransform().Position();
    _state.rotation = GetTransform().Rotation();
}

VirtualCameraBase* CameraBrain::ActiveCamera() const { return CameraRegistry::Of(GetRuntime()).Find(_liveId); }

VirtualCameraBase* CameraBrain::BlendingFrom() const {
    return _blending ? CameraRegistry::Of(GetRuntime()).Find(_fromId) : nullptr;
}

void CameraBrain::RegisterOnCameraActivated(ActivationCallback callback) {
    _onActivated.push_back(std::move(callback));
}

void CameraBrain::OnAfterFrame() {
    const Time& time = GetTime();
    float scaled = time.DeltaTime(), unscaled = time.UnscaledDeltaTime();
    ManualUpdate(_settings.updateOnUnscaledTime ? unscaled : scaled, _settings.blendOnUnscaledTime ? unscaled : scaled);
}

void CameraBrain::StartBlend(VirtualCameraBase& incoming, VirtualCameraBase* outgoing) {
    // The first camera ever shown cuts in; after that a camera that went away is blended from
    // the pose it left on screen.
    bool cut = !_hasShown || _settings.defaultBlendTime <= 0.0f || _settings.defaultBlendCurve == BlendCurve::Cut;
    bool wasFrom = _blending && incoming.RegistrationId() == _fromId;
    // Coming back to the camera being blended from keeps its history; any other camera starts
    // from its ideal pose.
    if (!wasFrom) incoming.InvalidatePreviousState();
    if (cut) {
        _blending = false;
        _fromId = 0;
    } else {
        if (_blending || !outgoing) {
            // Interrupting a blend, or the live camera went away: continue from the pose on
            // screen now, frozen.
            _fromId = 0;
            _fromSnapshot = _state;
        } else {
            _fromId = outgoing->RegistrationId();
            _fromSnapshot = outgoing->State();
        }
        _blending = true;
        _blendElapsed = 0.0f;
        _blendDuration = _settings.defaultBlendTime;
        _blendCurve = _settings.defaultBlendCurve;
    }
    _liveId = incoming.RegistrationId();
    _hasShown = true;
    for (auto& callback : _onActivated) callback(incoming, outgoing);
}

void CameraBrain::ManualUpdate(float cameraDeltaTime, float blendDeltaTime) {
    CameraRegistry& registry = CameraRegistry::Of(GetRuntime());
    CameraUpdateEnvironment environment{_settings.aspect, _settings.worldUp};
    if (_blending) _blendElapsed += blendDeltaTime > 0.0f ? blendDeltaTime : 0.0f;

    VirtualCameraBase* live = registry.Find(_liveId);
    VirtualCameraBase* best = registry.HighestPriority();
    if (best && best != live) {
        StartBlend(*best, live);
        live = best;
    } else if (!best) {
        _liveId = 0;
        _blending = false;
    }
    if (!live) {
        _blendWeight = 1.0f;
        return;  // nothing to show: keep the last pose
    }

    live->UpdateCameraState(cameraDeltaTime, environment);
    CameraState out = live->State();
    _blendWeight = 1.0f;
    if (_blending) {
        if (_blendElapsed >= _blendDuration) {
            _blending = false;
            _fromId = 0;
        } else {
            if (VirtualCameraBase* from = registry.Find(_fromId); from && from != live) {
                from->UpdateCameraState(cameraDeltaTime, environment);
                _fromSnapshot = from->State();
            } else {
                _fromId = 0;
            }
            _blendWeight = EvaluateBlendCurve(_blendCurve, _blendElapsed / _blendDuration);
            out = BlendStates(_fromSnapshot, out, _blendWeight);
        }
    }
    _state = out;
    GetTransform().SetPositionAndRotation(_state.position, _state.rotation);
}

}  // namespace engine
