#pragma once

#include <string_view>

#include "engine/input/InputParameters.h"
#include "engine/input/InputValue.h"

namespace engine {

// Reads the parts of one composite binding: the value of the most actuated control bound to a
// part, 0 when none is.
class InputCompositeParts {
public:
    virtual ~InputCompositeParts() = default;
    virtual float Read(std::string_view part) const = 0;
};

// Several part bindings combined into one value ("1DAxis" from two keys, "2DVector" from four).
class InputComposite : public InputParameterized {
public:
    virtual int Dims() const = 0;
    // True when `part` is one of the part names this composite reads (case-insensitive).
    virtual bool HasPart(std::string_view part) const = 0;
    virtual InputValue Evaluate(const InputCompositeParts& parts) = 0;
};

}  // namespace engine
