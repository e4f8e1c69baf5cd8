#pragma once

#include <string>

namespace engine {

// Button: runs its interactions and reports started / performed / canceled.
// Value: reports the value of the most actuated bound control; started when it leaves rest,
//        performed on every change, canceled when it returns to rest or the action is disabled.
// PassThrough: every change of every bound control is performed, with no interactions and no
//        choice between controls.
enum class InputActionType { Button, Value, PassThrough };

// An action as a definition declares it.
struct InputActionData {
    std::string name;
    std::string id;
    InputActionType type = InputActionType::Button;
    std::string expectedControlType;  // "Axis", "Vector2", "Button", "" (any)
    std::string processors;           // "AxisDeadzone(min=0.1,max=1)"
    std::string interactions;         // "Press"
    bool initialStateCheck = false;   // a value action reads its controls' state when enabled
};

// A binding as a definition declares it. A composite's parts follow it in the list.
struct InputBindingData {
    std::string name;
    std::string id;
    std::string path;  // control path, or the composite's call ("2DVector(mode=1)")
    std::string action;
    std::string processors;
    std::string interactions;
    std::string groups;
    bool isComposite = false;
    bool isPartOfComposite = false;
};

}  // namespace engine
