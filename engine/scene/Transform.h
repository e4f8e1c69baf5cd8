#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;
class Transform;

// Told when a watched transform's world pose may have changed (the transform itself or one of its
// ancestors was written or reparented) or its object's layer changed. Whatever keeps its own copy
// of them (the physics world, for its static colliders) watches the transforms it copied instead of
// polling them.
class TransformWatcher {
public:
    virtual void TransformMoved(Transform& transform) = 0;

protected:
    ~TransformWatcher() = default;
};

// A transform's world position, rotation and accumulated scale (see Transform::LossyScale).
struct WorldPose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};

    // The world pose of a child at `local` under this one: the same arithmetic, in the same order,
    // as the child's own reads, so the values are identical to the last bit.
    WorldPose Child(const Vec3& localPosition, const Quat& localRotation, const Vec3& localScale) const {
        return {position + rotation * (scale * localPosition), rotation * localRotation, scale * localScale};
    }
};

// Position, rotation and scale of a scene object relative to its parent (or the world for a root).
// World values are derived from the parent chain on every read: one walk up the chain each.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *_owner; }
    Transform* Parent() const;

    const Vec3& LocalPosition() const { return _localPosition; }
    const Quat& LocalRotation() const { return _localRotation; }
    const Vec3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const Vec3& p) {
        _localPosition = p;
        Written();
    }
    void SetLocalRotation(const Quat& q) {
        _localRotation = q;
        Written();
    }
    void SetLocalScale(const Vec3& s) {
        _localScale = s;
        Written();
    }
    Vec3 LocalEulerAngles() const { return engine::EulerAngles(_localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) {
        _localRotation = Euler(degrees);
        Written();
    }

    Vec3 Position() const;
    Quat Rotation() const;
    // Position, rotation and scale from a single walk up the chain.
    WorldPose Pose() const;
    // The accumulated scale, ignoring any shear a rotated non-uniform parent scale would add.
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
    Vec3 EulerAngles() const { return engine::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }

    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }
    Vec3 Forward() const { return Rotation() * kForward; }

    // Local point (scaled, rotated, moved) to world, and back.
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    // Directions ignore scale and position.
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return Inverse(Rotation()) * world; }
    // Vectors are scaled and rotated, not moved.
    Vec3 TransformVector(const Vec3& local) const;
    Vec3 InverseTransformVector(const Vec3& world) const;

    // Turns by `degrees` about `axis`, given in world space or in the object's own space.
    void RotateAround(const Vec3& worldPoint, const Vec3& worldAxis, float degrees);
    void Rotate(const Vec3& axis, float degrees, bool worldSpace = false);

    Mat4 LocalToWorldMatrix() const;

    // Changes whenever this transform or any of its ancestors is written (or reparented), so a
    // cache of a world pose can tell cheaply whether it is stale. Each transform's own count only
    // grows, so the sum along the parent chain changes exactly when one of them does.
    uint64_t HierarchyVersion() const;
    // The same over the chain from this transform up to `ancestor`, leaving `ancestor` and what is
    // above it out: changes exactly when this transform's pose relative to `ancestor` may have.
    uint64_t HierarchyVersionBelow(const Transform& ancestor) const;
    void MarkChanged() { Written(); }

    // Asks `watcher` to be told whenever this transform's world pose may have changed (see
    // TransformWatcher); one watcher per transform, registered once per Watch call.
    void Watch(TransformWatcher& watcher);
    void Unwatch();
    bool Watched() const { return _watches > 0; }

private:
    friend class SceneObject;
    friend class WorldPoses;

    static uint64_t NextStamp();
    void Written() {
        _version = NextStamp();
        if (_watchedBelow) NotifyWatchers();
    }
    void NotifyWatchers();
    void NotifyOwnWatcher() {
        if (_watches) _watcher->TransformMoved(*this);
    }
    // Adds `count` to the watched counts of this transform and its ancestors (reparenting moves a
    // subtree's count from the old chain to the new one).
    void CountWatches(int64_t count);

    SceneObject* _owner;
    Vec3 _localPosition{0.0f};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1.0f};
    uint64_t _version = 0;
    TransformWatcher* _watcher = nullptr;
    uint32_t _watches = 0;       // Watch calls on this transform
    uint32_t _watchedBelow = 0;  // Watch calls on this transform and its descendants
};

// World poses of several transforms read together, each shared ancestor walked once: a pass over
// the bones of one skeleton costs one step per bone instead of one walk up the chain per bone.
// The values are those the transforms' own reads give. Within a pass no transform may be written.
// A new pass (NextPass) keeps what the last ones worked out, each pose with the newest write stamp
// on its chain then, and uses a pose again where that stamp is still the newest (nothing on the
// chain was written or reparented since): two readers of the same chains in one fixed step (the
// crash check's measure and the pose push before the world steps) work them out once.
class WorldPoses {
public:
    WorldPose Of(const Transform& transform) { return _known[static_cast<size_t>(Find(transform))].pose; }
    void NextPass() {
        if (_known.size() >= kMaxKnown) Clear();
        ++_pass;
    }
    void Clear() {
        _known.clear();
        _slots.fill(-1);
        ++_pass;
    }

private:
    struct Known {
        const Transform* transform;
        uint64_t version;  // the newest write stamp on its chain (HierarchyVersion) for `pose`
        uint64_t pass;     // the last pass that worked it out or found it standing
        WorldPose pose;
    };
    static constexpr size_t kSlots = 128;
    static constexpr size_t kMaxKnown = kSlots / 2;  // a table at most half full keeps probes short
    static_assert(kMaxKnown <= 127, "slot entries are bytes");
    int Find(const Transform& transform);
    int Probe(const Transform& transform, size_t& slot) const;

    std::vector<Known> _known;
    // Entry indices (below kMaxKnown), -1 for none: a byte each keeps the table's clearing short.
    std::array<int8_t, kSlots> _slots = [] {
        std::array<int8_t, kSlots> empty{};
        empty.fill(-1);
        return empty;
    }();
    uint64_t _pass = 1;
};

}  // namespace engine
