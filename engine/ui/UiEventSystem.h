#pragma once

#include <map>
#include <vector>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class SceneObject;
class UiSystem;

// Turns pointer input into the UI's events: down, up, click, enter, exit, begin drag, drag, end
// drag and scroll, one state per pointer, so several fingers work several controls at once. A
// press captures its pointer: the object that took the down keeps the drag and the up.
//
// An event the UI takes (one that lands on a pointer target, or belongs to a press that did) is
// not handed on; the rest is kept for the 3D view (TakeUnhandled).
//
// While a handler runs, what on-screen controls send into the input system is stamped with the
// pointer event's own time, so a touch and a key at the same instant reach the actions alike.
class UiEventSystem {
public:
    struct Unhandled {
        int pointerId;
        PointerPhase phase;
        Vec2 position;  // pixels, y up
        double time;
    };

    explicit UiEventSystem(UiSystem& system) : _system(system) {}

    // A finger must move this far (in density-independent pixels) before a drag begins.
    float dragThresholdDp = 6.0f;

    // Handles one event now. Screen positions are pixels with y up. True when the UI took it.
    bool Dispatch(int pointerId, PointerPhase phase, const Vec2& screen, double time, int button = 0);
    // The same for a window position (pixels from the top-left corner, y down), as SDL and the
    // ride files give them.
    bool DispatchWindow(int pointerId, PointerPhase phase, const Vec2& window, double time, int button = 0);
    // Mouse wheel steps at a screen position; true when a scroll target took them.
    bool Scroll(const Vec2& screen, const Vec2& steps, double time);

    // Whether the pointer's press went to the UI (it is captured).
    bool IsCaptured(int pointerId) const;
    // The events the UI did not take since the last call, oldest first.
    std::vector<Unhandled> TakeUnhandled();
    // Raised for every pointer down, before it is handled, taken by the UI or not.
    UiEvent<const PointerEventData&> onAnyPointerDown;

    // Ends every press (a released finger we never heard of, a disabled canvas): ups and end
    // drags go out as if the fingers had lifted where they were.
    void CancelAll(double time);

private:
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        bool taken = false;
        SceneObject* clickTarget = nullptr;
        SceneObject* upTarget = nullptr;  // the first object up from the press with an up handler
    };
    void UpdateHover(PointerState& state, SceneObject* hit);
    float DragThresholdPixels() const;

    UiSystem& _system;
    std::map<int, PointerState> _pointers;
    std::vector<Unhandled> _unhandled;
};

// Calls `kind` on every enabled handler of that kind on the first object, from `start` up through
// its ancestors, that has one; returns that object (null when none).
SceneObject* ExecuteHierarchy(SceneObject* start, uint32_t kind, PointerEventData& data);
// The first object from `start` upward with a handler of `kind`, without calling it.
SceneObject* FindHandler(SceneObject* start, uint32_t kind);
// Calls `kind` on the handlers of that kind on this object only; false when it has none.
bool Execute(SceneObject* object, uint32_t kind, PointerEventData& data);

}  // namespace engine
