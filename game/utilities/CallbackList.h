#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Scripts::Utilities {

// Names one subscription to a CallbackList, for removing it again. A default token names none.
struct CallbackToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const CallbackToken&) const = default;
};

// A multicast callback: listeners are called synchronously, in the order in which they were added.
//
//     CallbackToken t = bike.OnLanded += [this](bool landed) { ... };
//     bike.OnLanded -= t;
//
// Raising walks a snapshot of the listeners taken when the raise begins: a listener added by a
// handler is first called on the next raise, and one removed by a handler is still called in this
// one. A handler that raises the same list again runs a nested raise with its own snapshot.
template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    CallbackToken Add(Callback callback) {
        CallbackToken token{_nextId++};
        _entries.push_back(Entry{token.id, std::make_shared<Callback>(std::move(callback))});
        return token;
    }
    // True when the token named a listener of this list.
    bool Remove(CallbackToken token) {
        if (!token) return false;
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->id == token.id) {
                _entries.erase(it);
                return true;
            }
        }
        return false;
    }
    CallbackToken operator+=(Callback callback) { return Add(std::move(callback)); }
    void operator-=(CallbackToken token) { Remove(token); }

    void Invoke(Args... args) const {
        // Shared pointers keep a removed listener alive until this raise has finished with it.
        std::vector<std::shared_ptr<Callback>> snapshot;
        snapshot.reserve(_entries.size());
        for (const Entry& e : _entries) snapshot.push_back(e.callback);
        for (const auto& callback : snapshot) {
            if (*callback) (*callback)(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

    size_t Count() const { return _entries.size(); }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<Callback> callback;
    };
    std::vector<Entry> _entries;
    uint64_t _nextId = 1;
};

}  // namespace Scripts::Utilities
