#pragma once

#include <coroutine>
#include <vector>

#include "engine/scene/Routine.h"

namespace engine {

class Component;
class Time;

// Runs the routines of every component: starts them, resumes them when what they wait for has
// happened, and stops them with their owner. Routines are kept and resumed in start order.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : _time(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(const Component& owner, const RoutineHandle& handle);
    void StopAll(const Component& owner);
    bool IsRunning(const RoutineHandle& handle) const;
    size_t Count() const;

    // Called by the player loop once per frame (after the frame updates) and once per physics step.
    void FramePass();
    void StepPass();

private:
    struct Entry {
        uint64_t id;
        Component* owner;
        std::coroutine_handle<Routine::promise_type> coroutine;
        WaitSource done;
        WaitKind kind = WaitKind::None;
        int64_t askedAt = 0;     // frame or step count when the wait began
        double deadline = 0.0;   // game or real seconds
        bool stopped = false;
    };

    // Runs the routine up to its next wait, then records what it waits for.
    void Resume(Entry& entry);
    void Finish(Entry& entry);
    bool Ready(const Entry& entry, bool stepPass) const;
    void Compact();

    const Time& _time;
    std::vector<Entry> _entries;
    uint64_t _nextId = 1;
    // Routines being resumed now, innermost last (a routine may start another).
    std::vector<uint64_t> _running;
    bool IsResuming(uint64_t id) const;
};

}  // namespace engine
