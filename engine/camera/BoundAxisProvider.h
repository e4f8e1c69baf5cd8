#pragma once

#include <array>
#include <functional>

#include "engine/camera/AxisInputProvider.h"
#include "engine/scene/Component.h"

namespace engine {

// The ready-made input provider: each axis reads a source bound to it (typically a lambda over an
// input action's current value). Unbound axes give 0. Games that need a different meaning of an
// axis derive from it, override GetAxisValue and call this one for the bound value.
class BoundAxisProvider : public Component, public AxisInputProvider {
public:
    static constexpr int kAxisCount = 3;
    using Source = std::function<float()>;

    // An empty source unbinds the axis. Axes outside 0..2 are ignored.
    void SetAxisSource(int axis, Source source);
    bool HasAxisSource(int axis) const;

    float GetAxisValue(int axis) override;

private:
    std::array<Source, kAxisCount> _sources;
};

}  // namespace engine
