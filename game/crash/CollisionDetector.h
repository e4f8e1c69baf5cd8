#pragma once

#include "engine/physics/Contact.h"
#include "engine/physics/ContactListener.h"
#include "engine/scene/Component.h"

namespace Scripts::Crash {

// Remembers the latest contact that began on its limb. It never forgets by itself: the crash
// manager resets it when it switches detection on.
class CollisionDetector : public engine::Component, public engine::ContactListener {
public:
    bool collided() const { return _collided; }
    const engine::Contact& collision() const { return _collision; }
    void reset() {
        _collided = false;
        _collision = {};
    }

    void OnContactBegin(const engine::Contact& contact) override {
        _collision = contact;
        _collided = true;
    }

    uint8_t LoopHooks() const override { return 0; }

private:
    bool _collided = false;
    engine::Contact _collision;
};

}  // namespace Scripts::Crash
