#pragma once

#include <memory>
#include <optional>

#include "content/park/ParkLayout.h"
#include "content/park/SpawnPose.h"
#include "engine/scene/Component.h"
#include "game/runs/RunCourse.h"

namespace engine {
class Scene;
}

namespace Content {

// Sits on the root object "Ground" of every riding scene: where the bike starts and, in the park,
// the generated layout, so that a renderer can draw the terrain paint, the grass density, the
// features and the obstacles from the same data the colliders were built from.
class RidingGround : public engine::CopyableComponent<RidingGround> {
public:
    const SpawnPose& Spawn() const { return _spawn; }
    void SetSpawn(const SpawnPose& spawn) { _spawn = spawn; }
    // Null outside the park.
    const std::shared_ptr<const ParkLayout>& Layout() const { return _layout; }
    void SetLayout(std::shared_ptr<const ParkLayout> layout) { _layout = std::move(layout); }
    // The timed course of the scene's trail, if it has one.
    const std::optional<Scripts::Runs::RunCourse>& Course() const { return _course; }
    void SetCourse(Scripts::Runs::RunCourse course) { _course = std::move(course); }

    // The ground of a built riding scene; NotFoundError naming the scene when it has none.
    static RidingGround& Of(const engine::Scene& scene);

    uint8_t LoopHooks() const override { return 0; }

private:
    SpawnPose _spawn;
    std::shared_ptr<const ParkLayout> _layout;
    std::optional<Scripts::Runs::RunCourse> _course;
};

}  // namespace Content
