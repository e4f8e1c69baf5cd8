#pragma once

#include "engine/input/InputProcessor.h"

namespace engine {
class InputSystem;
}

namespace Scripts::Input::Processors {

// Maps a stick's disc onto the square [-1, 1]² (the FG-squircular mapping), so that a stick held
// on its rim at 45° gives full input on both axes. Registered as "MapToSquare".
class MapToSquareProcessor : public engine::InputProcessor {
public:
    static void Initialize(engine::InputSystem& system);

    static constexpr float SQRT2 = 1.4142135f;

    engine::InputValue Process(const engine::InputValue& value, const engine::InputControl* control) override;
    static engine::Vec2 Map(engine::Vec2 value);
};

}  // namespace Scripts::Input::Processors
