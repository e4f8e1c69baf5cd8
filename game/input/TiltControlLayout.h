#pragma once

#include "engine/scene/Component.h"

namespace Scripts::Input {

// On the tilt control layout's root object: runs the gravity sensor only while the tilt layout
// is shown, so the sensor costs nothing (and steers nothing) with the touch layout.
class TiltControlLayout : public engine::CopyableComponent<TiltControlLayout> {
public:
    // This component has enabled the gravity sensor (stays set after it disables it again).
    bool IsUsingGravity() const { return _isUsingGravity; }

    TiltControlLayout() = default;
    TiltControlLayout(const TiltControlLayout& other) : engine::CopyableComponent<TiltControlLayout>(other) {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _isUsingGravity = false;
};

}  // namespace Scripts::Input
