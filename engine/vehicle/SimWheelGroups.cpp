/*
 * Keeps a list of wheels per body in a runtime service created on first use; a body's entry goes
 * with its last wheel.
 */
#include "engine/vehicle/SimWheelGroups.h"

#include <algorithm>
#include <memory>

namespace engine {

SimWheelGroups& SimWheelGroups::Of(Runtime& runtime) {
    if (auto* groups = runtime.FindService<SimWheelGroups>()) return *groups;
    return runtime.AddService(std::make_unique<SimWheelGroups>());
}

void SimWheelGroups::Add(SimWheel& wheel, const RigidBody& body) {
    auto& group = _groups[&body];
    // Adding a wheel again keeps its first place, so the order stays that of enabling.
    if (std::find(group.begin(), group.end(), &wheel) == group.end()) group.push_back(&wheel);
}

void SimWheelGroups::Remove(SimWheel& wheel, const RigidBody& body) {
    auto it = _groups.find(&body);
    if (it == _groups.end()) return;
    std::erase(it->second, &wheel);
    if (it->second.empty()) _groups.erase(it);
}

const std::vector<SimWheel*>& SimWheelGroups::WheelsOn(const RigidBody& body) const {
    // Shared empty list, so a lookup can return a reference without inserting an entry.
    static const std::vector<SimWheel*> s_none;
    auto it = _groups.find(&body);
    return it == _groups.end() ? s_none : it->second;
}

}  // namespace engine
