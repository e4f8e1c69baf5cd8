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

// An array that grows a block at a time: what is stored stays where it was put, so an append
// never copies what came before it. A track grows a step at a time for as long as the run lasts,
// and a vector doubling under it would copy the whole run, in one step, every time it filled.
template <class T>
class BlockArray {
public:
    explicit BlockArray(size_t blockSize = 1024) : _blockSize(blockSize) {}

    size_t Size() const { return _size; }
    bool Empty() const { return _size == 0; }
    // Room for n more, in one block: n must divide the block size, so runs of n never straddle two.
    T* Append(size_t n) {
        if (_blocks.empty() || _blocks.back().size() == _blockSize) {
            _blocks.emplace_back();
            _blocks.back().reserve(_blockSize);
        }
        std::vector<T>& last = _blocks.back();
        last.resize(last.size() + n);
        _size += n;
        return last.data() + last.size() - n;
    }
    void PushBack(const T& value) { *Append(1) = value; }
    const T& operator[](size_t i) const { return _blocks[i / _blockSize][i % _blockSize]; }
    // The values from i to the end of i's block lie one after another.
    const T* At(size_t i) const { return &(*this)[i]; }
    void Clear() {
        _blocks.clear();
        _size = 0;
    }
    // The stored values in order, a block at a time.
    const std::vector<std::vector<T>>& Blocks() const { return _blocks; }

private:
    size_t _blockSize;
    size_t _size = 0;
    std::vector<std::vector<T>> _blocks;
};

// The poses of a run: the bike's root at every physics step (exactly as it was, so the ghost
// is where the bike was to the bit), the parts and the rider's bones at every kBodyEvery-th step,
// interpolated in between (they are only drawn, and at a fraction of the size).
class PoseTrack {
public:
    static constexpr int kBodyEvery = 2;

    explicit PoseTrack(int partCount = 0)
        : _partCount(partCount), _body(kBodySamplesPerBlock * BodySampleFloats()) {}

    int PartCount() const { return _partCount; }
    // Steps recorded; step 0 is the one the run started on.
    size_t Size() const { return _bike.Size(); }
    bool Empty() const { return _bike.Empty(); }
    // Appends the next step's pose (its parts must number PartCount()).
    void Add(const GhostPose& pose);
    // The same in two halves: the bike's root when the step ends, the parts and the rider once
    // the frame has moved them to that step (AddBody fills every body sample still missing).
    void AddBike(const RigidPose& bike) { _bike.PushBack(bike); }
    bool BodyDue() const { return BodySamples() < BodySamplesFor(_bike.Size()); }
    void AddBody(const GhostPose& pose);
    size_t BodySamples() const { return _body.Size() / BodySampleFloats(); }
    void Clear() {
        _bike.Clear();
        _body.Clear();
    }

    // The pose at a step, clamped to the recording.
    GhostPose At(int64_t step) const;
    const RigidPose& BikeAt(int64_t step) const;

    // The stored numbers, for the run file: the root's 7 floats per step; per body sample the
    // parts, the rider and the bones, 7 floats each.
    size_t BodySampleFloats() const { return static_cast<size_t>(_partCount + 1 + engine::kHumanBoneCount) * 7; }
    static size_t BodySamplesFor(size_t steps) { return steps == 0 ? 0 : (steps - 1) / kBodyEvery + 1; }
    const BlockArray<RigidPose>& BikePoses() const { return _bike; }
    const BlockArray<float>& BodyData() const { return _body; }
    // Takes stored numbers back (the run file has checked their counts).
    void Assign(const std::vector<RigidPose>& bike, const std::vector<float>& body);

private:
    void ReadBody(size_t sample, GhostPose& out) const;

    // A block of body samples is about a quarter of a megabyte: 51 s of a run.
    static constexpr size_t kBodySamplesPerBlock = 256;

    int _partCount = 0;
    BlockArray<RigidPose> _bike;
    BlockArray<float> _body;
};

}  // namespace Scripts::Runs
