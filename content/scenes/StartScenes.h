#pragma once

#include <string>
#include <vector>

namespace engine {
class SceneManager;
}

namespace Content {

struct StartSceneNames {
    static constexpr const char* kInit = "Init";
    static constexpr const char* kLoading = "Loading";
};

// The tips the loading screen rotates through.
const std::vector<std::string>& LoadingTips();

// Registers the initialisation scene "Init" (its Initialisation component loads `target` through
// the scene loader once the start-up steps are done) and "Loading" (a canvas with a spinner and
// the tips). Register these first so that "Init" has build index 0.
void RegisterStartScenes(engine::SceneManager& scenes, const std::string& target = "Park");

}  // namespace Content
