#pragma once

#include <unordered_map>
#include <vector>

#include "engine/scene/Runtime.h"

namespace engine {

class RigidBody;
class SimWheel;

// The enabled wheels of each body, in the order they were enabled. The wheels of one body share
// their physics step: every suspension force of the step is worked out from the body's velocity
// at the start of the step and applied before any tyre is solved, so that one wheel's damper never
// reads the push of another wheel's spring, and the tyres see the body as all the springs leave it.
class SimWheelGroups : public Service {
public:
    static SimWheelGroups& Of(Runtime& runtime);

    void Add(SimWheel& wheel, const RigidBody& body);
    void Remove(SimWheel& wheel, const RigidBody& body);
    // Empty for a body without enabled wheels.
    const std::vector<SimWheel*>& WheelsOn(const RigidBody& body) const;

private:
    std::unordered_map<const RigidBody*, std::vector<SimWheel*>> _groups;
};

}  // namespace engine
