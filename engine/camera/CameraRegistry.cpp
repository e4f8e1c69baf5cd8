/*
 * Keeps a per-runtime list of non-owned camera pointers, in registration order, which is searched
 * linearly by id or by priority.
 */
#include "engine/camera/CameraRegistry.h"

#include <algorithm>

#include "engine/camera/VirtualCameraBase.h"

namespace engine {

CameraRegistry& CameraRegistry::Of(Runtime& runtime) {
    if (auto* registry = runtime.FindService<CameraRegistry>()) return *registry;
    return runtime.AddService(std::make_unique<CameraRegistry>());
}

// Removing first prevents duplicates and moves a camera added again to the end, where it wins
// ties. The caller must keep the returned id, since Find compares against the camera's own
// RegistrationId().
uint64_t CameraRegistry::Add(VirtualCameraBase& camera) {
    Remove(camera);
    _cameras.push_back(&camera);
    return _nextId++;
}

void CameraRegistry::Remove(VirtualCameraBase& camera) {
    _cameras.erase(std::remove(_cameras.begin(), _cameras.end(), &camera), _cameras.end());
}

VirtualCameraBase* CameraRegistry::Find(uint64_t id) const {
    if (id == 0) return nullptr;
    for (VirtualCameraBase* c : _cameras) {
        if (c->RegistrationId() == id) return c;
    }
    return nullptr;
}

VirtualCameraBase* CameraRegistry::HighestPriority() const {
    VirtualCameraBase* best = nullptr;
    // Later registrations win ties, hence >=.
    for (VirtualCameraBase* c : _cameras) {
        if (!best || c->Priority() >= best->Priority()) best = c;
    }
    return best;
}

}  // namespace engine
