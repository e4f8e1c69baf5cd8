#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/utilities/Limit.h"

namespace engine {
class Material;
class Transform;
}  // namespace engine

namespace Scripts::Shaders {

// Drives a fluttering-cloth material from the speed of a moving object: still below
// VelocityLimits.min, fluttering at full rate from VelocityLimits.max on. Needs a MeshRenderer on
// its object; it takes its own copy of that renderer's material.
class WindClothController : public engine::Component {
public:
    engine::Transform* VelocitySource = nullptr;
    Utilities::Limit VelocityLimits{0.0f, 30.0f};  // km/h

    const std::shared_ptr<engine::Material>& Material() const { return _material; }
    float ClothTime() const { return _time; }
    engine::Vec3 SourceVelocity() const { return _velocity; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    Utilities::Limit _velocityLimitsMs;
    std::shared_ptr<engine::Material> _material;
    float _time = 0.0f;
    engine::Vec3 _prevPosition{0.0f};
    engine::Vec3 _velocity{0.0f};
};

}  // namespace Scripts::Shaders
