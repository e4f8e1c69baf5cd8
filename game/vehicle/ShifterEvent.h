#pragma once

#include "engine/scene/Component.h"

namespace Scripts::Vehicle {

class Bike;

// On the animated shifter: the shift animations call AddGear and SubtGear through their events.
// Nothing else changes the gear (apart from the bike's restore).
class ShifterEvent : public engine::Component {
public:
    void AddGear();
    void SubtGear();

    Bike* BikeScript = nullptr;  // set by the scene

protected:
    // No loop work of its own: the shifter's animation events call it.
    uint8_t LoopHooks() const override { return 0; }
    // Registers the two event receivers on the animator of this object.
    void OnCreate() override;
    void OnDestroy() override;

private:
    int _addReceiver = 0;
    int _subtReceiver = 0;
};

}  // namespace Scripts::Vehicle
