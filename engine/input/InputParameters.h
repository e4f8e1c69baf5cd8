#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One named parameter of a processor, interaction or composite: a pointer to the field it sets,
// and the values it may take (besides fitting the field's type: a float's range, a whole int, a
// bool's 0 or 1).
struct InputParameter {
    std::string_view name;
    std::variant<float*, double*, int*, bool*> target;
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
};

// Base of everything a definition names with a parameter list, "Name(a=1,b=true)". The public
// fields of a processor or interaction are its parameters; Parameters() lists them by name.
class InputParameterized {
public:
    virtual ~InputParameterized() = default;
    virtual std::vector<InputParameter> Parameters() { return {}; }

    // Sets the parameter `name` (case-insensitive); false when there is none of that name.
    // Throws ArgumentError, leaving the parameter as it was, for a value the parameter cannot take.
    bool SetParameter(std::string_view name, double value);
    // The same for a change at run time: also refused (and undone) when the new value contradicts
    // another parameter (ParameterProblem()).
    bool OverrideParameter(std::string_view name, double value);
    // What is wrong with the parameters taken together ("min 0.9 is greater than max 0.5"); empty
    // when nothing is.
    virtual std::string ParameterProblem() { return {}; }
    bool HasParameter(std::string_view name);

    // The name this object was created under ("AxisDeadzone"), set by the registry.
    const std::string& RegisteredName() const { return _registeredName; }
    void SetRegisteredName(std::string name) { _registeredName = std::move(name); }

private:
    std::string _registeredName;
};

// "Clamp(min=-30,max=30)" as a name and its parameter assignments, values kept as numbers.
struct InputCall {
    std::string name;
    std::vector<std::pair<std::string, double>> parameters;
};

// Parses a comma-separated list of calls: "GravityToAngle,Clamp(min=-30,max=30)". "true" and
// "false" read as 1 and 0. An empty text gives an empty list. Throws ArgumentError saying what is
// wrong (the caller adds the file and element).
std::vector<InputCall> ParseInputCalls(std::string_view text);

// Applies a call's assignments; throws ArgumentError naming a parameter the object lacks.
void ApplyInputCall(InputParameterized& target, const InputCall& call);

}  // namespace engine
