#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// A list of listeners a UI element raises (a button's click, a slider's change). Listeners run in
// the order they were added; the raise walks a copy, so a listener may add or remove others.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    uint64_t AddListener(Listener listener) {
        _listeners.push_back({_nextId, std::move(listener)});
        return _nextId++;
    }
    void RemoveListener(uint64_t id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t Count() const { return _listeners.size(); }
    void Invoke(Args... args) const {
        const auto copy = _listeners;
        for (const Entry& e : copy) e.fn(args...);
    }

private:
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<Entry> _listeners;
    uint64_t _nextId = 1;
};

}  // namespace engine
