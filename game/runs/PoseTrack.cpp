/*
 * Stores a run's poses at two rates and rebuilds the pose for a given step. The bike's root goes
 * in once per step, while the parts, the rider and the bones are flattened into floats, seven to a
 * pose, for every kBodyEvery-th step. AddBody, Assign and ReadBody share that float layout, so the
 * order of parts, rider, bones has to change in all of them together. At joins the two rates
 * again, taking the root as stored and blending the body between neighbouring samples.
 */
#include "game/runs/PoseTrack.h"

#include <algorithm>
#include <cassert>

namespace Scripts::Runs {

namespace {

float* Put(float* out, const RigidPose& p) {
    for (float f : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
        *out++ = f;
    return out;
}

RigidPose Get(const float* f) { return {engine::Vec3(f[0], f[1], f[2]), engine::MakeQuat(f[3], f[4], f[5], f[6])}; }

RigidPose Blend(const RigidPose& a, const RigidPose& b, float t) {
    return {engine::LerpUnclamped(a.position, b.position, t), engine::Slerp(a.rotation, b.rotation, t)};
}

}  // namespace

void PoseTrack::Add(const GhostPose& pose) {
    AddBike(pose.bike);
    AddBody(pose);
}

void PoseTrack::AddBody(const GhostPose& pose) {
    assert(static_cast<int>(pose.parts.size()) == _partCount && "a ghost pose with another set of parts");
    // With 3 roots stored, 2 body samples are due; if only one is there the loop runs once. Where
    // several are missing, each gets this same pose.
    while (BodyDue()) {
        float* out = _body.Append(BodySampleFloats());
        for (const RigidPose& p : pose.parts) out = Put(out, p);
        out = Put(out, pose.rider);
        for (const RigidPose& p : pose.bones) out = Put(out, p);
    }
}

void PoseTrack::Assign(const std::vector<RigidPose>& bike, const std::vector<float>& body) {
    Clear();
    for (const RigidPose& p : bike) _bike.PushBack(p);
    const size_t n = BodySampleFloats();
    assert(body.size() % n == 0 && "body poses cut inside a sample");
    for (size_t i = 0; i + n <= body.size(); i += n) std::copy_n(body.data() + i, n, _body.Append(n));
}

const RigidPose& PoseTrack::BikeAt(int64_t step) const {
    assert(!_bike.Empty());
    return _bike[static_cast<size_t>(std::clamp<int64_t>(step, 0, static_cast<int64_t>(_bike.Size()) - 1))];
}

void PoseTrack::ReadBody(size_t sample, GhostPose& out) const {
    const float* f = _body.At(sample * BodySampleFloats());
    out.parts.resize(static_cast<size_t>(_partCount));
    for (RigidPose& p : out.parts) {
        p = Get(f);
        f += 7;
    }
    out.rider = Get(f);
    f += 7;
    for (RigidPose& p : out.bones) {
        p = Get(f);
        f += 7;
    }
}

GhostPose PoseTrack::At(int64_t step) const {
    GhostPose out;
    if (_bike.Empty()) return out;
    const int64_t s = std::clamp<int64_t>(step, 0, static_cast<int64_t>(_bike.Size()) - 1);
    out.bike = _bike[static_cast<size_t>(s)];
    const size_t samples = BodySamplesFor(_bike.Size());
    const size_t first = static_cast<size_t>(s / kBodyEvery);
    ReadBody(first, out);
    const int64_t within = s % kBodyEvery;
    // Step 5 lies between samples 2 and 3 (steps 4 and 6), so t is 0.5. If the recording ends on
    // step 5 there is no sample 3, and sample 2 is held.
    if (within != 0 && first + 1 < samples) {
        GhostPose next;
        ReadBody(first + 1, next);
        const float t = static_cast<float>(within) / static_cast<float>(kBodyEvery);
        for (size_t i = 0; i < out.parts.size(); ++i) out.parts[i] = Blend(out.parts[i], next.parts[i], t);
        out.rider = Blend(out.rider, next.rider, t);
        for (size_t i = 0; i < out.bones.size(); ++i) out.bones[i] = Blend(out.bones[i], next.bones[i], t);
    }
    return out;
}

}  // namespace Scripts::Runs
