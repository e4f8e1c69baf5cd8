#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

enum class PointerPhase { Down, Move, Up };

// One pointer (a finger, or the mouse as one more finger) as the UI handlers see it. Positions
// are screen pixels with y up.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};          // since the last event of this pointer
    Vec2 pressPosition{0.0f};  // where it went down
    int button = 0;            // mouse button; 0 for fingers
    double time = 0.0;         // input time of the event (s)
    Vec2 scrollDelta{0.0f};    // wheel steps for scroll events (y up = away from the user)
    bool dragging = false;
    bool eligibleForClick = false;
    SceneObject* pointerPress = nullptr;  // what took the press
    SceneObject* pointerDrag = nullptr;   // what takes the drag
    SceneObject* pointerEnter = nullptr;  // what the pointer is over
    SceneObject* pointerCurrentRaycast = nullptr;
};

// What a UI component answers. The event system sends each event to the first object, from the
// one under the pointer up through its ancestors, with a component that takes that kind; a press
// captures the pointer, so that object keeps getting its drag and up events wherever the finger
// goes.
class PointerHandler {
public:
    enum Kind : uint32_t {
        kDown = 1, kUp = 2, kClick = 4, kEnter = 8, kExit = 16, kBeginDrag = 32, kDrag = 64, kEndDrag = 128,
        kScroll = 256,
    };
    virtual ~PointerHandler() = default;
    // The kinds this component takes (an or of Kind).
    virtual uint32_t PointerKinds() const = 0;
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
};

}  // namespace engine
