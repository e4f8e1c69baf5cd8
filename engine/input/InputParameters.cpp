/*
 * Turns text such as "2DVector(mode=1)" into calls with numeric parameters and writes the numbers
 * into typed fields. ParseInputCalls handles the text without knowing which parameters exist.
 * ApplyInputCall passes them one by one to SetParameter, which finds the field and checks type and
 * range, and then runs the target's check across parameters. OverrideParameter changes a single
 * value later and puts the old one back if that joint check fails. Bad values raise ArgumentError,
 * while SetParameter and OverrideParameter answer an unknown name with false.
 */
#include "engine/input/InputParameters.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputPath.h"

namespace engine {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Booleans become 1 and 0, so that a parameter travels as a double whatever its field's type.
double ParseNumber(std::string_view text, std::string_view parameter) {
    if (InputPath::NamesEqual(text, "true")) return 1.0;
    if (InputPath::NamesEqual(text, "false")) return 0.0;
    // strtod needs a terminated string, which a view into a longer text is not.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The number must use up the whole text: "0.5x" stops at the x and is refused.
    if (copy.empty() || end != copy.c_str() + copy.size()) {
        throw ArgumentError(Format("parameter \"{0}\" has value \"{1}\", which is not a number", parameter, text));
    }
    return value;
}

}  // namespace

// Finds the field by name, checks the value, then writes it. The checks come before the write, so
// a refused value leaves the field as it was.
bool InputParameterized::SetParameter(std::string_view name, double value) {
    for (const InputParameter& parameter : Parameters()) {
        if (!InputPath::NamesEqual(parameter.name, name)) continue;
        auto refuse = [&](std::string_view why) {
            throw ArgumentError(Format("parameter \"{0}\" = {1} {2}", parameter.name, value, why));
        };
        // This has to come first: comparisons with NaN are false, so NaN would slip through the
        // range test below. strtod also accepts "inf" and "nan" as text.
        if (!std::isfinite(value)) refuse("is not a finite number");
        // The variant holds a pointer to the real field, and its type picks the test. A 2.5 is
        // refused for an int field but fits a float one.
        std::visit(
            [&](auto* field) {
                using Field = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<Field, bool>) {
                    if (value != 0.0 && value != 1.0) refuse("is neither true nor false");
                } else if constexpr (std::is_same_v<Field, int>) {
                    // Converting a double outside the int range is undefined behaviour, so the
                    // limits are tested before the cast in assign.
                    if (value != std::floor(value) || value < INT_MIN || value > INT_MAX) refuse("is not a whole number in the int range");
                } else if constexpr (std::is_same_v<Field, float>) {
                    if (std::fabs(value) > FLT_MAX) refuse("is outside the float range");
                }
            },
            parameter.target);
        if (value < parameter.lowest || value > parameter.highest) {
            refuse(Format("is outside {0} .. {1}", parameter.lowest, parameter.highest));
        }
        auto assign = [&parameter](double v) {
            std::visit(
                [v](auto* field) {
                    using Field = std::remove_pointer_t<decltype(field)>;
                    if constexpr (std::is_same_v<Field, bool>) {
                        *field = v != 0.0;
                    } else {
                        *field = static_cast<Field>(v);
                    }
                },
                parameter.target);
        };
        assign(value);
        return true;
    }
    return false;
}

// Sets one parameter of an object that is already configured. The old value is read first, because
// the joint check can run only after the new one is in place.
bool InputParameterized::OverrideParameter(std::string_view name, double value) {
    std::optional<double> previous;
    for (const InputParameter& parameter : Parameters()) {
        if (!InputPath::NamesEqual(parameter.name, name)) continue;
        std::visit([&previous](auto* field) { previous = static_cast<double>(*field); }, parameter.target);
    }
    // If SetParameter throws here, nothing was written and there is nothing to restore.
    if (!previous || !SetParameter(name, value)) return false;
    if (std::string problem = ParameterProblem(); !problem.empty()) {
        // With a minimum of 0.1 and a maximum of 1 that must stay in order, overriding the minimum
        // with 2 could pass its own range yet fail jointly; this puts 0.1 back before the error is
        // raised.
        SetParameter(name, *previous);
        throw ArgumentError(Format("\"{0}\": {1}", RegisteredName(), problem));
    }
    return true;
}

bool InputParameterized::HasParameter(std::string_view name) {
    for (const InputParameter& parameter : Parameters()) {
        if (InputPath::NamesEqual(parameter.name, name)) return true;
    }
    return false;
}

// Splits a comma-separated list into calls. Empty text gives an empty list, but text of blanks
// alone is an empty entry and throws.
std::vector<InputCall> ParseInputCalls(std::string_view text) {
    std::vector<InputCall> calls;
    size_t i = 0;
    while (i < text.size()) {
        // A call ends at a comma outside parentheses.
        size_t end = i;
        int depth = 0;
        // Commas inside parentheses belong to the parameters: "A(min=0.1,max=1),B" is cut after
        // the closing parenthesis into two entries.
        while (end < text.size() && (depth > 0 || text[end] != ',')) {
            if (text[end] == '(') ++depth;
            if (text[end] == ')') --depth;
            if (depth < 0) throw ArgumentError(Format("unbalanced \")\" in \"{0}\"", text));
            ++end;
        }
        if (depth != 0) throw ArgumentError(Format("missing \")\" in \"{0}\"", text));
        std::string_view item = Trim(text.substr(i, end - i));
        if (item.empty()) throw ArgumentError(Format("empty entry in \"{0}\"", text));
        InputCall call;
        const size_t open = item.find('(');
        call.name = std::string(Trim(item.substr(0, open)));
        if (call.name.empty()) throw ArgumentError(Format("entry without a name in \"{0}\"", text));
        if (open != std::string_view::npos) {
            // Refuses an entry such as "A(x=1)y", whose last character would otherwise be cut off
            // as if it were the parenthesis.
            if (item.back() != ')') throw ArgumentError(Format("text after \")\" in \"{0}\"", item));
            // Drops the name and both parentheses: "A(x=1)" has 6 characters with the parenthesis
            // at 1, leaving 6 - 1 - 2 = 3, "x=1".
            std::string_view args = item.substr(open + 1, item.size() - open - 2);
            // Blank arguments skip the loop, so "A()" is a call without parameters, the same as
            // "A".
            while (!Trim(args).empty()) {
                const size_t comma = args.find(',');
                std::string_view assignment = Trim(args.substr(0, comma));
                const size_t equals = assignment.find('=');
                if (equals == std::string_view::npos) {
                    throw ArgumentError(Format("\"{0}\" in \"{1}\" is not of the form name=value", assignment, item));
                }
                std::string_view name = Trim(assignment.substr(0, equals));
                if (name.empty()) throw ArgumentError(Format("parameter without a name in \"{0}\"", item));
                call.parameters.emplace_back(std::string(name), ParseNumber(Trim(assignment.substr(equals + 1)), name));
                if (comma == std::string_view::npos) break;
                args = args.substr(comma + 1);
            }
        }
        calls.push_back(std::move(call));
        i = end + 1;
        // A comma as the last character would end the outer loop without its missing entry being
        // noticed. When the entry ran to the end of the text, end + 1 is past the size and this
        // does not apply.
        if (end + 1 == text.size()) throw ArgumentError(Format("trailing \",\" in \"{0}\"", text));
    }
    return calls;
}

// Applies the parameters in the order given, so a repeated name keeps its last value. On an error
// the ones already set stay set; the target should then be discarded. Errors are rethrown with the
// call's name in front.
void ApplyInputCall(InputParameterized& target, const InputCall& call) {
    for (const auto& [name, value] : call.parameters) {
        bool known = false;
        try {
            known = target.SetParameter(name, value);
        } catch (const ArgumentError& error) {
            throw ArgumentError(Format("\"{0}\": {1}", call.name, error.what()));
        }
        if (!known) throw ArgumentError(Format("\"{0}\" has no parameter \"{1}\"", call.name, name));
    }
    // Parameters that must agree are checked once all are set, whatever order the call gives them in.
    if (std::string problem = target.ParameterProblem(); !problem.empty()) {
        throw ArgumentError(Format("\"{0}\": {1}", call.name, problem));
    }
}

}  // namespace engine
