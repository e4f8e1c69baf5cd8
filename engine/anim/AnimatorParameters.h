#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace engine {

// The current values of an animator's parameters, indexed like the controller's declarations.
// Callers check the index and type; this class only stores and compares.
class AnimatorParameters {
public:
    void Reset(const std::vector<AnimatorParameter>& declarations);

    int Find(const std::string& name) const;  // -1 when absent
    int Count() const { return static_cast<int>(_values.size()); }
    const AnimatorParameter& Declaration(int index) const { return *_declarations[index]; }
    AnimatorParameterType Type(int index) const { return _declarations[index]->type; }

    float Float(int index) const { return _values[index].f; }
    int Int(int index) const { return _values[index].i; }
    bool Bool(int index) const { return _values[index].b; }  // also a trigger's set flag
    void SetFloat(int index, float value) { _values[index].f = value; }
    void SetInt(int index, int value) { _values[index].i = value; }
    void SetBool(int index, bool value) { _values[index].b = value; }

    bool Holds(const AnimatorCondition& condition) const;
    // Clears the triggers that a fired transition's conditions read.
    void ConsumeTriggers(const AnimatorTransition& transition);

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    std::vector<const AnimatorParameter*> _declarations;
    std::vector<Value> _values;
    std::unordered_map<std::string, int> _byName;
};

}  // namespace engine
