/*
 * Builds an AnimatorController from JSON and refuses content that breaks its rules with a
 * DataError naming the place in the file. LoadFile reads the text for Parse, Parse hands the
 * document to FromJson, and there a Reader fills a new controller. The Reader takes parameters
 * before layers, and a layer's state names before the states' contents, because names are turned
 * into indices as they are read. Its read steps share one Context, whose path grows and shrinks
 * with the nesting. The first problem ends the load, so the caller gets a complete controller or
 * an exception.
 */
#include "engine/anim/AnimatorControllerLoader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/DataJson.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace engine {

namespace {

using nlohmann::json;

// Where the reader is inside the file, for messages: `layers[1] "RightHand" / states[0] "Idle"`.
class Context {
public:
    explicit Context(std::string source) : _source(std::move(source)) {}

    // Joins the open scopes into the message before throwing, while the guards still hold their
    // parts in the path. With source "a.json" and two open scopes it reads: a.json: layers[1]
    // "RightHand" / states[0] "Idle": missing "length". With no scope open, the place is left out.
    [[noreturn]] void Fail(const std::string& problem) const {
        std::string where;
        for (const std::string& part : _path) where += (where.empty() ? "" : " / ") + part;
        throw DataError(where.empty() ? Format("{0}: {1}", _source, problem)
                                      : Format("{0}: {1}: {2}", _source, where, problem));
    }

    // Names the element for the lifetime of the returned guard.
    class Scope {
    public:
        // Pushes in the constructor and pops in the destructor, so the path is right again on
        // every way out, exceptions included. Guards must end in reverse order of creation, which
        // block scoping gives; that is why copying is deleted, as a copy would pop a second time.
        Scope(Context& context, std::string part) : _context(context) { _context._path.push_back(std::move(part)); }
        ~Scope() { _context._path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Context& _context;
    };

    // Keep the result in a named variable: an unnamed guard would end with its own statement and
    // the name would be gone before the element is read. Returning it by value works without a
    // copy constructor because the temporary is built directly in the caller's variable.
    Scope Enter(std::string part) { return Scope(*this, std::move(part)); }
    // Runs before the item has been checked, so it must cope with any JSON value: the name is
    // added only when the item is an object with a text "name". Otherwise the zero-based index
    // alone marks the place.
    Scope EnterItem(const char* array, size_t index, const json& item) {
        std::string part = Format("{0}[{1}]", array, index);
        if (item.is_object()) {
            auto name = item.find("name");
            if (name != item.end() && name->is_string()) part += Format(" \"{0}\"", name->get<std::string>());
        }
        return Scope(*this, std::move(part));
    }

private:
    std::string _source;
    std::vector<std::string> _path;
};

void RequireObject(const json& value, const Context& ctx) {
    if (!value.is_object()) ctx.Fail("expected an object");
}

// Refuses unknown keys so that a misspelt optional key is reported instead of silently leaving its
// default in force. The key "comment" is accepted in every object checked here and its value is
// ignored. A new key must be added to the list at the call as well as read.
void CheckKeys(const json& object, std::initializer_list<const char*> allowed, const Context& ctx) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == "comment") continue;
        const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
        if (!known) ctx.Fail(Format("unknown key \"{0}\"", it.key()));
    }
}

// The pointer refers into the document, so it is good only while that lives unchanged. A key whose
// value is null counts as present, and the typed readers below then refuse it as the wrong type.
const json* Find(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string RequiredString(const json& object, const char* key, const Context& ctx) {
    const json* v = Find(object, key);
    if (!v) ctx.Fail(Format("missing \"{0}\"", key));
    if (!v->is_string() || v->get<std::string>().empty()) ctx.Fail(Format("\"{0}\" must be a non-empty text", key));
    return v->get<std::string>();
}

// Absent gives an empty string, but a text that is present must not be empty. Callers can
// therefore take an empty result to mean that the key was left out.
std::string OptionalString(const json& object, const char* key, const Context& ctx) {
    return Find(object, key) ? RequiredString(object, key, ctx) : std::string();
}

// The fallback is used only for an absent key; a value of the wrong type fails instead of falling
// back. With `required` set, the fallback is never returned.
double Number(const json& object, const char* key, double fallback, const Context& ctx, bool required = false) {
    const json* v = Find(object, key);
    if (!v) {
        if (required) ctx.Fail(Format("missing \"{0}\"", key));
        return fallback;
    }
    if (!v->is_number()) ctx.Fail(Format("\"{0}\" must be a number", key));
    const double d = v->get<double>();
    if (!std::isfinite(d)) ctx.Fail(Format("\"{0}\" must be finite", key));
    return d;
}

bool Boolean(const json& object, const char* key, bool fallback, const Context& ctx) {
    const json* v = Find(object, key);
    if (!v) return fallback;
    if (!v->is_boolean()) ctx.Fail(Format("\"{0}\" must be true or false", key));
    return v->get<bool>();
}

const json& OptionalArray(const json& object, const char* key, const Context& ctx) {
    // Static because a reference to it is returned and must outlive the call.
    static const json s_empty = json::array();
    const json* v = Find(object, key);
    if (!v) return s_empty;
    if (!v->is_array()) ctx.Fail(Format("\"{0}\" must be an array", key));
    return *v;
}

// Only presence is required here: an empty array passes, so a controller may have no parameters.
// Callers that need at least one element check that themselves.
const json& RequiredArray(const json& object, const char* key, const Context& ctx) {
    if (!Find(object, key)) ctx.Fail(Format("missing \"{0}\"", key));
    return OptionalArray(object, key, ctx);
}

// Serves for one document: Read appends to the controller it was given, so that must start empty.
class Reader {
public:
    Reader(AnimatorController& controller, std::string source) : _c(controller), _ctx(std::move(source)) {}

    void Read(const json& root) {
        RequireObject(root, _ctx);
        CheckKeys(root, {"name", "parameters", "layers"}, _ctx);
        _c.name = OptionalString(root, "name", _ctx);
        // Parameters come first because layers refer to them by name and ParameterOfType and
        // ReadCondition look those names up at once. An entry's index is its place in the file's
        // array.
        const json& parameters = RequiredArray(root, "parameters", _ctx);
        for (size_t i = 0; i < parameters.size(); ++i) {
            auto scope = _ctx.EnterItem("parameters", i, parameters[i]);
            ReadParameter(parameters[i]);
        }
        const json& layers = RequiredArray(root, "layers", _ctx);
        if (layers.empty()) _ctx.Fail("\"layers\" must hold at least one layer");
        for (size_t i = 0; i < layers.size(); ++i) {
            auto scope = _ctx.EnterItem("layers", i, layers[i]);
            ReadLayer(layers[i]);
        }
    }

private:
    void ReadParameter(const json& p) {
        RequireObject(p, _ctx);
        CheckKeys(p, {"name", "type", "default"}, _ctx);
        AnimatorParameter out;
        out.name = RequiredString(p, "name", _ctx);
        // Checked before the new entry is added, so any match is an earlier declaration.
        if (_c.FindParameter(out.name) >= 0) _ctx.Fail(Format("parameter \"{0}\" is declared twice", out.name));
        const std::string type = RequiredString(p, "type", _ctx);
        const json* d = Find(p, "default");
        if (type == "float") {
            out.type = AnimatorParameterType::Float;
            out.defaultFloat = static_cast<float>(Number(p, "default", 0.0, _ctx));
        } else if (type == "int") {
            out.type = AnimatorParameterType::Int;
            // A number written with a fraction is refused even when its value is whole: 3 passes,
            // 3.0 does not.
            if (d && !d->is_number_integer()) _ctx.Fail("\"default\" of an int parameter must be a whole number");
            // The range is tested by how the number is stored, since a large unsigned value would
            // not fit a signed 64-bit integer. 3000000000 is stored unsigned and exceeds INT_MAX
            // (2147483647), so it fails; -5 takes the signed branch and passes. Only after this
            // does the narrowing to int keep the value.
            if (d && (d->is_number_unsigned() ? d->get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)
                                              : d->get<std::int64_t>() < INT_MIN || d->get<std::int64_t>() > INT_MAX)) {
                _ctx.Fail("\"default\" of an int parameter is outside the int range");
            }
            out.defaultInt = d ? d->get<int>() : 0;
        } else if (type == "bool") {
            out.type = AnimatorParameterType::Bool;
            out.defaultBool = Boolean(p, "default", false, _ctx);
        } else if (type == "trigger") {
            out.type = AnimatorParameterType::Trigger;
            if (d) _ctx.Fail("a trigger has no \"default\"; it always starts cleared");
        } else {
            _ctx.Fail(Format("unknown parameter type \"{0}\" (float, int, bool or trigger)", type));
        }
        _c.parameters.push_back(std::move(out));
    }

    // Resolves a name to its index, or fails. `key` serves the messages only. Without `floatOnly`
    // a parameter of any type is accepted, as for pose parameters.
    int ParameterOfType(const std::string& name, const char* key, bool floatOnly) {
        const int index = _c.FindParameter(name);
        if (index < 0) _ctx.Fail(Format("\"{0}\" names unknown parameter \"{1}\"", key, name));
        if (floatOnly && _c.parameters[index].type != AnimatorParameterType::Float) {
            _ctx.Fail(Format("\"{0}\" must name a float parameter; \"{1}\" is a {2}", key, name,
                             ToString(_c.parameters[index].type)));
        }
        return index;
    }

    void ReadLayer(const json& l) {
        RequireObject(l, _ctx);
        CheckKeys(l, {"name", "weight", "ikPass", "defaultState", "anyState", "states"}, _ctx);
        // The reference into the vector stays valid because no further layer is added until this
        // one has been read.
        AnimatorLayer& layer = _c.layers.emplace_back();
        layer.name = RequiredString(l, "name", _ctx);
        // The new layer is already the last element and FindLayer returns the first match, so any
        // other index means an earlier layer has the name. With "Base", "Hand", "Base", the third
        // sits at 2 but is found at 0, and the load fails.
        if (_c.FindLayer(layer.name) != static_cast<int>(_c.layers.size()) - 1) {
            _ctx.Fail(Format("layer \"{0}\" is declared twice", layer.name));
        }
        const double weight = Number(l, "weight", 1.0, _ctx);
        if (weight < 0.0 || weight > 1.0) _ctx.Fail("\"weight\" must be within 0..1");
        layer.weight = static_cast<float>(weight);
        layer.ikPass = Boolean(l, "ikPass", false, _ctx);

        // Names first, so that transitions can point at states declared after them.
        const json& states = RequiredArray(l, "states", _ctx);
        if (states.empty()) _ctx.Fail("\"states\" must hold at least one state");
        for (size_t i = 0; i < states.size(); ++i) {
            auto scope = _ctx.EnterItem("states", i, states[i]);
            RequireObject(states[i], _ctx);
            const std::string name = RequiredString(states[i], "name", _ctx);
            if (layer.FindState(name) >= 0) _ctx.Fail(Format("state \"{0}\" is declared twice in this layer", name));
            layer.states.emplace_back().name = name;
        }
        const std::string defaultState = OptionalString(l, "defaultState", _ctx);
        // Index 0 always exists here, as an empty "states" was refused above.
        layer.defaultState = defaultState.empty() ? 0 : layer.FindState(defaultState);
        if (layer.defaultState < 0) _ctx.Fail(Format("\"defaultState\" names unknown state \"{0}\"", defaultState));

        // Second pass over the same array. The first pass added one state per element or failed,
        // so index i means the same state in both, and the vector no longer grows while references
        // into it are in use.
        for (size_t i = 0; i < states.size(); ++i) {
            auto scope = _ctx.EnterItem("states", i, states[i]);
            ReadState(states[i], layer, layer.states[i]);
        }
        const json& any = OptionalArray(l, "anyState", _ctx);
        for (size_t i = 0; i < any.size(); ++i) {
            auto scope = _ctx.EnterItem("anyState", i, any[i]);
            layer.anyStateTransitions.push_back(ReadTransition(any[i], layer, true));
        }
    }

    // The first pass in ReadLayer has already made sure that `s` is an object with a unique name.
    // `state` is an element of `layer`, which is passed along so that transitions can look up
    // their targets.
    void ReadState(const json& s, const AnimatorLayer& layer, AnimatorState& state) {
        CheckKeys(s, {"name", "length", "speed", "speedParameter", "cycleOffsetParameter", "loop", "events",
                      "transitions", "behaviours", "pose", "poseParameters"},
                  _ctx);
        const double length = Number(s, "length", 0.0, _ctx, true);
        // Compared as a double, before the value is narrowed to float.
        if (length < AnimatorControllerLoader::kMinimumStateLength) {
            _ctx.Fail(Format("\"length\" must be at least {0} s", AnimatorControllerLoader::kMinimumStateLength));
        }
        state.length = static_cast<float>(length);
        state.speed = static_cast<float>(Number(s, "speed", 1.0, _ctx));
        if (const std::string p = OptionalString(s, "speedParameter", _ctx); !p.empty()) {
            state.speedParameter = ParameterOfType(p, "speedParameter", true);
        }
        if (const std::string p = OptionalString(s, "cycleOffsetParameter", _ctx); !p.empty()) {
            state.cycleOffsetParameter = ParameterOfType(p, "cycleOffsetParameter", true);
        }
        state.loop = Boolean(s, "loop", false, _ctx);

        const json& events = OptionalArray(s, "events", _ctx);
        for (size_t i = 0; i < events.size(); ++i) {
            auto scope = _ctx.EnterItem("events", i, events[i]);
            RequireObject(events[i], _ctx);
            CheckKeys(events[i], {"time", "function"}, _ctx);
            AnimationEvent e;
            e.time = Number(events[i], "time", 0.0, _ctx, true);
            if (e.time < 0.0 || e.time > 1.0) _ctx.Fail("\"time\" must be a normalised time within 0..1");
            e.function = RequiredString(events[i], "function", _ctx);
            state.events.push_back(std::move(e));
        }
        // Gives the time order that AnimatorState promises. The sort is stable, so events at the
        // same time keep their file order: A at 0.5, B at 0.2, C at 0.5 become B, A, C.
        std::stable_sort(state.events.begin(), state.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });

        const json& transitions = OptionalArray(s, "transitions", _ctx);
        for (size_t i = 0; i < transitions.size(); ++i) {
            auto scope = _ctx.EnterItem("transitions", i, transitions[i]);
            state.transitions.push_back(ReadTransition(transitions[i], layer, false));
        }

        const json& behaviours = OptionalArray(s, "behaviours", _ctx);
        for (size_t i = 0; i < behaviours.size(); ++i) {
            auto scope = _ctx.Enter(Format("behaviours[{0}]", i));
            if (!behaviours[i].is_string() || behaviours[i].get<std::string>().empty()) {
                _ctx.Fail("a behaviour must be named by a non-empty text");
            }
            state.behaviours.push_back(behaviours[i].get<std::string>());
        }
        state.pose = OptionalString(s, "pose", _ctx);
        const json& poseParameters = OptionalArray(s, "poseParameters", _ctx);
        for (size_t i = 0; i < poseParameters.size(); ++i) {
            auto scope = _ctx.Enter(Format("poseParameters[{0}]", i));
            if (!poseParameters[i].is_string()) _ctx.Fail("a pose parameter must be named by a text");
            // An empty name needs no check of its own: declared names are never empty, so it fails
            // as unknown.
            state.poseParameters.push_back(ParameterOfType(poseParameters[i].get<std::string>(), "poseParameters", false));
        }
    }

    AnimatorTransition ReadTransition(const json& t, const AnimatorLayer& layer, bool fromAnyState) {
        RequireObject(t, _ctx);
        // On a state's own transitions "canTransitionToSelf" is refused as an unknown key, because
        // the flag matters only for any-state ones. The read further down then yields false for
        // them.
        if (fromAnyState) {
            CheckKeys(t, {"to", "conditions", "exitTime", "duration", "fixedDuration", "offset", "canTransitionToSelf"}, _ctx);
        } else {
            CheckKeys(t, {"to", "conditions", "exitTime", "duration", "fixedDuration", "offset"}, _ctx);
        }
        AnimatorTransition out;
        const std::string to = RequiredString(t, "to", _ctx);
        out.target = layer.FindState(to);
        if (out.target < 0) _ctx.Fail(Format("\"to\" names unknown state \"{0}\"", to));
        // Presence of the key decides, not its value: an "exitTime" of 0 still counts as an exit
        // time and satisfies the check at the end. Values above 1 are allowed, so 2.5 means two
        // and a half passes.
        if (Find(t, "exitTime")) {
            out.hasExitTime = true;
            out.exitTime = Number(t, "exitTime", 0.0, _ctx);
            if (out.exitTime < 0.0) _ctx.Fail("\"exitTime\" must not be negative");
        }
        const double duration = Number(t, "duration", 0.0, _ctx);
        if (duration < 0.0) _ctx.Fail("\"duration\" must not be negative");
        out.duration = static_cast<float>(duration);
        out.fixedDuration = Boolean(t, "fixedDuration", true, _ctx);
        out.offset = Number(t, "offset", 0.0, _ctx);
        out.canTransitionToSelf = Boolean(t, "canTransitionToSelf", false, _ctx);

        const json& conditions = OptionalArray(t, "conditions", _ctx);
        for (size_t i = 0; i < conditions.size(); ++i) {
            auto scope = _ctx.Enter(Format("conditions[{0}]", i));
            out.conditions.push_back(ReadCondition(conditions[i]));
        }
        if (out.conditions.empty() && !out.hasExitTime) {
            _ctx.Fail("a transition needs a condition or an exit time; without either it would fire every frame");
        }
        return out;
    }

    AnimatorCondition ReadCondition(const json& c) {
        RequireObject(c, _ctx);
        CheckKeys(c, {"parameter", "mode", "threshold"}, _ctx);
        AnimatorCondition out;
        const std::string name = RequiredString(c, "parameter", _ctx);
        out.parameter = _c.FindParameter(name);
        if (out.parameter < 0) _ctx.Fail(Format("unknown parameter \"{0}\"", name));
        const AnimatorParameterType type = _c.parameters[out.parameter].type;
        const std::string mode = RequiredString(c, "mode", _ctx);
        static const std::pair<const char*, ConditionMode> s_modes[] = {
            {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},   {"equals", ConditionMode::Equals},
            {"notEqual", ConditionMode::NotEqual}, {"if", ConditionMode::If},     {"ifNot", ConditionMode::IfNot},
            {"trigger", ConditionMode::Trigger}};
        auto found = std::find_if(std::begin(s_modes), std::end(s_modes), [&](const auto& m) { return mode == m.first; });
        if (found == std::end(s_modes)) {
            _ctx.Fail(Format("unknown mode \"{0}\" (greater, less, equals, notEqual, if, ifNot or trigger)", mode));
        }
        out.mode = found->second;
        // "if" on a trigger is accepted as another spelling of "trigger". It must be converted
        // before the checks below, which allow a trigger parameter no other mode.
        if (type == AnimatorParameterType::Trigger && out.mode == ConditionMode::If) out.mode = ConditionMode::Trigger;

        // Decides two things: which modes an int parameter accepts, and whether a threshold is
        // required or refused.
        const bool numeric = out.mode == ConditionMode::Greater || out.mode == ConditionMode::Less ||
                             out.mode == ConditionMode::Equals || out.mode == ConditionMode::NotEqual;
        // The allowed pairs of type and mode. Equality is left out for floats, so "equals" on a
        // float fails with the extra hint, while an int takes all four comparisons.
        const bool fits = (type == AnimatorParameterType::Float &&
                           (out.mode == ConditionMode::Greater || out.mode == ConditionMode::Less)) ||
                          (type == AnimatorParameterType::Int && numeric) ||
                          (type == AnimatorParameterType::Bool &&
                           (out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot)) ||
                          (type == AnimatorParameterType::Trigger && out.mode == ConditionMode::Trigger);
        if (!fits) {
            std::string hint = type == AnimatorParameterType::Float ? " (a float is compared with greater or less)" : "";
            _ctx.Fail(Format("mode \"{0}\" does not apply to the {1} parameter \"{2}\"{3}", mode, ToString(type), name, hint));
        }
        if (numeric) {
            out.threshold = static_cast<float>(Number(c, "threshold", 0.0, _ctx, true));
            // The threshold is kept as a float even for ints, so wholeness is tested by value: 3.0
            // passes here, 2.5 has floor 2 and fails.
            if (type == AnimatorParameterType::Int && out.threshold != std::floor(out.threshold)) {
                _ctx.Fail("\"threshold\" of an int comparison must be a whole number");
            }
        } else if (Find(c, "threshold")) {
            // Refused rather than ignored, so that a file cannot hold a number that has no effect.
            _ctx.Fail(Format("mode \"{0}\" takes no \"threshold\"", mode));
        }
        return out;
    }

    AnimatorController& _c;
    Context _ctx;
};

}  // namespace

// The controller is writable only while the Reader fills it and is handed out as const, which lets
// animators share it. If reading throws, the partly filled object is released and never reaches
// the caller.
std::shared_ptr<const AnimatorController> AnimatorControllerLoader::FromJson(const json& root, const std::string& source) {
    auto controller = std::make_shared<AnimatorController>();
    controller->source = source;
    Reader(*controller, source).Read(root);
    // Only the last extension is dropped: "data/door.anim.json" gives the name "door.anim".
    if (controller->name.empty()) controller->name = std::filesystem::path(source).stem().string();
    return controller;
}

// `source` is only a label here and need not be a file; it heads the messages and supplies the
// default name.
std::shared_ptr<const AnimatorController> AnimatorControllerLoader::Parse(std::string_view text, const std::string& source) {
    return FromJson(ParseDataJson(text, source), source);
}

// The path's text serves as the source, so messages show the path as the caller gave it.
std::shared_ptr<const AnimatorController> AnimatorControllerLoader::LoadFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    return Parse(ReadDataFile(path, name, "the animator controller"), name);
}

}  // namespace engine
