#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Skeleton.h"

namespace engine {

// Keyframed bone rotations (and the hips' offset) over one pass. Key times are fractions of the
// pass, 0..1; a looping clip runs from its last key back round to its first.
struct AnimationClip {
    enum class Interpolation { Linear, Smooth };  // Smooth eases in and out of every key
    struct Key {
        float time = 0.0f;
        Pose pose;
        // Worked out by Prepare: the bones whose rotations the next key (for the last key of a loop,
        // the first) leaves as they are, and this key's steady pose (Pose::Steady).
        uint32_t sameAsNext = 0;
        Pose steady;
    };
    std::string name;
    bool loop = false;
    Interpolation interpolation = Interpolation::Smooth;
    std::vector<Key> keys;  // sorted by time, at least one

    // The pose at `phase` (0..1 of the pass; wrapped when looping, clamped otherwise).
    void Sample(double phase, Pose& out) const;
    // Works out what the keys keep from one to the next, so sampling blends only the bones that
    // move between them (the same poses, to the bit). Call it again after changing the keys.
    void Prepare();
};

// What a state plays: a clip, or a blend of child motions by one parameter (1D, children along a
// line at thresholds) or by two (2D, children at points, weighted by inverse distance).
struct Motion {
    enum class Kind { Clip, Blend1D, Blend2D };
    struct Child {
        float x = 0.0f, y = 0.0f;  // threshold (1D) or position (2D)
        int motion = -1;           // index into AnimationLibrary::motions
    };
    std::string name;
    Kind kind = Kind::Clip;
    int clip = -1;  // Kind::Clip
    std::string parameterX, parameterY;
    std::vector<Child> children;  // 1D: sorted by threshold
};

// The clips, motions and layer masks of one animated figure, loaded from JSON. Immutable once
// loaded; animators share it.
//
// The format ("comment" is allowed in every object, other unknown keys are errors):
//   { "name": text, "source": text (what the file was generated from, if it was),
//     "poses": { name: posedef },
//     "clips": [ { "name": text, "loop": bool (false), "interpolation": "smooth" | "linear",
//                  "keys": [ { "t": 0..1, "pose": pose name (rest), then posedef keys overriding it } ] } ],
//     "motions": [ { "name": text, "clip": clip name }
//                | { "name": text, "blend1d": parameter, "children": [ { "at": number, child } ] }
//                | { "name": text, "blend2d": [ parameter, parameter ], "children": [ { "at": [x, y], child } ] } ],
//     "masks": { layer name: [ bone name ] } }
//   posedef: { "hips": [x, y, z] (metres from rest), "bones": { bone name: [x, y, z] (Euler degrees) } }
//   child: "clip": clip name | "motion": name of a motion declared before
// Every clip is also a motion of its own name.
class AnimationLibrary {
public:
    using Mask = std::array<float, kHumanBoneCount>;
    // Value of a parameter by name (bools as 0 or 1).
    using ParameterReader = std::function<float(const std::string&)>;

    static std::shared_ptr<const AnimationLibrary> LoadFile(const std::filesystem::path& path);
    static std::shared_ptr<const AnimationLibrary> Parse(std::string_view text, const std::string& source);

    std::string name;
    std::string source;
    std::vector<AnimationClip> clips;
    std::vector<Motion> motions;
    std::unordered_map<std::string, Mask> masks;  // by layer name

    int FindMotion(std::string_view motionName) const;  // -1 when absent
    const Mask* FindMask(const std::string& layer) const;

    // The pose of motion `index` at `phase`, its blends weighted by the parameters.
    void Sample(int index, double phase, const ParameterReader& parameters, Pose& out) const;

private:
    std::unordered_map<std::string, int> _motionIndex;
    friend class AnimationLibraryReader;
};

}  // namespace engine
