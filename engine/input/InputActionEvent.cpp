/*
 * Runs a list of callbacks registered by id and turns phases into text. Entries are shared between
 * the list and a run in progress, which lets callbacks change the list while it is being called.
 */
#include "engine/input/InputActionEvent.h"

#include <algorithm>

namespace engine {

const char* ToString(InputActionPhase phase) {
    switch (phase) {
        case InputActionPhase::Disabled: return "Disabled";
        case InputActionPhase::Waiting: return "Waiting";
        case InputActionPhase::Started: return "Started";
        case InputActionPhase::Performed: return "Performed";
        case InputActionPhase::Canceled: return "Canceled";
    }
    // Reached for a value outside the enumerators.
    return "?";
}

InputActionEvent::Id InputActionEvent::Add(Callback callback) {
    const Id id = _nextId++;
    _entries.push_back(std::make_shared<Entry>(Entry{id, std::move(callback), true}));
    return id;
}

bool InputActionEvent::Remove(Id id) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [id](const auto& entry) { return entry->id == id; });
    if (it == _entries.end()) return false;
    (*it)->alive = false;
    _entries.erase(it);
    return true;
}

void InputActionEvent::Invoke(const InputActionContext& context) const {
    // The copy shares ownership of the entries, so a callback that adds or removes some neither
    // invalidates this loop nor destroys the function being executed. Entries added now wait for a
    // later run.
    const std::vector<std::shared_ptr<Entry>> snapshot = _entries;
    for (const auto& entry : snapshot) {
        if (entry->alive) entry->callback(context);
    }
}

}  // namespace engine
