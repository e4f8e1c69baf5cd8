/*
 * Passes a component's requests on to the runtime its object belongs to, where enabling becomes
 * Activate or Deactivate and routines go to the scheduler with this component as their owner.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Transform& Component::GetTransform() const { return _object->transform; }
Runtime& Component::GetRuntime() const { return _object->GetRuntime(); }
const Time& Component::GetTime() const { return GetRuntime().GetTime(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // The flag is stored even without an object, so a component switched off before it is attached
    // stays off when Activate later reads it.
    if (!_object || _destroyed) return;
    if (enabled) {
        GetRuntime().Activate(*this);
    } else {
        GetRuntime().Deactivate(*this);
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _object && _object->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Like the loop itself, an inactive component runs no routines.
    if (!IsActiveAndEnabled()) return {};
    return GetRuntime().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (_object) GetRuntime().Routines().Stop(*this, handle);
}

void Component::StopAllRoutines() {
    if (_object) GetRuntime().Routines().StopAll(*this);
}

bool Component::IsRoutineRunning(const RoutineHandle& handle) const {
    return _object && handle && GetRuntime().Routines().IsRunning(handle);
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler's buffer comes from malloc and the string has copied it by now. After a
    // failure it is null, which free accepts, and the mangled name is returned.
    std::free(demangled);
    return name;
}

}  // namespace engine
