#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/LoopSchedule.h"
#include "engine/scene/Routine.h"

namespace engine {

class Runtime;
class SceneObject;
class Time;
class Transform;

// Behaviour attached to a scene object. The player loop calls the virtual hooks at fixed points:
//
//   OnCreate       once, when the component exists on an active object (or when the object first
//                  becomes active)
//   OnEnable       every time it becomes enabled on an active object; OnDisable the reverse
//   OnStart        once, before its first OnFrame or OnPhysicsStep
//   OnPhysicsStep  every fixed step, before the physics world integrates that step
//   OnAfterPhysicsStep  every fixed step, after the world's step and the routines waiting for it:
//                  where work that follows the simulated state step by step goes (fixed-step
//                  animators, the bike's crank and levers), so it never depends on the frame rate
//   OnFrame        every frame
//   OnAfterFrame   every frame, after every component's OnFrame, the routines and the tweens
//   OnDestroy      once, when the component or its object is destroyed (if OnCreate ran)
//
// Each hook runs in a stage of the loop (LoopSchedule.h has them all, in order); Placement() says
// which. Within a stage, components run in creation order, except that a type may name others it
// runs after. Disabling or destroying a component stops its routines.
class Component {
public:
    Component() = default;
    // A copy (for copying a template object) carries the configuration, never the runtime state.
    Component(const Component& other) : _enabled(other._enabled) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& Object() const { return *_object; }
    Transform& GetTransform() const;
    Runtime& GetRuntime() const;
    const Time& GetTime() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return _destroyed; }

    RoutineHandle StartRoutine(Routine routine);
    // Stopping an empty handle, or one whose routine already ended, does nothing.
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();
    bool IsRoutineRunning(const RoutineHandle& handle) const;

    // Where the loop hooks run: the stage of each, and within a stage the names of components it
    // runs after. Read once, when the component is added; a stage that does not exist, or one on
    // the wrong clock for its hook, is an error naming both.
    struct LoopPlacement {
        std::string_view physicsStep = stages::kGameplay;     // a fixed-step stage
        std::string_view afterPhysicsStep = stages::kStepLate; // a fixed-step stage
        std::string_view frame = stages::kFrameUpdate;        // a frame stage
        std::string_view afterFrame = stages::kVisuals;       // a frame stage
        // The name other components order themselves against; none by default.
        std::string_view name;
        // In every stage it shares with them, runs after the components of these names.
        std::vector<std::string_view> after;
    };
    virtual LoopPlacement Placement() const { return {}; }

    // The loop hooks a type overrides. A type with no per-step or per-frame work returns 0 so
    // the loop never visits it (a scene holds hundreds of colliders); a type that returns less
    // than everything must list every hook it overrides. Read once, when the component is added.
    enum LoopHook : uint8_t {
        kPhysicsStepHook = 1, kFrameHook = 2, kAfterFrameHook = 4, kAfterPhysicsStepHook = 8, kAllHooks = 15
    };
    virtual uint8_t LoopHooks() const { return kAllHooks; }
    // Copies used by SceneObject copies; a type that can sit on a template object overrides it
    // (usually through CopyableComponent below).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // The demangled C++ type name, for messages.
    std::string TypeName() const;

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnAfterPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnDestroy() {}

private:
    friend class Runtime;
    friend class SceneObject;

    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _created = false;   // OnCreate ran
    bool _live = false;      // OnEnable ran without a later OnDisable
    bool _started = false;
    bool _destroyed = false;
    bool _queuedForStart = false;
    int _orderNode = -1;  // the runtime's node for the placement's name and relations; -1 for none
    void* _stageOf[4] = {};  // the runtime's stage list each hook runs in
    uint8_t _hooks = kAllHooks;
    uint64_t _sequence = 0;
};

// Gives a component type the Clone that template copies need.
template <class Derived, class Base = Component>
class CopyableComponent : public Base {
public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
