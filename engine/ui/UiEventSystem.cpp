/*
 * Pointer input becomes handler calls on scene objects here. Dispatch lays out the UI, raycasts
 * the position and updates the pointer's entry in _pointers, which carries a press from its down
 * through the moves to its up. The free functions gather and call handlers, climbing to a parent
 * when the hit object has none of the wanted kind. Targets for click, up and drag are fixed at the
 * down, so a drag keeps going to the same object wherever the pointer moves. Events the UI does
 * not take go into a bounded list that TakeUnhandled empties.
 */
#include "engine/ui/UiEventSystem.h"

#include <optional>

#include "engine/input/InputSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// `kind` is a bit mask and one shared bit is enough, so kDrag | kBeginDrag finds components that
// handle either. Destroyed or disabled components are passed over, which can leave an object
// without handlers although it carries some.
std::vector<PointerHandler*> HandlersOf(SceneObject& object, uint32_t kind) {
    std::vector<PointerHandler*> out;
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->PointerKinds() & kind)) out.push_back(h);
    }
    return out;
}

// Takes a single kind: a combined mask matches no case and calls nothing, so masks of several bits
// are for searching with FindHandler.
void Call(PointerHandler& h, uint32_t kind, PointerEventData& data) {
    switch (kind) {
        case PointerHandler::kDown: h.OnPointerDown(data); break;
        case PointerHandler::kUp: h.OnPointerUp(data); break;
        case PointerHandler::kClick: h.OnPointerClick(data); break;
        case PointerHandler::kEnter: h.OnPointerEnter(data); break;
        case PointerHandler::kExit: h.OnPointerExit(data); break;
        case PointerHandler::kBeginDrag: h.OnBeginDrag(data); break;
        case PointerHandler::kDrag: h.OnDrag(data); break;
        case PointerHandler::kEndDrag: h.OnEndDrag(data); break;
        case PointerHandler::kScroll: h.OnScroll(data); break;
        default: break;
    }
}

// Stamps on-screen control writes with the pointer event's time while it is handled.
class SendTimeScope {
public:
    // The override found here is put back by the destructor, so a scope opened inside another
    // gives the outer one its time again. Without an InputSystem service both ends do nothing.
    SendTimeScope(Runtime& runtime, double time) : _input(runtime.FindService<InputSystem>()) {
        if (_input) {
            _previous = _input->SendTimeOverride();
            _input->SetSendTimeOverride(time);
        }
    }
    ~SendTimeScope() {
        if (_input) _input->SetSendTimeOverride(_previous);
    }
    SendTimeScope(const SendTimeScope&) = delete;
    SendTimeScope& operator=(const SendTimeScope&) = delete;

private:
    InputSystem* _input;
    std::optional<double> _previous;
};

}  // namespace

// Accepts null, which lets Dispatch pass targets that were never found or have been cleared. The
// result says whether handlers were there, not what they did.
bool Execute(SceneObject* object, uint32_t kind, PointerEventData& data) {
    if (!object || !object->ActiveInHierarchy()) return false;
    const std::vector<PointerHandler*> handlers = HandlersOf(*object, kind);
    for (PointerHandler* h : handlers) Call(*h, kind, data);
    return !handlers.empty();
}

// An inactive object is skipped but the climb goes on to its parents. A null start, as from a
// raycast that hit nothing, gives null.
SceneObject* FindHandler(SceneObject* start, uint32_t kind) {
    for (SceneObject* o = start; o; o = o->Parent()) {
        if (o->ActiveInHierarchy() && !HandlersOf(*o, kind).empty()) return o;
    }
    return nullptr;
}

SceneObject* ExecuteHierarchy(SceneObject* start, uint32_t kind, PointerEventData& data) {
    SceneObject* target = FindHandler(start, kind);
    if (target) Execute(target, kind, data);
    return target;
}

// Density-independent pixels are counted at 160 per inch: 6 dp at 320 dpi is 12 pixels. An unknown
// dpi (zero or less) counts as 160, so 6 dp is then 6 pixels.
float UiEventSystem::DragThresholdPixels() const {
    const float dpi = _system.ScreenDpi() > 0.0f ? _system.ScreenDpi() : 160.0f;
    return dragThresholdDp * dpi / 160.0f;
}

// pointerEnter already holds the new object when the exit handlers run. The comparison is between
// hit objects, not between the handlers found above them, so moving between two children of one
// button sends that button an exit and then an enter.
void UiEventSystem::UpdateHover(PointerState& state, SceneObject* hit) {
    PointerEventData& d = state.data;
    if (hit == d.pointerEnter) return;
    SceneObject* old = d.pointerEnter;
    d.pointerEnter = hit;
    if (old) ExecuteHierarchy(old, PointerHandler::kExit, d);
    if (hit) ExecuteHierarchy(hit, PointerHandler::kEnter, d);
}

// Flips y: on a screen 600 high, window y 10 becomes 590.
bool UiEventSystem::DispatchWindow(int pointerId, PointerPhase phase, const Vec2& window, double time, int button) {
    return Dispatch(pointerId, phase, Vec2(window.x, _system.ScreenSize().y - window.y), time, button);
}

bool UiEventSystem::Dispatch(int pointerId, PointerPhase phase, const Vec2& screen, double time, int button) {
    if (phase == PointerPhase::Down) {
        // A second down without an up (a lost event): the first press ends where it was.
        auto previous = _pointers.find(pointerId);
        if (previous != _pointers.end() && previous->second.pressed) {
            // This must finish before the state below is touched. The nested up clears `pressed`,
            // so the press that follows starts fresh.
            Dispatch(pointerId, PointerPhase::Up, previous->second.data.position, time);
        }
    }
    SendTimeScope stamp(_system.GetRuntime(), time);
    // Raycast reads rectangles without arranging them, so the layout has to be current first.
    _system.UpdateLayout();
    // The first event of an id creates its entry. References into a std::map survive insertions,
    // so `state` stays valid if a handler dispatches for another pointer.
    PointerState& state = _pointers[pointerId];
    PointerEventData& d = state.data;
    // What the pointer held on to may have been destroyed since (a closed menu).
    for (SceneObject** held : {&d.pointerPress, &d.pointerDrag, &d.pointerEnter, &state.clickTarget, &state.upTarget}) {
        // IsLive compares addresses and does not look inside the object, so it can be asked about
        // a pointer whose object is gone.
        if (*held && !_system.IsLive(*held)) *held = nullptr;
    }
    d.pointerId = pointerId;
    // Taken before position is overwritten: from (10, 10) to (13, 14) gives (3, 4).
    d.delta = screen - d.position;
    d.position = screen;
    d.time = time;
    d.button = button;
    SceneObject* hit = _system.Raycast(screen);
    d.pointerCurrentRaycast = hit;
    bool taken = false;

    switch (phase) {
        case PointerPhase::Down: {
            // A new touch may land far from where this pointer was last seen, and that jump is not
            // a movement.
            d.delta = Vec2(0.0f);
            onAnyPointerDown.Invoke(d);
            UpdateHover(state, hit);
            state.pressed = true;
            // Any raycast target captures the press, even when no handler is found on it or above
            // it.
            state.taken = hit != nullptr;
            d.pressPosition = screen;
            d.eligibleForClick = true;
            d.dragging = false;
            // Found before the down handlers run, so these two reflect the tree as it was before
            // those handlers could change it. pointerDrag is looked up after them.
            state.clickTarget = FindHandler(hit, PointerHandler::kClick);
            state.upTarget = FindHandler(hit, PointerHandler::kUp);
            d.pointerPress = ExecuteHierarchy(hit, PointerHandler::kDown, d);
            if (!d.pointerPress) d.pointerPress = state.clickTarget;
            d.pointerDrag = FindHandler(hit, PointerHandler::kDrag | PointerHandler::kBeginDrag);
            taken = state.taken;
            break;
        }
        case PointerPhase::Move: {
            UpdateHover(state, hit);
            // While pressed, the answer of the down is repeated: a press that began outside the UI
            // stays untaken even when it moves over a control.
            taken = state.pressed ? state.taken : hit != nullptr;
            if (!state.pressed || !d.pointerDrag) break;
            // Measured from the press position, not from the last move, so slow movement adds up:
            // with a threshold of 6 pixels, three moves of 2 in one direction start the drag. That
            // same move then sends the first OnDrag too.
            if (!d.dragging && glm::length(screen - d.pressPosition) >= DragThresholdPixels()) {
                Execute(d.pointerDrag, PointerHandler::kBeginDrag, d);
                d.dragging = true;
                d.eligibleForClick = false;
            }
            if (d.dragging) Execute(d.pointerDrag, PointerHandler::kDrag, d);
            break;
        }
        case PointerPhase::Up: {
            if (!state.pressed) {
                taken = hit != nullptr;
                break;
            }
            taken = state.taken;
            // Handlers hear up, then click, then end drag. The fields are cleared after these
            // calls because the handlers read them through `d`.
            Execute(state.upTarget, PointerHandler::kUp, d);
            SceneObject* releasedOn = FindHandler(hit, PointerHandler::kClick);
            // The handler objects are compared, so pressing a button's label and releasing on its
            // icon is still a click. A press that became a drag gives none.
            if (d.eligibleForClick && state.clickTarget && releasedOn == state.clickTarget) {
                Execute(state.clickTarget, PointerHandler::kClick, d);
            }
            if (d.dragging && d.pointerDrag) Execute(d.pointerDrag, PointerHandler::kEndDrag, d);
            state.pressed = false;
            d.dragging = false;
            d.pointerPress = nullptr;
            d.pointerDrag = nullptr;
            state.clickTarget = nullptr;
            state.upTarget = nullptr;
            // A finger that lifts leaves whatever it was over; the mouse stays where it is.
            if (pointerId >= 0) UpdateHover(state, nullptr);
            break;
        }
    }
    if (!taken) {
        // Kept for whoever reads them; nobody may (a headless ride), so only the latest few.
        constexpr size_t kKeptUnhandled = 256;
        if (_unhandled.size() >= kKeptUnhandled) _unhandled.erase(_unhandled.begin());
        _unhandled.push_back({pointerId, phase, screen, time});
    }
    return taken;
}

bool UiEventSystem::Scroll(const Vec2& screen, const Vec2& steps, double time) {
    SendTimeScope stamp(_system.GetRuntime(), time);
    _system.UpdateLayout();
    // A fresh event is used, so the wheel leaves the hover and press state of the pointers alone.
    // Being over a raycast target counts as taken even without a scroll handler.
    PointerEventData d;
    d.position = screen;
    d.scrollDelta = steps;
    d.time = time;
    SceneObject* hit = _system.Raycast(screen);
    return ExecuteHierarchy(hit, PointerHandler::kScroll, d) != nullptr || hit != nullptr;
}

bool UiEventSystem::IsCaptured(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it != _pointers.end() && it->second.pressed && it->second.taken;
}

std::vector<UiEventSystem::Unhandled> UiEventSystem::TakeUnhandled() {
    std::vector<Unhandled> out;
    out.swap(_unhandled);
    return out;
}

void UiEventSystem::CancelAll(double time) {
    // Collected first, since the handlers that Dispatch runs may change the pointer states. A
    // press that had not become a drag can still end in a click.
    std::vector<std::pair<int, Vec2>> pressed;
    for (auto& [id, state] : _pointers) {
        if (state.pressed) pressed.emplace_back(id, state.data.position);
    }
    for (auto& [id, position] : pressed) Dispatch(id, PointerPhase::Up, position, time);
}

}  // namespace engine
