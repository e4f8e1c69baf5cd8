/*
 * Keeps the live parameter values a state machine tests. Reset rebuilds three containers that
 * share one index, Find turns a name into that index, Holds tests a condition against the value
 * stored there, and ConsumeTriggers lowers the flags of a transition that fired.
 */
#include "engine/anim/AnimatorParameters.h"

namespace engine {

void AnimatorParameters::Reset(const std::vector<AnimatorParameter>& declarations) {
    _declarations.clear();
    _values.clear();
    _byName.clear();
    for (const AnimatorParameter& p : declarations) {
        // The size before the push is this entry's index. With a duplicate name emplace keeps the
        // first entry, so Find returns the earlier index.
        _byName.emplace(p.name, static_cast<int>(_values.size()));
        // Stores an address, so the caller's vector must outlive this object's use of it and must
        // not reallocate.
        _declarations.push_back(&p);
        Value v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // A trigger starts unset even when its declaration has defaultBool true.
        v.b = p.type == AnimatorParameterType::Bool && p.defaultBool;
        _values.push_back(v);
    }
}

int AnimatorParameters::Find(const std::string& name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? -1 : it->second;
}

bool AnimatorParameters::Holds(const AnimatorCondition& c) const {
    const Value& v = _values[c.parameter];
    const bool isInt = Type(c.parameter) == AnimatorParameterType::Int;
    switch (c.mode) {
        case ConditionMode::Greater: return isInt ? static_cast<float>(v.i) > c.threshold : v.f > c.threshold;
        case ConditionMode::Less: return isInt ? static_cast<float>(v.i) < c.threshold : v.f < c.threshold;
        // The loader only accepts whole thresholds for the int comparisons, so the conversion is exact.
        case ConditionMode::Equals: return v.i == static_cast<int>(c.threshold);
        case ConditionMode::NotEqual: return v.i != static_cast<int>(c.threshold);
        case ConditionMode::If:
        case ConditionMode::Trigger: return v.b;
        case ConditionMode::IfNot: return !v.b;
    }
    return false;
}

void AnimatorParameters::ConsumeTriggers(const AnimatorTransition& transition) {
    for (const AnimatorCondition& c : transition.conditions) {
        if (Type(c.parameter) == AnimatorParameterType::Trigger) _values[c.parameter].b = false;
    }
}

}  // namespace engine
