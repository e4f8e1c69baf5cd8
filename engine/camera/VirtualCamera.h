#pragma once

#include "engine/camera/CameraStages.h"
#include "engine/camera/VirtualCameraBase.h"

namespace engine {

struct LensSettings {
    float fovDegrees = 60.0f;  // vertical field of view (degrees)
};

// A virtual camera built from stages: a body stage places it, an aim stage turns it, a noise
// stage shakes it. Without a body stage it stays at its object's position, without body and aim
// stages it keeps its object's rotation.
class VirtualCamera : public VirtualCameraBase {
public:
    LensSettings& Lens() { return _lens; }
    const LensSettings& Lens() const { return _lens; }

    // Stages by type; Add replaces whatever sat in the stage's slot.
    template <class T, class... Args>
    T& AddStage(Args&&... args) {
        InvalidatePreviousState();
        return _stages.Add<T>(std::forward<Args>(args)...);
    }
    void RemoveStage(StageSlot slot) { _stages.Remove(slot); }
    CameraStages& Stages() { return _stages; }

    template <class T>
    T* Body() const { return As<T>(StageSlot::Body); }
    template <class T>
    T* Aim() const { return As<T>(StageSlot::Aim); }
    template <class T>
    T* Noise() const { return As<T>(StageSlot::Noise); }

protected:
    ShotState ComputeShot(const StageContext& context) override;
    void ResetStages() override { _stages.Reset(); }

private:
    template <class T>
    T* As(StageSlot slot) const { return dynamic_cast<T*>(_stages.Get(slot)); }

    LensSettings _lens;
    CameraStages _stages;
};

}  // namespace engine
