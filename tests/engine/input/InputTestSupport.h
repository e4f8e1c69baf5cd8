#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputDefinition.h"
#include "engine/input/InputSystem.h"

namespace loamline::test {

// Records every phase callback of the actions it watches as "Map/Action Phase @t = value".
class PhaseLog {
public:
    void Watch(engine::InputAction* action) {
        for (auto* event : {&action->OnStarted(), &action->OnPerformed(), &action->OnCanceled()}) {
            event->Add([this](const engine::InputActionContext& c) { Record(c); });
        }
    }
    void Record(const engine::InputActionContext& c) {
        std::ostringstream line;
        line << c.action->Path() << ' ' << engine::ToString(c.phase) << " @" << c.time << " =";
        for (int i = 0; i < c.value.dims; ++i) line << ' ' << c.value.v[i];
        entries.push_back(line.str());
        phases.push_back(c.phase);
    }
    void Clear() {
        entries.clear();
        phases.clear();
    }
    std::vector<std::string> entries;
    std::vector<engine::InputActionPhase> phases;
};

// A definition with one map "M" from the given action and binding arrays (JSON text).
inline std::string OneMap(const std::string& actions, const std::string& bindings) {
    return R"j({"name":"Test","maps":[{"name":"M","actions":)j" + actions + R"j(,"bindings":)j" + bindings + "}]}";
}

// A system with a keyboard, running on a clock the test sets by hand.
struct InputRig {
    InputRig() {
        engine::Log::Instance().SetEcho(false);
        keyboard = &system.AddDevice("Keyboard");
    }
    void Load(const std::string& definition) {
        system.SetActions(engine::ParseInputDefinition(system, definition, "test.json"));
        system.Actions()->Enable();
    }
    engine::InputAction* Action(const char* path) { return system.FindAction(path); }
    // Queues a control write at `t` and delivers it (and any timers due by then).
    void Set(const char* path, float value, double t) {
        system.QueueValue(path, engine::InputValue::Float(value), t);
        system.Update(t);
    }
    void Set(const char* path, engine::Vec2 value, double t) {
        system.QueueValue(path, engine::InputValue::Vector2(value), t);
        system.Update(t);
    }
    void Set(const char* path, engine::Vec3 value, double t) {
        system.QueueValue(path, engine::InputValue::Vector3(value), t);
        system.Update(t);
    }
    void Advance(double t) { system.Update(t); }

    engine::InputSystem system;
    engine::InputDevice* keyboard = nullptr;
};

}  // namespace loamline::test
