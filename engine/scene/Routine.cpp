/*
 * Owns the coroutine frames of started routines and drives them from one wait to the next. Start
 * runs a routine to its first wait, Resume records what it asked for, and the frame and step
 * passes resume the entries whose wait is over. Ended entries stay in the vector, marked as
 * stopped, until a pass compacts it, so indices hold while routines run.
 */
#include "engine/scene/Routine.h"

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Time.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held so far is destroyed first, since overwriting the handle would leak it.
        if (_handle) _handle.destroy();
        _handle = other._handle;
        other._handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : _entries) {
        if (e.coroutine) e.coroutine.destroy();
    }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    auto coroutine = routine.Release();
    // A routine that was moved from or already released has no frame, and the caller gets an empty
    // handle.
    if (!coroutine) return {};
    uint64_t id = _nextId++;
    // Keep the index, not a pointer: the routine's first pass may start further routines and grow
    // the vector.
    _entries.push_back(Entry{id, &owner, coroutine, WaitSource{}});
    size_t index = _entries.size() - 1;
    // Taken before the first resume, because the routine may finish during it and the caller still
    // needs a handle that reports completion.
    WaitHandle done = _entries[index].done.Handle();
    Resume(_entries[index]);
    return RoutineHandle(id, done);
}

void RoutineScheduler::Resume(Entry& entryRef) {
    // The vector may reallocate while the routine runs (it may start routines), so find the entry
    // again by id afterwards.
    uint64_t id = entryRef.id;
    auto coroutine = entryRef.coroutine;
    // Marks the routine as executing, so Stop and StopAll don't destroy a frame that is still
    // running.
    _running.push_back(id);
    coroutine.resume();
    _running.pop_back();

    Entry* entry = nullptr;
    for (Entry& e : _entries) {
        if (e.id == id) {
            entry = &e;
            break;
        }
    }
    if (!entry) return;
    auto& promise = coroutine.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            Log::Error(std::string("A routine ended with an error: ") + ex.what());
        } catch (...) {
            Log::Error("A routine ended with an unknown error");
        }
        // An error ends this routine alone: it is logged here and does not travel on into the
        // player loop.
        entry->stopped = true;
    }
    if (entry->stopped || coroutine.done()) {
        Finish(*entry);
        return;
    }
    entry->kind = promise.wait.kind;
    switch (entry->kind) {
        case WaitKind::Frame:
            entry->askedAt = _time.FrameCount();
            break;
        case WaitKind::PhysicsStep:
            entry->askedAt = _time.StepCount();
            break;
        case WaitKind::GameSeconds:
            // The deadline counts from the moment the wait is recorded. A wait of 0.5 begun at
            // game time 2.0 is over in the first frame pass at 2.5 or later.
            entry->deadline = _time.GameTime() + promise.wait.seconds;
            break;
        case WaitKind::RealSeconds:
            entry->deadline = _time.RealTime() + promise.wait.seconds;
            break;
        default:
            break;
    }
}

void RoutineScheduler::Finish(Entry& entry) {
    if (entry.coroutine) {
        entry.coroutine.destroy();
        entry.coroutine = {};
    }
    entry.stopped = true;
    // Completing the source last lets whoever waits on Done() find the routine already stopped and
    // its frame gone.
    entry.done.Complete();
}

void RoutineScheduler::Stop(const Component& owner, const RoutineHandle& handle) {
    if (!handle) return;
    for (Entry& e : _entries) {
        // A handle works only through the component that started its routine; with another owner
        // the call changes nothing.
        if (e.id != handle.Id() || e.owner != &owner || e.stopped) continue;
        e.stopped = true;
        // A routine that stops itself is destroyed once it has suspended (in Resume).
        if (!IsResuming(e.id)) Finish(e);
        return;
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (Entry& e : _entries) {
        if (e.owner != &owner || e.stopped) continue;
        e.stopped = true;
        if (!IsResuming(e.id)) Finish(e);
    }
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
    for (const Entry& e : _entries) {
        if (e.id == handle.Id()) return !e.stopped;
    }
    return false;
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (const Entry& e : _entries) n += e.stopped ? 0 : 1;
    return n;
}

bool RoutineScheduler::Ready(const Entry& e, bool stepPass) const {
    if (e.stopped) return false;
    // The count must have moved on since the request. A routine that asks during step 7 is passed
    // over by that step's pass and resumes in step 8.
    if (stepPass) return e.kind == WaitKind::PhysicsStep && _time.StepCount() > e.askedAt;
    switch (e.kind) {
        case WaitKind::Frame:
            return _time.FrameCount() > e.askedAt;
        case WaitKind::GameSeconds:
            return _time.GameTime() >= e.deadline;
        case WaitKind::RealSeconds:
            return _time.RealTime() >= e.deadline;
        case WaitKind::Until: {
            auto& until = e.coroutine.promise().wait.until;
            // An empty predicate counts as fulfilled, so the routine goes on in the next frame
            // pass.
            return !until || until();
        }
        case WaitKind::Handle:
            return e.coroutine.promise().wait.handle.IsDone();
        default:
            return false;
    }
}

void RoutineScheduler::FramePass() {
    // Routines started during this pass already ran their first part; they wait for later passes.
    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (Ready(_entries[i], false)) Resume(_entries[i]);
    }
    Compact();
}

void RoutineScheduler::StepPass() {
    // The count is fixed before the loop for the same reason as in FramePass. Entries are only
    // appended meanwhile, so the indices below it stay valid.
    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (Ready(_entries[i], true)) Resume(_entries[i]);
    }
    Compact();
}

bool RoutineScheduler::IsResuming(uint64_t id) const {
    for (uint64_t r : _running) {
        if (r == id) return true;
    }
    return false;
}

void RoutineScheduler::Compact() {
    // While a routine is executing, a caller further up may still hold an index into the vector,
    // so removal waits for a later pass.
    if (!_running.empty()) return;
    std::erase_if(_entries, [](const Entry& e) { return e.stopped && !e.coroutine; });
}

}  // namespace engine
