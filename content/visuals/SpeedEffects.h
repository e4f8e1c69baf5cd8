#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class InstancedRenderer;
class Material;
class SceneObject;
class RigidBody;
class SimWheel;
}  // namespace engine

namespace Scripts::Vehicle {
class WheelSurfaceDetector;
}

namespace Content::Visuals {

// What makes speed felt: dust thrown up behind the tyres on dirt when the bike is fast or a wheel
// skids, and the grass pressed aside where the bike rides (the grass shader's "_GrassPusher").
// The puffs are a fixed pool of instances that grow and shrink away, so none pops in or out.
class SpeedEffects : public engine::Component {
public:
    engine::RigidBody* Body = nullptr;
    struct Wheel {
        engine::SimWheel* wheel = nullptr;
        Scripts::Vehicle::WheelSurfaceDetector* surface = nullptr;
    };
    std::vector<Wheel> Wheels;
    engine::InstancedRenderer* Dust = nullptr;  // the puffs' renderer (its instances are rewritten)
    float DustSpeed = 7.0f;        // dust from this speed on, on dirt (m/s)
    float SkidSlip = 0.35f;        // or from this normalised slip (lateral or longitudinal)
    float PuffsPerSecond = 40.0f;  // per wheel at full rate
    float PuffLife = 0.9f;         // (s)
    float PusherReach = 1.1f;      // grass bends within this of the bike (m)

    int LivePuffs() const;

protected:
    uint8_t LoopHooks() const override { return kFrameHook; }
    void OnFrame() override;

private:
    struct Puff {
        engine::Vec3 position{0.0f}, velocity{0.0f};
        float age = 1e9f, life = 1.0f, size = 0.3f;
    };
    std::vector<Puff> _puffs;
    size_t _next = 0;
    float _owed = 0.0f;
    uint64_t _random = 0x6475737421ull;
    float Random01();
};

// Adds the speed effects for `bike` (its body and wheels) to its scene, the puffs drawn with
// `material`; returns the component.
SpeedEffects& AttachSpeedEffects(engine::SceneObject& bike, std::shared_ptr<engine::Material> material);

}  // namespace Content::Visuals
