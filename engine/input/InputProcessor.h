#pragma once

#include "engine/input/InputParameters.h"
#include "engine/input/InputValue.h"

namespace engine {

class InputControl;

// A pure function applied to a bound control's value before the action sees it. The control is
// the one that produced the value (null for a composite), for processors that need its device.
class InputProcessor : public InputParameterized {
public:
    virtual InputValue Process(const InputValue& value, const InputControl* control) = 0;
};

}  // namespace engine
