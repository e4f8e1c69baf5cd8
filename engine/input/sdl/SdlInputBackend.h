#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_sensor.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputSystem.h"

namespace engine {

// A pointer or touch event, kept for the UI layer, which takes them once per frame.
struct PointerEvent {
    enum class Kind { Down, Up, Move };
    Kind kind = Kind::Move;
    int64_t pointerId = -1;    // the finger's id, or -1 for the mouse
    Vec2 position{0.0f};       // pixels for the mouse; 0..1 of the touch surface for a finger
    bool normalized = false;  // true for touch positions
    int button = 0;            // mouse button (1 left, 2 middle, 3 right); 0 for touch
    double time = 0.0;         // input time, seconds
};

// Feeds an InputSystem from SDL: the keyboard by scancode, game controllers through SDL's
// standard controller mapping (hot-plug included), and the accelerometer as the gravity sensor
// where the hardware has one. It creates no window: the platform loop forwards every SDL event
// to HandleEvent and calls PollSensors once per frame.
//
// Timestamps: SDL stamps events in milliseconds since it started; the backend sets the input
// system's clock to the same count in seconds, so event times and timer expiries share one base.
//
// In the platform loop:
//     engine::InputSystem& input = engine::InputSystem::Install(runtime);
//     Scripts::Input::InputSetup::Install(input, dataFolder);     // the game's definition
//     engine::SdlInputBackend sdlInput(input);
//     app.AddEventListener([&](const SDL_Event& e) { sdlInput.HandleEvent(e); });
//     each frame: app.PumpEvents(); sdlInput.PollSensors(); runtime.Frame(seconds);
// The runtime's "Actions" stage then delivers the queued events before the frame's updates.
class SdlInputBackend {
public:
    explicit SdlInputBackend(InputSystem& system, bool useSdlClock = true);
    ~SdlInputBackend();
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    // Queues what the event means for the input devices. True when the event was input (a key,
    // controller, pointer or touch event); other events are left for the platform.
    bool HandleEvent(const SDL_Event& event);
    // Reads the sensors' latest values; a change becomes an event of the gravity sensor.
    void PollSensors();
    // The pointer and touch events since the last call, oldest first.
    std::vector<PointerEvent> TakePointerEvents();

    InputDevice& Keyboard() { return *_keyboard; }
    InputDevice* GravitySensor() const { return _gravity; }
    // The device for a controller's SDL instance id; null when it is not attached.
    InputDevice* Controller(SDL_JoystickID id) const;
    // Creates the gamepad device for an opened controller. HandleEvent does this on hot-plug.
    InputDevice& AttachController(SDL_JoystickID id, std::string name);
    void DetachController(SDL_JoystickID id);

    static double ToSeconds(uint32_t sdlMilliseconds) { return sdlMilliseconds / 1000.0; }

private:
    struct Pad {
        InputDevice* device = nullptr;
        SDL_GameController* handle = nullptr;
        bool up = false, down = false, left = false, right = false;  // d-pad buttons held
    };
    void ReleaseAllKeys(double time);
    void OpenController(int deviceIndex);
    void OpenSensors();
    void OnAxis(const SDL_ControllerAxisEvent& event);
    void OnButton(const SDL_ControllerButtonEvent& event);
    void Write(InputDevice& device, const char* control, const InputValue& value, double time);

    InputSystem& _system;
    InputDevice* _keyboard = nullptr;
    InputDevice* _gravity = nullptr;
    SDL_Sensor* _accelerometer = nullptr;
    Vec3 _lastGravity{0.0f};
    std::map<SDL_JoystickID, Pad> _pads;
    std::vector<PointerEvent> _pointerEvents;
    bool _subsystemsUp = false;
};

}  // namespace engine
