#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/input/InputActionPhase.h"
#include "engine/input/InputValue.h"

namespace engine {

class InputAction;
class InputControl;
class InputInteraction;

// What a phase callback receives: the phase being reported, its input time, the action's value
// at that moment and where it came from.
struct InputActionContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    double time = 0.0;
    double startTime = 0.0;  // when the current press cycle was started
    InputValue value;
    const InputControl* control = nullptr;        // null for a composite or a disable
    const InputInteraction* interaction = nullptr;  // null when no interaction drove the phase

    template <class T>
    T ReadValue() const {
        return ReadAs<T>(value);
    }
};

// A callback list with register and unregister by id. Removing a callback while the list runs
// takes effect at once: a removed callback is not called later in the same run.
class InputActionEvent {
public:
    using Callback = std::function<void(const InputActionContext&)>;
    using Id = uint64_t;

    Id Add(Callback callback);
    // False when the id is not (or no longer) registered.
    bool Remove(Id id);
    void Invoke(const InputActionContext& context) const;
    size_t Count() const { return _entries.size(); }

private:
    struct Entry {
        Id id;
        Callback callback;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
    Id _nextId = 1;
};

}  // namespace engine
