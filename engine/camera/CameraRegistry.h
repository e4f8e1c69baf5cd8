#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Runtime.h"

namespace engine {

class VirtualCameraBase;

// The virtual cameras that are live in the scene (enabled on active objects), for the brains.
// Each registration gets an id that is never reused, so a brain can tell a camera that went away
// from one that took its place in memory.
class CameraRegistry : public Service {
public:
    // The registry of `runtime`, made on first use.
    static CameraRegistry& Of(Runtime& runtime);

    uint64_t Add(VirtualCameraBase& camera);
    void Remove(VirtualCameraBase& camera);
    // The camera registered under `id`, or null once it has gone.
    VirtualCameraBase* Find(uint64_t id) const;

    // Highest priority first; equal priorities go to the camera enabled most recently.
    VirtualCameraBase* HighestPriority() const;
    const std::vector<VirtualCameraBase*>& Cameras() const { return _cameras; }

private:
    std::vector<VirtualCameraBase*> _cameras;  // in order of registration
    uint64_t _nextId = 1;
};

}  // namespace engine
