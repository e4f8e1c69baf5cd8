/*
 * Holds the table of actions the game needs and checks a loaded definition against it. Check walks
 * the table in order and tests map, action, bindings and, where one is named, the processor. It
 * throws at the first gap, so each test can rely on the ones before it.
 */
#include "game/input/GameActions.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputParameters.h"
#include "engine/input/InputPath.h"

namespace Scripts::Input {

namespace {

// Compares parsed call names instead of searching the raw text, so a name that is only part of a
// longer one does not count.
bool Names(const std::string& calls, std::string_view processor) {
    for (const engine::InputCall& call : engine::ParseInputCalls(calls)) {
        if (engine::InputPath::NamesEqual(call.name, processor)) return true;
    }
    return false;
}

}  // namespace

const std::vector<GameActions::Requirement>& GameActions::Required() {
    // Built on the first call and shared by later ones. An entry with only a path has a null
    // processor, which makes Check skip the processor test.
    static const std::vector<Requirement> s_required = {
        {BikeSteer, "AxisDeadzone"},       // the tilt dead zone of the settings
        {BikeAirControl, "PerAxisStickDeadZone"},  // the stick dead zone of the settings
        {BikePedal},
        {BikeWheelLock},
        {BikeJump},
        {BikeGroundTricks},
        {CameraMovement},
        {CameraCycle},
        {SpawnRespawn},
        {SpawnRespawnToMarker},
        {SpawnRollback},
        {SpawnSetMarker},
    };
    return s_required;
}

void GameActions::Check(const engine::InputActionAsset& asset, std::string_view source) {
    auto fail = [&](const std::string& what) { throw engine::DataError(engine::Format("{0}: {1}", source, what)); };
    for (const Requirement& required : Required()) {
        const std::string_view path = required.path;
        // "Bike/Steer" gives "Bike". The map is tested separately so that the error can tell a
        // missing map from a missing action.
        const std::string map(path.substr(0, path.find('/')));
        if (!asset.FindMap(map)) fail(engine::Format("the map \"{0}\" is missing (the game needs \"{1}\")", map, path));
        const engine::InputAction* action = asset.FindAction(path);
        if (!action) fail(engine::Format("the action \"{0}\" is missing", path));
        if (action->Bindings().empty()) fail(engine::Format("the action \"{0}\" has no binding", path));
        if (required.processor) {
            bool found = Names(action->Data().processors, required.processor);
            // One binding with the processor is enough; the others may lack it.
            for (const engine::InputBindingData& binding : action->Bindings()) {
                found = found || Names(binding.processors, required.processor);
            }
            if (!found) {
                fail(engine::Format("the action \"{0}\" has no \"{1}\" processor, which the settings adjust", path,
                                    required.processor));
            }
        }
    }
}

}  // namespace Scripts::Input
