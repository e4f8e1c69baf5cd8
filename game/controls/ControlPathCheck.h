#pragma once

#include <string>

namespace engine {
class OnScreenControl;
}

namespace Scripts::UI::Controls {

// An on-screen control whose control path names nothing the input system knows warns and
// disables itself: "Could not find a control "<path>", this TouchStick script will be disabled".
// Returns whether the control may run.
bool EnsureControlPath(engine::OnScreenControl& control);

// The class name without its namespaces, for messages.
std::string ShortTypeName(const std::string& typeName);

}  // namespace Scripts::UI::Controls
