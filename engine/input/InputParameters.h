#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One named parameter of a processor, interaction or composite: a pointer to the field it sets.
struct InputParameter {
    std::string_view name;
    std::variant<float*, double*, int*, bool*> target;
};

// Base of everything a definition names with a parameter list, "Name(a=1,b=true)". The public
// fields of a processor or interaction are its parameters; Parameters() lists them by name.
class InputParameterized {
public:
    virtual ~InputParameterized() = default;
    virtual std::vector<InputParameter> Parameters() { return {}; }

    // Sets the parameter `name` (case-insensitive); false when there is none of that name.
    bool SetParameter(std::string_view name, double value);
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
