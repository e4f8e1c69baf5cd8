#pragma once

#include "engine/scene/Component.h"

namespace engine {
class LineRenderer;
class BoxCollider;
class ConfigurableJoint;
}  // namespace engine

namespace Scripts::Scenes {

// A marking tape strung between poles: the object's children are the poles in tape order, and the
// first child of each pole is where the tape is tied. The tape follows those points every frame,
// so it moves with poles that swing on their joints. Needs a LineRenderer on its object.
class TrailBand : public engine::Component {
public:
    engine::LineRenderer* Band() const { return _band; }

protected:
    void OnCreate() override;
    void OnStart() override { Follow(); }
    void OnFrame() override { Follow(); }
    uint8_t LoopHooks() const override { return kFrameHook; }

private:
    void Follow();
    engine::LineRenderer* _band = nullptr;
};

// A pole of the tape (its local z runs from its foot to its tip, 2 units). When it starts it finds
// the ground under its tip and fits its box collider from 5 cm above that to the tip and its joint's
// pivot to the point where it meets the ground.
class TrailBandPole : public engine::Component {
public:
    static constexpr float kLength = 2.0f;

protected:
    uint8_t LoopHooks() const override { return 0; }
    void OnCreate() override;
    void OnStart() override;

private:
    engine::BoxCollider* _collider = nullptr;
    engine::ConfigurableJoint* _joint = nullptr;
};

}  // namespace Scripts::Scenes
