#pragma once

namespace Scripts::Vehicle {

// Something that depends on the rider sitting on the bike. The crash manager calls Crash() when
// the rider comes off (stop whatever needs a rider) and Restore() once the rider is back.
class Crashable {
public:
    virtual ~Crashable() = default;
    virtual void Crash() = 0;
    virtual void Restore() = 0;
};

}  // namespace Scripts::Vehicle
