#pragma once

#include <memory>

#include "content/park/ParkLayout.h"
#include "content/park/SpawnPose.h"
#include "engine/scene/Component.h"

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

    // The ground of a built riding scene; NotFoundError naming the scene when it has none.
    static RidingGround& Of(const engine::Scene& scene);

private:
    SpawnPose _spawn;
    std::shared_ptr<const ParkLayout> _layout;
};

}  // namespace Content
