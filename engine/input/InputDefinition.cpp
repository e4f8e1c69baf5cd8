/*
 * Turns the JSON text of an input definition into a built action asset. The text is parsed into a
 * JSON tree, and a reader walks it map by map: first the actions, then the bindings, which look up
 * their action by name, and finally the build step, once the map's bindings are in place. Control
 * paths are checked against trial devices made from the registered layouts, so the real device
 * need not be connected. A failed check throws, and the partly filled asset is destroyed with the
 * pointer that owns it.
 */
#include "engine/input/InputDefinition.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/DataJson.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputPath.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {

using nlohmann::json;

// Holds what one parse shares: the system, the source name for messages and the trial devices. The
// element strings passed around grow with depth, from "maps[0]" to one that also carries the map
// and action names, so that an error can be located.
class Reader {
public:
    Reader(InputSystem& system, std::string_view source) : _system(system), _source(source) {}

    // Being noreturn, it lets callers go on after a check as if the condition held, without a
    // return of their own.
    [[noreturn]] void Fail(const std::string& element, const std::string& what) const {
        throw DataError(Format("{0}: {1}: {2}", _source, element, what));
    }

    // A null counts as absent, giving an empty string or, if required, an error. A required string
    // may still be empty; callers that need text check that themselves.
    std::string String(const json& object, const char* key, const std::string& element, bool required) const {
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) {
            if (required) Fail(element, Format("missing \"{0}\"", key));
            return {};
        }
        if (!it->is_string()) Fail(element, Format("\"{0}\" must be a string", key));
        return it->get<std::string>();
    }

    // An absent flag is false. Unlike in String, an explicit null is an error here.
    bool Bool(const json& object, const char* key, const std::string& element) const {
        auto it = object.find(key);
        if (it == object.end()) return false;
        if (!it->is_boolean()) Fail(element, Format("\"{0}\" must be true or false", key));
        return it->get<bool>();
    }

    // The result refers into the parsed tree, so the tree must outlive its use. An empty array is
    // accepted, but the key has to be there.
    const json& Array(const json& object, const char* key, const std::string& element) const {
        auto it = object.find(key);
        if (it == object.end()) Fail(element, Format("missing \"{0}\"", key));
        if (!it->is_array()) Fail(element, Format("\"{0}\" must be an array", key));
        return *it;
    }

    // Checks in three steps: the path's syntax, its layout in the registry, and the control inside
    // that layout. Finding the control takes a real control tree, because children such as
    // "stick/up" are generated by the device and need not be listed in the layout.
    void CheckPath(const std::string& path, const std::string& element) {
        InputPath parsed;
        if (!InputPath::Parse(path, parsed)) Fail(element, Format("\"{0}\" is not a control path", path));
        const DeviceLayout* layout = _system.Registry().FindLayout(parsed.layout);
        if (!layout) Fail(element, Format("no device layout is registered as \"{0}\"", parsed.layout));
        // Keyed by the layout's own name rather than by the spelling in the path, so the device is
        // built once per layout and reused by later bindings.
        std::unique_ptr<InputDevice>& probe = _probes[layout->name];
        if (!probe) probe = std::make_unique<InputDevice>(_system, 0, *layout, std::string(), true);
        if (!probe->FindControl(parsed.controls)) {
            Fail(element, Format("layout \"{0}\" has no control \"{1}\"", parsed.layout, path));
        }
    }

    std::unique_ptr<InputActionAsset> Read(const json& root) {
        if (!root.is_object()) Fail("definition", "the top level must be an object");
        auto asset = std::make_unique<InputActionAsset>(_system, String(root, "name", "definition", false));
        const json& maps = Array(root, "maps", "definition");
        for (size_t m = 0; m < maps.size(); ++m) ReadMap(*asset, maps[m], Format("maps[{0}]", m));
        return asset;
    }

    // Adds one map to the asset. Actions must be read before bindings, since a binding is attached
    // to an action that already exists.
    void ReadMap(InputActionAsset& asset, const json& map, const std::string& element) {
        if (!map.is_object()) Fail(element, "must be an object");
        const std::string name = String(map, "name", element, true);
        const std::string where = Format("{0} (map \"{1}\")", element, name);
        if (name.empty()) Fail(element, "the map name is empty");
        // Checked before AddMap, as later lookups by name could not tell two such maps apart.
        if (asset.FindMap(name)) Fail(where, "a map of this name is already defined");
        InputActionMap& actionMap = asset.AddMap(name, String(map, "id", where, false));

        const json& actions = Array(map, "actions", where);
        for (size_t a = 0; a < actions.size(); ++a) {
            const json& action = actions[a];
            const std::string at = Format("{0}.actions[{1}]", where, a);
            if (!action.is_object()) Fail(at, "must be an object");
            InputActionData data;
            data.name = String(action, "name", at, true);
            // The slash separates map from action in "Map/Action" lookups, so a name containing
            // one would be ambiguous.
            if (data.name.empty() || data.name.find('/') != std::string::npos) {
                Fail(at, "an action name must be non-empty and contain no \"/\"");
            }
            const std::string named = Format("{0} (action \"{1}\")", at, data.name);
            // FindAction also compares ids, so a name equal to the id of an earlier action in this
            // map is refused as well.
            if (actionMap.FindAction(data.name)) Fail(named, "an action of this name is already defined");
            data.id = String(action, "id", named, false);
            const std::string type = String(action, "type", named, true);
            if (InputPath::NamesEqual(type, "Button")) {
                data.type = InputActionType::Button;
            } else if (InputPath::NamesEqual(type, "Value")) {
                data.type = InputActionType::Value;
            } else if (InputPath::NamesEqual(type, "PassThrough")) {
                data.type = InputActionType::PassThrough;
            } else {
                Fail(named, Format("unknown action type \"{0}\" (Button, Value or PassThrough)", type));
            }
            data.expectedControlType = String(action, "expectedControlType", named, false);
            data.processors = String(action, "processors", named, false);
            data.interactions = String(action, "interactions", named, false);
            data.initialStateCheck = Bool(action, "initialStateCheck", named);
            actionMap.AddAction(std::move(data));
        }

        const json& bindings = Array(map, "bindings", where);
        // The action of the composite whose parts are being read, or null outside one. Parts carry
        // no link to their composite, so the order of the list decides where they belong.
        InputAction* compositeAction = nullptr;
        for (size_t b = 0; b < bindings.size(); ++b) {
            const json& binding = bindings[b];
            const std::string at = Format("{0}.bindings[{1}]", where, b);
            if (!binding.is_object()) Fail(at, "must be an object");
            InputBindingData data;
            data.name = String(binding, "name", at, false);
            data.id = String(binding, "id", at, false);
            data.path = String(binding, "path", at, true);
            data.action = String(binding, "action", at, false);
            data.processors = String(binding, "processors", at, false);
            data.interactions = String(binding, "interactions", at, false);
            data.groups = String(binding, "groups", at, false);
            data.isComposite = Bool(binding, "isComposite", at);
            data.isPartOfComposite = Bool(binding, "isPartOfComposite", at);
            if (data.isComposite && data.isPartOfComposite) Fail(at, "a binding cannot be a composite and a part");
            InputAction* target = nullptr;
            if (data.isPartOfComposite) {
                if (!compositeAction) Fail(at, "a composite part must follow a composite");
                if (data.name.empty()) Fail(at, "a composite part needs the part's \"name\"");
                target = compositeAction;
                // A part may leave out its action or repeat the composite's. Comparing the actions
                // found, not the text, accepts a different spelling that leads to the same action.
                if (!data.action.empty() && actionMap.FindAction(data.action) != target) {
                    Fail(at, Format("the part names action \"{0}\" but its composite belongs to \"{1}\"", data.action,
                                    target->Name()));
                }
                // Stores the composite's action name, so a part that left it out still ends up
                // with one.
                data.action = target->Name();
            } else {
                if (data.action.empty()) Fail(at, "missing \"action\"");
                target = actionMap.FindAction(data.action);
                if (!target) Fail(at, Format("the map has no action \"{0}\"", data.action));
                // A plain binding ends the composite: with the order composite, part, plain, part,
                // the last part is refused.
                compositeAction = data.isComposite ? target : nullptr;
            }
            // A composite's path is a call such as "2DVector(mode=1)" and would fail as a control
            // path; it is left for the build step.
            if (!data.isComposite) CheckPath(data.path, at);
            target->AddBinding(data);
        }

        // Building waits until the bindings are added, because a composite's parts arrive as
        // separate entries after it. An ArgumentError knows nothing of the file, so it is rethrown
        // as a DataError with the map and action in front.
        for (const auto& action : actionMap.Actions()) {
            try {
                action->Build(_system.Registry());
            } catch (const ArgumentError& error) {
                Fail(Format("{0} (action \"{1}\")", where, action->Name()), error.what());
            }
        }
    }

private:
    InputSystem& _system;
    std::string _source;
    // One unattached device per layout, to check control paths against.
    std::map<std::string, std::unique_ptr<InputDevice>> _probes;
};

}  // namespace

std::unique_ptr<InputActionAsset> ParseInputDefinition(InputSystem& system, std::string_view text,
                                                       std::string_view sourceName) {
    // The parsed tree is a temporary that lives until this full expression ends, which covers the
    // references Read takes into it.
    return Reader(system, sourceName).Read(ParseDataJson(text, sourceName));
}

std::unique_ptr<InputActionAsset> LoadInputDefinition(InputSystem& system, const std::filesystem::path& file) {
    // Messages name the file without its directory.
    const std::string name = file.filename().string();
    return ParseInputDefinition(system, ReadDataFile(file, name, "the input definition"), name);
}

}  // namespace engine
