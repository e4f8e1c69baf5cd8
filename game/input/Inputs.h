#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputActionAsset.h"

namespace engine {
class InputDevice;
class InputSystem;
}  // namespace engine

namespace Scripts::Input {

class IBikeActions {
public:
    virtual ~IBikeActions() = default;
    virtual void OnPedal(const engine::InputActionContext& context) = 0;
    virtual void OnAircontrol(const engine::InputActionContext& context) = 0;
    virtual void OnJump(const engine::InputActionContext& context) = 0;
    virtual void OnWheellock(const engine::InputActionContext& context) = 0;
    virtual void OnGroundtricks(const engine::InputActionContext& context) = 0;
    virtual void OnSteer(const engine::InputActionContext& context) = 0;
};

class ICameraActions {
public:
    virtual ~ICameraActions() = default;
    virtual void OnCycle(const engine::InputActionContext& context) = 0;
    virtual void OnMovement(const engine::InputActionContext& context) = 0;
};

class ISpawnActions {
public:
    virtual ~ISpawnActions() = default;
    virtual void OnRespawn(const engine::InputActionContext& context) = 0;
    virtual void OnSetMarker(const engine::InputActionContext& context) = 0;
    virtual void OnRespawnToMarker(const engine::InputActionContext& context) = 0;
    virtual void OnRollback(const engine::InputActionContext& context) = 0;
};

// Typed access to the definition "Inputs": its own action asset built from the definition that
// is compiled into the game (assets/Inputs.json), with one accessor per map and action and
// callback interfaces per map. Game components do not use it (they look actions up in the
// global set); tools and tests do.
class Inputs {
public:
    struct Subscription {
        engine::InputActionEvent* event;
        engine::InputActionEvent::Id id;
    };
    template <class Interface>
    struct CallbackEntry {
        Interface* instance;
        std::vector<Subscription> subscriptions;
    };

    class BikeActions {
    public:
        explicit BikeActions(Inputs& wrapper) : _wrapper(&wrapper) {}
        engine::InputAction* Pedal() const { return _wrapper->_bikePedal; }
        engine::InputAction* Aircontrol() const { return _wrapper->_bikeAircontrol; }
        engine::InputAction* Jump() const { return _wrapper->_bikeJump; }
        engine::InputAction* Wheellock() const { return _wrapper->_bikeWheellock; }
        engine::InputAction* Groundtricks() const { return _wrapper->_bikeGroundtricks; }
        engine::InputAction* Steer() const { return _wrapper->_bikeSteer; }
        engine::InputActionMap& Get() const { return *_wrapper->_bike; }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().Enabled(); }
        operator engine::InputActionMap&() const { return Get(); }
        void AddCallbacks(IBikeActions* instance) const;
        void RemoveCallbacks(IBikeActions* instance) const;
        void SetCallbacks(IBikeActions* instance) const;

    private:
        Inputs* _wrapper;
    };

    class CameraActions {
    public:
        explicit CameraActions(Inputs& wrapper) : _wrapper(&wrapper) {}
        engine::InputAction* Cycle() const { return _wrapper->_cameraCycle; }
        engine::InputAction* Movement() const { return _wrapper->_cameraMovement; }
        engine::InputActionMap& Get() const { return *_wrapper->_camera; }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().Enabled(); }
        operator engine::InputActionMap&() const { return Get(); }
        void AddCallbacks(ICameraActions* instance) const;
        void RemoveCallbacks(ICameraActions* instance) const;
        void SetCallbacks(ICameraActions* instance) const;

    private:
        Inputs* _wrapper;
    };

    class SpawnActions {
    public:
        explicit SpawnActions(Inputs& wrapper) : _wrapper(&wrapper) {}
        engine::InputAction* Respawn() const { return _wrapper->_spawnRespawn; }
        engine::InputAction* SetMarker() const { return _wrapper->_spawnSetMarker; }
        engine::InputAction* RespawnToMarker() const { return _wrapper->_spawnRespawnToMarker; }
        engine::InputAction* Rollback() const { return _wrapper->_spawnRollback; }
        engine::InputActionMap& Get() const { return *_wrapper->_spawn; }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().Enabled(); }
        operator engine::InputActionMap&() const { return Get(); }
        void AddCallbacks(ISpawnActions* instance) const;
        void RemoveCallbacks(ISpawnActions* instance) const;
        void SetCallbacks(ISpawnActions* instance) const;

    private:
        Inputs* _wrapper;
    };

    // Parses the compiled-in definition. Throws engine::DataError when a map or action is missing
    // (or the game's processors, interactions and device are not registered with `system`).
    explicit Inputs(engine::InputSystem& system);
    // The same from other definition text, for tools and tests.
    Inputs(engine::InputSystem& system, std::string_view definition, std::string_view sourceName);
    ~Inputs();
    Inputs(const Inputs&) = delete;
    Inputs& operator=(const Inputs&) = delete;

    // The definition's text as compiled in.
    static std::string_view EmbeddedDefinition();

    engine::InputActionAsset* asset() const { return _asset.get(); }

    // Asset-level members. The input system resolves every binding against every device, so the
    // mask and device list are kept for callers that ask but do not filter.
    std::optional<engine::InputBindingData> bindingMask;
    std::optional<std::vector<engine::InputDevice*>> devices;
    std::vector<std::string> controlSchemes() const { return {}; }
    bool Contains(const engine::InputAction* action) const { return _asset && _asset->Contains(action); }
    std::vector<engine::InputAction*> Actions() const { return _asset ? _asset->AllActions() : std::vector<engine::InputAction*>{}; }
    void Enable() { _asset->Enable(); }
    void Disable() { _asset->Disable(); }
    std::vector<engine::InputBindingData> bindings() const;
    // By "Map/Action", name or id. With throwIfNotFound a miss raises engine::NotFoundError.
    engine::InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const;
    // The index (within its action) of the first binding whose set fields match the mask, with
    // `action` set to its action; -1 (and a null action) when none does.
    int FindBinding(const engine::InputBindingData& bindingMask, engine::InputAction*& action) const;
    // Destroys the asset; the wrapper is unusable afterwards.
    void Dispose();

    BikeActions Bike() { return BikeActions(*this); }
    CameraActions Camera() { return CameraActions(*this); }
    SpawnActions Spawn() { return SpawnActions(*this); }

private:
    void Resolve();

    std::unique_ptr<engine::InputActionAsset> _asset;
    engine::InputActionMap* _bike = nullptr;
    engine::InputAction* _bikePedal = nullptr;
    engine::InputAction* _bikeAircontrol = nullptr;
    engine::InputAction* _bikeJump = nullptr;
    engine::InputAction* _bikeWheellock = nullptr;
    engine::InputAction* _bikeGroundtricks = nullptr;
    engine::InputAction* _bikeSteer = nullptr;
    engine::InputActionMap* _camera = nullptr;
    engine::InputAction* _cameraCycle = nullptr;
    engine::InputAction* _cameraMovement = nullptr;
    engine::InputActionMap* _spawn = nullptr;
    engine::InputAction* _spawnRespawn = nullptr;
    engine::InputAction* _spawnSetMarker = nullptr;
    engine::InputAction* _spawnRespawnToMarker = nullptr;
    engine::InputAction* _spawnRollback = nullptr;
    std::vector<CallbackEntry<IBikeActions>> _bikeActionsCallbackInterfaces;
    std::vector<CallbackEntry<ICameraActions>> _cameraActionsCallbackInterfaces;
    std::vector<CallbackEntry<ISpawnActions>> _spawnActionsCallbackInterfaces;
};

}  // namespace Scripts::Input
