#pragma once

#include "engine/core/PoseMath.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Scripts::Rider {

// A transform's world position and rotation from one walk down its parent chain. Each level is
// worked out exactly as Transform's own reads do (parent position + parent rotation x (parent scale
// x local position), parent rotation x local rotation), so the values are the same to the bit;
// Transform's reads repeat the parent chain for every level, which costs the rider's deep targets
// (hands on the bar, feet on the pedals, the neck) far more.
struct WorldPose {
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1, 0, 0, 0};

    static WorldPose Of(const engine::Transform& t) {
        constexpr int kMaxDepth = 32;
        const engine::Transform* chain[kMaxDepth];
        int n = 0;
        for (const engine::Transform* p = &t; p; p = p->Parent()) {
            if (n == kMaxDepth) return {t.Position(), t.Rotation()};
            chain[n++] = p;
        }
        const engine::Transform& root = *chain[n - 1];
        engine::Vec3 position = root.LocalPosition();
        engine::Quat rotation = root.LocalRotation();
        engine::Vec3 scale = root.LocalScale();
        for (int i = n - 2; i >= 0; --i) {
            const engine::Transform& c = *chain[i];
            position = engine::posemath::MoveRotated(position, rotation, scale * c.LocalPosition());
            rotation = engine::posemath::Multiply(rotation, c.LocalRotation());
            scale = scale * c.LocalScale();
        }
        return {position, rotation};
    }
};

}  // namespace Scripts::Rider
