/*
 * Builds a separate action asset from definition text, looks up its maps and actions once, and
 * serves them through typed accessors. The cached pointers lead into the asset, so they are valid
 * only until Dispose. AddCallbacks connects an interface object to the actions of one map and
 * records the subscriptions in that map's list; RemoveCallbacks, SetCallbacks and Dispose use
 * those records to disconnect it. Interface objects are not owned and must stay alive while
 * registered.
 */
#include "game/input/Inputs.h"

#include <algorithm>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputDefinition.h"
#include "engine/input/InputSystem.h"

namespace Scripts::Input {

// Without extern, a const at namespace scope would be local to this translation unit and would
// need its value here.
extern const char* const kInputsDefinition;

namespace {

template <class Interface>
using Method = void (Interface::*)(const engine::InputActionContext&);

// Subscribes one interface method to the three phase events of one action.
template <class Interface>
void Subscribe(Inputs::CallbackEntry<Interface>& entry, engine::InputAction* action, Method<Interface> method) {
    // The callbacks capture this pointer and not the entry, because entries move when their list
    // grows or an earlier one is erased.
    Interface* instance = entry.instance;
    // All three phases call the same method, so the call alone does not tell an implementation
    // which phase fired.
    for (engine::InputActionEvent* event : {&action->OnStarted(), &action->OnPerformed(), &action->OnCanceled()}) {
        const auto id = event->Add([instance, method](const engine::InputActionContext& c) { (instance->*method)(c); });
        // The id is stored with its event because Remove has to be called on the event that issued
        // it.
        entry.subscriptions.push_back({event, id});
    }
}

template <class Interface>
bool IsRegistered(const std::vector<Inputs::CallbackEntry<Interface>>& list, const Interface* instance) {
    return std::any_of(list.begin(), list.end(), [instance](const auto& e) { return e.instance == instance; });
}

template <class Interface>
void Remove(std::vector<Inputs::CallbackEntry<Interface>>& list, Interface* instance) {
    auto it = std::find_if(list.begin(), list.end(), [instance](const auto& e) { return e.instance == instance; });
    // An instance that was not registered, null included, is ignored.
    if (it == list.end()) return;
    // Unsubscribing comes before the erase, since the entry holds the only record of the ids.
    for (const Inputs::Subscription& subscription : it->subscriptions) subscription.event->Remove(subscription.id);
    list.erase(it);
}

// Each pass looks up the front entry by its own instance and erases it, so the list shrinks until
// the loop ends.
template <class Interface>
void Clear(std::vector<Inputs::CallbackEntry<Interface>>& list) {
    while (!list.empty()) Remove(list, list.front().instance);
}

// An empty mask field accepts any value and a set one must be equal. A mask with only a path
// ignores the other four fields, and a wholly empty mask matches the first binding it meets.
bool Matches(const engine::InputBindingData& binding, const engine::InputBindingData& mask) {
    auto field = [](const std::string& value, const std::string& wanted) { return wanted.empty() || value == wanted; };
    return field(binding.path, mask.path) && field(binding.name, mask.name) && field(binding.groups, mask.groups) &&
           field(binding.action, mask.action) && field(binding.id, mask.id);
}

}  // namespace

std::string_view Inputs::EmbeddedDefinition() { return kInputsDefinition; }

Inputs::Inputs(engine::InputSystem& system) : Inputs(system, kInputsDefinition, "Inputs.json") {}

Inputs::Inputs(engine::InputSystem& system, std::string_view definition, std::string_view sourceName)
    : _asset(engine::ParseInputDefinition(system, definition, sourceName)) {
    // Resolve knows only the map or action name, so the source is added here, as in: Inputs.json:
    // the map "Bike" is missing. If this throws, the destructor does not run, but the _asset
    // member still frees the asset.
    try {
        Resolve();
    } catch (const engine::NotFoundError& error) {
        throw engine::DataError(engine::Format("{0}: {1}", sourceName, error.what()));
    }
}

Inputs::~Inputs() { Dispose(); }

// Both lookups throw on a miss, so once construction succeeds no cached pointer is null.
void Inputs::Resolve() {
    auto map = [this](const char* name) {
        engine::InputActionMap* found = _asset->FindMap(name);
        if (!found) throw engine::NotFoundError(engine::Format("the map \"{0}\" is missing", name));
        return found;
    };
    auto action = [](engine::InputActionMap* owner, const char* name) {
        engine::InputAction* found = owner->FindAction(name);
        if (!found) {
            throw engine::NotFoundError(engine::Format("the action \"{0}/{1}\" is missing", owner->Name(), name));
        }
        return found;
    };
    _bike = map("Bike");
    _bikePedal = action(_bike, "Pedal");
    _bikeAircontrol = action(_bike, "Air control");
    _bikeJump = action(_bike, "Jump");
    _bikeWheellock = action(_bike, "Wheel lock");
    _bikeGroundtricks = action(_bike, "Ground tricks");
    _bikeSteer = action(_bike, "Steer");
    _camera = map("Camera");
    _cameraCycle = action(_camera, "Cycle");
    _cameraMovement = action(_camera, "Movement");
    _spawn = map("Spawn");
    _spawnRespawn = action(_spawn, "Respawn");
    _spawnSetMarker = action(_spawn, "SetMarker");
    _spawnRespawnToMarker = action(_spawn, "RespawnToMarker");
    _spawnRollback = action(_spawn, "Rollback");
}

void Inputs::Dispose() {
    // Makes a repeated call harmless, such as an explicit Dispose followed by the destructor.
    if (!_asset) return;
    // The lists are cleared while the asset still exists, because the recorded subscriptions point
    // at events of its actions.
    Clear(_bikeActionsCallbackInterfaces);
    Clear(_cameraActionsCallbackInterfaces);
    Clear(_spawnActionsCallbackInterfaces);
    _asset->Disable();
    _asset.reset();
}

// Returns copies in action order. After Dispose, Actions() is empty and so is this result.
std::vector<engine::InputBindingData> Inputs::bindings() const {
    std::vector<engine::InputBindingData> all;
    for (engine::InputAction* action : Actions()) {
        all.insert(all.end(), action->Bindings().begin(), action->Bindings().end());
    }
    return all;
}

engine::InputAction* Inputs::FindAction(std::string_view actionNameOrId, bool throwIfNotFound) const {
    engine::InputAction* found = _asset ? _asset->FindAction(actionNameOrId) : nullptr;
    // Ids are tried only when the asset's own lookup finds nothing, so a path or name match wins
    // over an id.
    if (!found && _asset) {
        for (engine::InputAction* action : _asset->AllActions()) {
            if (action->Id() == actionNameOrId) found = action;
        }
    }
    // This also covers a disposed wrapper, where the search is skipped: the result is null, or an
    // exception if one was asked for.
    if (!found && throwIfNotFound) {
        throw engine::NotFoundError(engine::Format("Cannot find action \"{0}\" in Inputs", actionNameOrId));
    }
    return found;
}

int Inputs::FindBinding(const engine::InputBindingData& mask, engine::InputAction*& action) const {
    action = nullptr;
    for (engine::InputAction* candidate : Actions()) {
        const auto& list = candidate->Bindings();
        for (size_t i = 0; i < list.size(); ++i) {
            if (Matches(list[i], mask)) {
                action = candidate;
                // The index restarts for each action. If the first action has three bindings and
                // the match is the second action's first one, the result is 0, not 3, so callers
                // need action as well.
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

void Inputs::BikeActions::AddCallbacks(IBikeActions* instance) const {
    auto& list = _wrapper->_bikeActionsCallbackInterfaces;
    // Registering the same object twice would call it twice per event, so a repeat is ignored, as
    // is null.
    if (!instance || IsRegistered(list, instance)) return;
    list.push_back({instance, {}});
    // The reference stays valid through the Subscribe calls, because they add to
    // entry.subscriptions and not to list.
    auto& entry = list.back();
    Subscribe(entry, Pedal(), &IBikeActions::OnPedal);
    Subscribe(entry, Aircontrol(), &IBikeActions::OnAircontrol);
    Subscribe(entry, Jump(), &IBikeActions::OnJump);
    Subscribe(entry, Wheellock(), &IBikeActions::OnWheellock);
    Subscribe(entry, Groundtricks(), &IBikeActions::OnGroundtricks);
    Subscribe(entry, Steer(), &IBikeActions::OnSteer);
}

void Inputs::BikeActions::RemoveCallbacks(IBikeActions* instance) const {
    Remove(_wrapper->_bikeActionsCallbackInterfaces, instance);
}

void Inputs::BikeActions::SetCallbacks(IBikeActions* instance) const {
    // Replaces every registered object, not just one; passing null leaves the map with no
    // callbacks.
    Clear(_wrapper->_bikeActionsCallbackInterfaces);
    AddCallbacks(instance);
}

// Follows the same steps as the bike version, on the camera map's own list, so an object may be
// registered with several maps independently.
void Inputs::CameraActions::AddCallbacks(ICameraActions* instance) const {
    auto& list = _wrapper->_cameraActionsCallbackInterfaces;
    if (!instance || IsRegistered(list, instance)) return;
    list.push_back({instance, {}});
    auto& entry = list.back();
    Subscribe(entry, Cycle(), &ICameraActions::OnCycle);
    Subscribe(entry, Movement(), &ICameraActions::OnMovement);
}

void Inputs::CameraActions::RemoveCallbacks(ICameraActions* instance) const {
    Remove(_wrapper->_cameraActionsCallbackInterfaces, instance);
}

void Inputs::CameraActions::SetCallbacks(ICameraActions* instance) const {
    Clear(_wrapper->_cameraActionsCallbackInterfaces);
    AddCallbacks(instance);
}

// A spawn registration makes twelve subscriptions, three phases for each of four actions, and
// removal undoes them together.
void Inputs::SpawnActions::AddCallbacks(ISpawnActions* instance) const {
    auto& list = _wrapper->_spawnActionsCallbackInterfaces;
    if (!instance || IsRegistered(list, instance)) return;
    list.push_back({instance, {}});
    auto& entry = list.back();
    Subscribe(entry, Respawn(), &ISpawnActions::OnRespawn);
    Subscribe(entry, SetMarker(), &ISpawnActions::OnSetMarker);
    Subscribe(entry, RespawnToMarker(), &ISpawnActions::OnRespawnToMarker);
    Subscribe(entry, Rollback(), &ISpawnActions::OnRollback);
}

void Inputs::SpawnActions::RemoveCallbacks(ISpawnActions* instance) const {
    Remove(_wrapper->_spawnActionsCallbackInterfaces, instance);
}

void Inputs::SpawnActions::SetCallbacks(ISpawnActions* instance) const {
    // Clearing first means that an instance already in the list is subscribed afresh, not skipped
    // as a duplicate.
    Clear(_wrapper->_spawnActionsCallbackInterfaces);
    AddCallbacks(instance);
}

}  // namespace Scripts::Input
