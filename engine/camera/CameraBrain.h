#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/camera/CameraState.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/scene/Component.h"

namespace engine {

struct CameraBrainSettings {
    float defaultBlendTime = 0.5f;                       // length of a blend between cameras (s)
    BlendCurve defaultBlendCurve = BlendCurve::EaseInOut;
    bool blendOnUnscaledTime = false;   // true: blends run on real time, so they finish in a pause
    bool updateOnUnscaledTime = false;  // true: cameras damp and shake on real time too
    float aspect = 16.0f / 9.0f;        // output width / height, for the composers
    Vec3 worldUp{0.0f, 1.0f, 0.0f};
};

// Shows the live virtual camera with the highest priority on the object it sits on (the main
// camera), blending when the live camera changes. It works in the "Cameras" stage, after the
// visuals, so cameras see where their targets moved this frame. Each
// frame it writes the pose to its own transform and keeps it, with the field of view, in State()
// for the renderer's camera.
class CameraBrain : public Component {
public:
    CameraBrainSettings& Settings() { return _settings; }
    const CameraBrainSettings& Settings() const { return _settings; }

    const CameraState& State() const { return _state; }
    VirtualCameraBase* ActiveCamera() const;
    bool IsBlending() const { return _blending; }
    // 0 at the start of a blend, 1 when it ends (and whenever there is none).
    float BlendWeight() const { return _blendWeight; }
    // The camera a blend comes from; null when it was a blend in progress or the camera went away.
    VirtualCameraBase* BlendingFrom() const;

    // Called with (new live camera, previous one or null) when the live camera changes.
    using ActivationCallback = std::function<void(VirtualCameraBase&, VirtualCameraBase*)>;
    void RegisterOnCameraActivated(ActivationCallback callback);

    // One update of the rig with explicit frame times; its stage calls it.
    void ManualUpdate(float cameraDeltaTime, float blendDeltaTime);

    static constexpr std::string_view kOrderName = "CameraBrain";
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.afterFrame = stages::kCameras;
        p.name = kOrderName;
        return p;
    }

protected:
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    void StartBlend(VirtualCameraBase& incoming, VirtualCameraBase* outgoing);

    CameraBrainSettings _settings;
    CameraState _state;
    uint64_t _liveId = 0;
    bool _hasShown = false;  // a camera has been shown at least once
    // The blend's source: a camera still being updated, or a frozen pose when that camera went
    // away or the blend started from another blend.
    uint64_t _fromId = 0;
    CameraState _fromSnapshot;
    bool _blending = false;
    float _blendElapsed = 0.0f;
    float _blendDuration = 0.0f;
    BlendCurve _blendCurve = BlendCurve::EaseInOut;
    float _blendWeight = 1.0f;
    std::vector<ActivationCallback> _onActivated;
};

}  // namespace engine
