#pragma once

#include "engine/core/Math.h"

namespace Content {

// Where the bike is placed when a riding scene starts: a point on the riding surface (the bike
// adds its own ride height), a heading in degrees about +y from +z (positive turns towards +x),
// and the surface's normal there, so that a bike on a slope can be stood on it rather than level.
struct SpawnPose {
    engine::Vec3 position{0.0f};
    float yawDegrees = 0.0f;
    engine::Vec3 groundNormal{0.0f, 1.0f, 0.0f};

    // The heading alone, level.
    engine::Quat Rotation() const { return engine::AngleAxis(yawDegrees, engine::kUp); }
    engine::Vec3 Forward() const { return Rotation() * engine::kForward; }
    // The heading with up along the ground normal: forward runs along the surface.
    engine::Quat SurfaceRotation() const {
        return engine::LookRotation(engine::ProjectOnPlane(Forward(), groundNormal), groundNormal);
    }
};

}  // namespace Content
