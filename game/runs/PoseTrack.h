#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/anim/HumanBone.h"
#include "engine/core/Math.h"

namespace Scripts::Runs {

struct RigidPose {
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1, 0, 0, 0};
};

// How the bike and its rider stood at one moment of a run, as the ghost draws them.
struct GhostPose {
    RigidPose bike;                  // the bike's root, in the world
    std::vector<RigidPose> parts;    // the drawn parts (wheels, fork, crank, ...), in the root's frame
    RigidPose rider;                 // the rider's body object, in the root's frame
    std::array<RigidPose, engine::kHumanBoneCount> bones;  // the rider's bones, in the body's model frame
};

// The poses of a run: the bike's root at every physics step (exactly as it was, so the ghost
// is where the bike was to the bit), the parts and the rider's bones at every kBodyEvery-th step,
// interpolated in between (they are only drawn, and at a fraction of the size).
class PoseTrack {
public:
    static constexpr int kBodyEvery = 2;

    explicit PoseTrack(int partCount = 0) : _partCount(partCount) {}

    int PartCount() const { return _partCount; }
    // Steps recorded; step 0 is the one the run started on.
    size_t Size() const { return _bike.size(); }
    bool Empty() const { return _bike.empty(); }
    // Appends the next step's pose (its parts must number PartCount()).
    void Add(const GhostPose& pose);
    // The same in two halves: the bike's root when the step ends, the parts and the rider once
    // the frame has moved them to that step (AddBody fills every body sample still missing).
    void AddBike(const RigidPose& bike) { _bike.push_back(bike); }
    bool BodyDue() const { return BodySamples() < BodySamplesFor(_bike.size()); }
    void AddBody(const GhostPose& pose);
    size_t BodySamples() const { return _body.size() / BodySampleFloats(); }
    void Clear() {
        _bike.clear();
        _body.clear();
    }

    // The pose at a step, clamped to the recording.
    GhostPose At(int64_t step) const;
    const RigidPose& BikeAt(int64_t step) const;

    // The stored numbers, for the run file: the root's 7 floats per step; per body sample the
    // parts, the rider and the bones, 7 floats each.
    size_t BodySampleFloats() const { return static_cast<size_t>(_partCount + 1 + engine::kHumanBoneCount) * 7; }
    static size_t BodySamplesFor(size_t steps) { return steps == 0 ? 0 : (steps - 1) / kBodyEvery + 1; }
    const std::vector<RigidPose>& BikePoses() const { return _bike; }
    const std::vector<float>& BodyData() const { return _body; }
    // Takes stored numbers back (the run file has checked their counts).
    void Assign(std::vector<RigidPose> bike, std::vector<float> body);

private:
    void ReadBody(size_t sample, GhostPose& out) const;

    int _partCount = 0;
    std::vector<RigidPose> _bike;
    std::vector<float> _body;
};

}  // namespace Scripts::Runs
