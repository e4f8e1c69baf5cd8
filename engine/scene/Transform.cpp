#include "engine/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace engine {

Transform* Transform::Parent() const {
    SceneObject* p = _owner->Parent();
    return p ? &p->transform : nullptr;
}

Vec3 Transform::Position() const {
    const Transform* p = Parent();
    return p ? p->TransformPoint(_localPosition) : _localPosition;
}

WorldPose Transform::Pose() const {
    const Transform* p = Parent();
    if (!p) return {_localPosition, _localRotation, _localScale};
    return p->Pose().Child(_localPosition, _localRotation, _localScale);
}

Quat Transform::Rotation() const {
    const Transform* p = Parent();
    return p ? p->Rotation() * _localRotation : _localRotation;
}

Vec3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? p->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const Vec3& world) {
    const Transform* p = Parent();
    _localPosition = p ? p->InverseTransformPoint(world) : world;
    Written();
}

void Transform::SetRotation(const Quat& world) {
    const Transform* p = Parent();
    _localRotation = p ? Normalize(Inverse(p->Rotation()) * world) : world;
    Written();
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

// One walk for all three: reading them one by one would walk the chain again for each, and a
// position's walk reads its parent's point, so a deep chain cost the square of its depth.
Vec3 Transform::TransformPoint(const Vec3& local) const {
    const WorldPose w = Pose();
    return w.position + w.rotation * (w.scale * local);
}

static Vec3 SafeDivide(const Vec3& v, const Vec3& s) {
    return {s.x != 0.0f ? v.x / s.x : 0.0f, s.y != 0.0f ? v.y / s.y : 0.0f, s.z != 0.0f ? v.z / s.z : 0.0f};
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    const WorldPose w = Pose();
    return SafeDivide(Inverse(w.rotation) * (world - w.position), w.scale);
}

Vec3 Transform::TransformVector(const Vec3& local) const { return Rotation() * (LossyScale() * local); }

Vec3 Transform::InverseTransformVector(const Vec3& world) const {
    return SafeDivide(Inverse(Rotation()) * world, LossyScale());
}

void Transform::RotateAround(const Vec3& worldPoint, const Vec3& worldAxis, float degrees) {
    Quat turn = AngleAxis(degrees, worldAxis);
    Vec3 offset = Position() - worldPoint;
    SetPosition(worldPoint + turn * offset);
    SetRotation(Normalize(turn * Rotation()));
}

void Transform::Rotate(const Vec3& axis, float degrees, bool worldSpace) {
    Quat turn = AngleAxis(degrees, axis);
    if (worldSpace) {
        SetRotation(Normalize(turn * Rotation()));
    } else {
        _localRotation = Normalize(_localRotation * turn);
        Written();
    }
}

uint64_t Transform::NextStamp() {
    // Only ever compared for change, never stored or shown, so one counter for the process is
    // enough and keeps runs deterministic.
    static uint64_t s_stamp = 0;
    return ++s_stamp;
}

void Transform::Watch(TransformWatcher& watcher) {
    _watcher = &watcher;
    ++_watches;
    CountWatches(1);
}

void Transform::Unwatch() {
    if (_watches == 0) return;
    --_watches;
    CountWatches(-1);
    if (_watches == 0) _watcher = nullptr;
}

void Transform::CountWatches(int64_t count) {
    for (Transform* t = this; t; t = t->Parent()) t->_watchedBelow = static_cast<uint32_t>(t->_watchedBelow + count);
}

void Transform::NotifyWatchers() {
    if (_watches) _watcher->TransformMoved(*this);
    // Index loop: a watcher may not reparent, but it may read the children.
    const std::vector<SceneObject*>& children = _owner->Children();
    for (size_t i = 0; i < children.size(); ++i) {
        Transform& child = children[i]->transform;
        if (child._watchedBelow) child.NotifyWatchers();
    }
}

uint64_t Transform::HierarchyVersion() const {
    uint64_t newest = 0;
    for (const Transform* t = this; t; t = t->Parent()) newest = std::max(newest, t->_version);
    return newest;
}

// The entry of `transform` (-1 if none) and the slot where its probe ended.
int WorldPoses::Probe(const Transform& transform, size_t& slot) const {
    slot = ((reinterpret_cast<uintptr_t>(&transform) >> 4) * 0x9E3779B97F4A7C15ull) >> 57;  // 0..127
    for (;; slot = (slot + 1) % kSlots) {
        const int at = _slots[slot];
        if (at < 0 || _known[static_cast<size_t>(at)].transform == &transform) return at;
    }
}

int WorldPoses::Find(const Transform& transform) {
    size_t slot = 0;
    int index = Probe(transform, slot);
    if (index >= 0) {
        Known& known = _known[static_cast<size_t>(index)];
        if (known.pass == _pass) return index;
        // Stamps only grow, so a write anywhere on the chain since would show as a newer one.
        if (known.version == transform.HierarchyVersion()) {
            known.pass = _pass;
            return index;
        }
    }
    const Transform* parent = transform.Parent();
    const uint64_t pass = _pass;
    const int up = parent ? Find(*parent) : -1;
    // The parent's lookup adds entries (never this transform's) or, rarely, starts the table afresh.
    if (_pass != pass) index = Probe(transform, slot);
    Known known{&transform, transform._version, _pass, {}};
    if (up >= 0) {
        const Known& above = _known[static_cast<size_t>(up)];
        known.pose = above.pose.Child(transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale());
        known.version = std::max(known.version, above.version);
    } else {
        known.pose = WorldPose{transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale()};
    }
    if (index >= 0) {
        _known[static_cast<size_t>(index)] = known;
        return index;
    }
    if (_known.size() >= kMaxKnown) {
        // A pass over more transforms than the table is meant for starts it afresh.
        Clear();
        known.pass = _pass;
        Probe(transform, slot);
    }
    while (_slots[slot] >= 0) slot = (slot + 1) % kSlots;
    index = static_cast<int>(_known.size());
    _known.push_back(known);
    _slots[slot] = static_cast<int8_t>(index);
    return index;
}

uint64_t Transform::HierarchyVersionBelow(const Transform& ancestor) const {
    uint64_t newest = 0;
    for (const Transform* t = this; t && t != &ancestor; t = t->Parent()) newest = std::max(newest, t->_version);
    return newest;
}

Mat4 Transform::LocalToWorldMatrix() const {
    const WorldPose w = Pose();
    Mat4 m = glm::translate(Mat4(1.0f), w.position) * glm::mat4_cast(w.rotation);
    return glm::scale(m, w.scale);
}

}  // namespace engine
