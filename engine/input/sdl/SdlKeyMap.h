#pragma once

#include <SDL2/SDL_scancode.h>

namespace engine {

// The "Keyboard" layout's control name for a physical key (scancode, so the layout of the
// keyboard's labels does not move the keys); null for keys the layout does not have.
const char* KeyboardControlName(SDL_Scancode scancode);

}  // namespace engine
