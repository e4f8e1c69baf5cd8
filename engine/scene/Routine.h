#pragma once

// Routines: work that runs across frames or physics steps, written as a C++20 coroutine and owned
// by a component.
//
//     engine::Routine Blink(Light& light) {
//         while (true) {
//             light.Toggle();
//             co_await engine::WaitSeconds(0.5f);   // game time: stands still at time scale 0
//         }
//     }
//     _blink = StartRoutine(Blink(light));
//
// A started routine runs at once up to its first co_await. What it can wait for:
//   NextFrame()           resumes in the next frame, after the frame updates
//   NextPhysicsStep()     resumes after the next physics step
//   WaitSeconds(s)        s seconds of game time, checked once per frame
//   WaitRealSeconds(s)    s seconds of real time
//   WaitUntil(predicate)  the first frame in which the predicate holds
//   a WaitHandle          a tween, a fade, a scene operation, or another routine's Done()

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

#include "engine/core/WaitHandle.h"

namespace engine {

enum class WaitKind : uint8_t { None, Frame, PhysicsStep, GameSeconds, RealSeconds, Until, Handle };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;           // as asked, for the two time waits
    std::function<bool()> until;    // WaitKind::Until
    WaitHandle handle;              // WaitKind::Handle
};

struct NextFrame {};
struct NextPhysicsStep {};
struct WaitSeconds {
    double seconds;
};
struct WaitRealSeconds {
    double seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};

class RoutineHandle;

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame) { return Ask(WaitKind::Frame); }
        std::suspend_always await_transform(NextPhysicsStep) { return Ask(WaitKind::PhysicsStep); }
        std::suspend_always await_transform(WaitSeconds w) { return Ask(WaitKind::GameSeconds, w.seconds); }
        std::suspend_always await_transform(WaitRealSeconds w) { return Ask(WaitKind::RealSeconds, w.seconds); }
        std::suspend_always await_transform(WaitUntil w) {
            wait.until = std::move(w.predicate);
            return Ask(WaitKind::Until);
        }
        std::suspend_always await_transform(WaitHandle h) {
            wait.handle = std::move(h);
            return Ask(WaitKind::Handle);
        }
        std::suspend_always await_transform(const RoutineHandle& h);

    private:
        std::suspend_always Ask(WaitKind kind, double seconds = 0.0) {
            wait.kind = kind;
            wait.seconds = seconds;
            if (kind != WaitKind::Until) wait.until = nullptr;
            if (kind != WaitKind::Handle) wait.handle = {};
            return {};
        }
    };

    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> Release() {
        auto h = _handle;
        _handle = {};
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : _handle(h) {}
    std::coroutine_handle<promise_type> _handle;
};

// Names one started routine. Empty when nothing was started. Stopping through a handle whose routine
// already ended does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit operator bool() const { return _id != 0; }
    uint64_t Id() const { return _id; }
    // Completes when the routine ends or is stopped.
    WaitHandle Done() const { return _done; }
    bool operator==(const RoutineHandle& o) const { return _id == o._id; }

private:
    friend class RoutineScheduler;
    RoutineHandle(uint64_t id, WaitHandle done) : _id(id), _done(std::move(done)) {}
    uint64_t _id = 0;
    WaitHandle _done;
};

inline std::suspend_always Routine::promise_type::await_transform(const RoutineHandle& h) {
    return await_transform(h.Done());
}

}  // namespace engine
