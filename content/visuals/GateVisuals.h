#pragma once

#include <memory>

namespace engine {
class Material;
class Scene;
class SceneObject;
}  // namespace engine

namespace Scripts::Runs {
struct RunCourse;
}

namespace Content::Visuals {

// The gates of a timed course as the rider sees them: a pair of posts at either end of each gate's
// line, joined overhead by a banner at the start (green) and the finish (chequered), with orange
// flags on the checkpoints' posts. Drawn only: nothing here collides.
engine::SceneObject& AttachCourseGates(engine::Scene& scene, const Scripts::Runs::RunCourse& course,
                                       std::shared_ptr<engine::Material> material);

}  // namespace Content::Visuals
