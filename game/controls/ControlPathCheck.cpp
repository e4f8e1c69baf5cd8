/*
 * Logs and switches off a control whose path is not valid, naming its class in short form.
 */
#include "game/controls/ControlPathCheck.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/input/OnScreenControl.h"

namespace Scripts::UI::Controls {

std::string ShortTypeName(const std::string& typeName) {
    // The last "::" counts: "A::B::TouchStick" gives "TouchStick", and a name without one is
    // returned whole.
    const size_t colon = typeName.rfind("::");
    return colon == std::string::npos ? typeName : typeName.substr(colon + 2);
}

bool EnsureControlPath(engine::OnScreenControl& control) {
    if (control.HasValidControlPath()) return true;
    const std::string path = control.ControlPath();
    // An empty path leaves nothing to quote, so the message then says only "control path".
    const std::string what = path.empty() ? std::string("control path") : "control \"" + path + "\"";
    engine::Log::Warning(engine::Format("Could not find a {0}, this {1} script will be disabled", what,
                                        ShortTypeName(control.TypeName())));
    control.SetEnabled(false);
    return false;
}

}  // namespace Scripts::UI::Controls
