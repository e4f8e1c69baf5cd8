#pragma once

#include <string>

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace Scripts::Utilities {

class Utils {
public:
    // |value| times min for negative values, times max otherwise: with min <= 0 <= max this maps
    // -1 to min, 0 to 0 and 1 to max, linearly on each side (and extrapolates beyond).
    static float LerpAsymmetric(float min, float max, float value);
    // The inverse: min -> -1, 0 -> 0, max -> 1, each side clamped to magnitude 1; the result has
    // the sign of `value`.
    static float InverseLerpAsymmetric(float min, float max, float value);

    // Compares dotted versions part by part as whole numbers: -1, 0 or 1. Parts of `second` beyond
    // the length of `first` are ignored ("1.2" equals "1.2.7"). A part that is not a whole number
    // (an empty part included), or a `second` with fewer parts than `first`, raises ArgumentError.
    static int CompareVersions(const std::string& first, const std::string& second);

    // A new empty object, in `scene` even when another scene is the active one. Scenes are told
    // apart by build index, so two scenes made at run time (both -1) count as the same and the
    // object stays in the active scene.
    static engine::SceneObject& CreateObjectInScene(const std::string& name, engine::Scene& scene);
    // The same for a copy of a template object.
    static engine::SceneObject& InstantiateObjectInScene(const engine::SceneObject& original, engine::Scene& scene);
};

}  // namespace Scripts::Utilities
