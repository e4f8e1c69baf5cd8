#pragma once

#include <memory>

namespace engine {

// Something a routine can wait on: a tween, a fade, another routine, a scene load. The source
// completes it once; every copy of the handle sees it. An empty handle counts as complete.
class WaitHandle {
public:
    WaitHandle() = default;
    bool IsDone() const { return !_done || *_done; }
    bool IsEmpty() const { return !_done; }

private:
    friend class WaitSource;
    explicit WaitHandle(std::shared_ptr<bool> done) : _done(std::move(done)) {}
    std::shared_ptr<bool> _done;
};

// The completing side of a WaitHandle.
class WaitSource {
public:
    WaitSource() : _done(std::make_shared<bool>(false)) {}
    WaitHandle Handle() const { return WaitHandle(_done); }
    void Complete() { *_done = true; }
    bool IsDone() const { return *_done; }

private:
    std::shared_ptr<bool> _done;
};

}  // namespace engine
