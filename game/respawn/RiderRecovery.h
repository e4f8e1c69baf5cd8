#pragma once

#include "engine/scene/Component.h"

namespace Scripts::Vehicle::Respawn {

// What every placement of the bike asks of the rider's side: put the rider back on the bike and
// clear the crash state. The crash manager on the object tagged "Rider" is it.
class RiderRecovery : public engine::Component {
public:
    virtual void DeRagdoll() = 0;
};

}  // namespace Scripts::Vehicle::Respawn
