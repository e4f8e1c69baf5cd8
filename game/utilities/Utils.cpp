#include "game/utilities/Utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace Scripts::Utilities {

float Utils::LerpAsymmetric(float min, float max, float value) { return std::abs(value) * (value < 0.0f ? min : max); }

float Utils::InverseLerpAsymmetric(float min, float max, float value) {
    // An input of 0 is 0 for every range, the empty range (0, 0) included, where value / max
    // would be 0 / 0.
    if (value == 0.0f) return 0.0f;
    if (value < 0.0f) return -std::min(std::abs(value / min), 1.0f);
    return std::min(std::abs(value / max), 1.0f);
}

namespace {

std::vector<int> ParseVersion(const std::string& version) {
    std::vector<int> parts;
    size_t begin = 0;
    while (true) {
        size_t end = version.find('.', begin);
        if (end == std::string::npos) end = version.size();
        const char* first = version.data() + begin;
        const char* last = version.data() + end;
        // An optional sign, then digits only; from_chars takes '-' but not '+'.
        bool plus = first != last && *first == '+';
        if (plus) ++first;
        int value = 0;
        auto [ptr, error] = std::from_chars(first, last, value);
        if (first == last || (plus && *first == '-') || error != std::errc() || ptr != last) {
            throw engine::ArgumentError(engine::Format("The version \"{0}\" has a part \"{1}\" that is not a whole number",
                                                       version, version.substr(begin, end - begin)));
        }
        parts.push_back(value);
        if (end == version.size()) break;
        begin = end + 1;
    }
    return parts;
}

engine::Scene& LandingScene(engine::SceneManager& scenes) {
    engine::Scene* active = scenes.ActiveScene();
    return active ? *active : scenes.PersistentScene();
}

}  // namespace

int Utils::CompareVersions(const std::string& first, const std::string& second) {
    const std::vector<int> a = ParseVersion(first);
    const std::vector<int> b = ParseVersion(second);
    if (b.size() < a.size()) {
        throw engine::ArgumentError(
            engine::Format("The version \"{0}\" has fewer parts than \"{1}\"", second, first));
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// New objects land in the active scene and move when the target's build index differs. Choosing
// the destination first gives the same result, and lets the new components' OnCreate already see
// the scene they end up in.
engine::SceneObject& Utils::CreateObjectInScene(const std::string& name, engine::Scene& scene) {
    engine::SceneManager& scenes = scene.GetRuntime().Scenes();
    engine::Scene& landing = LandingScene(scenes);
    engine::Scene& destination = landing.BuildIndex() != scene.BuildIndex() ? scene : landing;
    return destination.CreateObject(name);
}

engine::SceneObject& Utils::InstantiateObjectInScene(const engine::SceneObject& original, engine::Scene& scene) {
    engine::SceneManager& scenes = scene.GetRuntime().Scenes();
    engine::Scene& landing = LandingScene(scenes);
    engine::Scene& destination = landing.BuildIndex() != scene.BuildIndex() ? scene : landing;
    return scenes.Instantiate(original, destination);
}

}  // namespace Scripts::Utilities
