/*
 * Translates SDL events and sensor readings into queued input events, and collects mouse and touch
 * events for others to take. The constructor adds the keyboard, then any controllers and the
 * gravity sensor the hardware offers; HandleEvent keeps the devices and their values current,
 * while PollSensors has to be called separately to read the accelerometer. Controllers are tracked
 * in a map keyed by SDL's instance id, which joins the SDL handle, the engine device and the
 * d-pad's button state. The input system owns the devices, and this class owns the SDL handles.
 */
#include "engine/input/sdl/SdlInputBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/input/sdl/SdlKeyMap.h"

namespace engine {

namespace {

// SDL axes run -32768..32767; both ends map to ±1.
float AxisValue(int16_t raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

ScreenOrientation FromSdl(SDL_DisplayOrientation orientation) {
    switch (orientation) {
        case SDL_ORIENTATION_LANDSCAPE: return ScreenOrientation::LandscapeRight;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return ScreenOrientation::LandscapeLeft;
        case SDL_ORIENTATION_PORTRAIT: return ScreenOrientation::Portrait;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED: return ScreenOrientation::PortraitUpsideDown;
        // An unknown orientation is taken as landscape-right, the value the input system also
        // starts with.
        default: return ScreenOrientation::LandscapeRight;
    }
}

}  // namespace

SdlInputBackend::SdlInputBackend(InputSystem& system, bool useSdlClock) : _system(system) {
    // The keyboard is added before SDL's subsystems are tried, so it works even when controllers
    // and sensors do not.
    _keyboard = &system.AddDevice("Keyboard");
    // SDL counts milliseconds, so 2500 ticks read as 2.5 seconds. PollSensors stamps its readings
    // on the same scale.
    if (useSdlClock) system.SetClock([] { return SDL_GetTicks64() / 1000.0; });
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) == 0) {
        _subsystemsUp = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // Joysticks for which SDL has no controller mapping are skipped, since their buttons
            // and axes have no standard meaning.
            if (SDL_IsGameController(i)) OpenController(i);
        }
        OpenSensors();
    } else {
        Log::Warning(std::string("Game controllers and sensors are unavailable: ") + SDL_GetError());
    }
    // The display can be asked only once video is running; later turns of the screen arrive
    // through HandleEvent.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumVideoDisplays() > 0) {
        system.SetOrientation(FromSdl(SDL_GetDisplayOrientation(0)));
    }
}

// Handles are closed before the subsystems that issued them shut down. A pad made through
// AttachController alone has no handle to close, and the quit is skipped if start-up failed,
// keeping SDL's reference counts balanced.
SdlInputBackend::~SdlInputBackend() {
    for (auto& [id, pad] : _pads) {
        if (pad.handle) SDL_GameControllerClose(pad.handle);
    }
    if (_accelerometer) SDL_SensorClose(_accelerometer);
    if (_subsystemsUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

void SdlInputBackend::OpenSensors() {
    InputCapabilities capabilities;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        const SDL_SensorType type = SDL_SensorGetDeviceType(i);
        if (type == SDL_SENSOR_GYRO) capabilities.hasGyroscope = true;
        // The first accelerometer that opens is kept. If one fails to open, the next is tried, so
        // the capability is true whenever any of them succeeded; a gyroscope is merely noted as
        // present.
        if (type == SDL_SENSOR_ACCEL && !_accelerometer) {
            _accelerometer = SDL_SensorOpen(i);
            capabilities.hasGravitySensor = _accelerometer != nullptr;
        }
    }
    _system.SetCapabilities(capabilities);
    // The device exists only where the hardware does, so a desktop offers no tilt at all. It starts
    // off: the tilt control layout turns it on while it is shown.
    if (_accelerometer) {
        _gravity = &_system.AddDevice("GravitySensor");
        _system.DisableDevice(*_gravity);
    }
}

void SdlInputBackend::OpenController(int deviceIndex) {
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        Log::Warning(std::string("A game controller could not be opened: ") + SDL_GetError());
        return;
    }
    // The device index is only a position in SDL's current list and shifts as controllers come and
    // go, so the instance id, which stays fixed while the controller is connected, is used as the
    // key.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    if (_pads.count(id)) {
        // SDL reports controllers present at start-up a second time as added; one handle is enough.
        SDL_GameControllerClose(handle);
        return;
    }
    const char* name = SDL_GameControllerName(handle);
    AttachController(id, name ? name : "Gamepad");
    // AttachController has already made the map entry, so this only adds the handle to it.
    _pads[id].handle = handle;
}

// Gives the pad for this id, creating its device on the first call. Later calls return the same
// device and ignore the name. No SDL handle is needed.
InputDevice& SdlInputBackend::AttachController(SDL_JoystickID id, std::string name) {
    Pad& pad = _pads[id];
    if (!pad.device) pad.device = &_system.AddDevice("Gamepad", std::move(name));
    return *pad.device;
}

void SdlInputBackend::DetachController(SDL_JoystickID id) {
    auto it = _pads.find(id);
    if (it == _pads.end()) return;
    if (it->second.handle) SDL_GameControllerClose(it->second.handle);
    // Removing the device also brings its controls to rest, so a button held while the controller
    // is unplugged does not stay pressed.
    if (it->second.device) _system.RemoveDevice(*it->second.device);
    _pads.erase(it);
}

InputDevice* SdlInputBackend::Controller(SDL_JoystickID id) const {
    auto it = _pads.find(id);
    return it == _pads.end() ? nullptr : it->second.device;
}

void SdlInputBackend::Write(InputDevice& device, const char* control, const InputValue& value, double time) {
    // A name the layout does not have is ignored without a warning.
    if (const InputControl* target = device.FindControl(control)) _system.QueueValue(*target, value, time);
}

// Returns true for the keyboard, controller and pointer events it takes, including those it drops,
// such as key repeats. Window and display events return false even when acted on here. Values are
// only queued, so device state does not change until the input system's next update.
bool SdlInputBackend::HandleEvent(const SDL_Event& event) {
    const double time = ToSeconds(event.common.timestamp);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) return true;  // a held key is one press, not many
            if (const char* name = KeyboardControlName(event.key.keysym.scancode)) {
                Write(*_keyboard, name, InputValue::Float(event.type == SDL_KEYDOWN ? 1.0f : 0.0f), time);
            }
            return true;
        }
        // The same field means two things: a device index when a controller is added, but an
        // instance id when one is removed.
        case SDL_CONTROLLERDEVICEADDED: OpenController(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: DetachController(event.cdevice.which); return true;
        case SDL_CONTROLLERAXISMOTION: OnAxis(event.caxis); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: OnButton(event.cbutton); return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can imitate a mouse from touches; taking both would report each touch twice.
            if (event.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger events carry it
            // The mouse uses pointer id -1, while touches below carry SDL's finger id.
            _pointerEvents.push_back({event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up,
                                      -1, Vec2(event.button.x, event.button.y), false, event.button.button, time});
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
            _pointerEvents.push_back({PointerEvent::Kind::Move, -1, Vec2(event.motion.x, event.motion.y), false, 0, time});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const PointerEvent::Kind kind = event.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                            : event.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                                         : PointerEvent::Kind::Move;
            // SDL gives finger positions as fractions of the window, from 0 to 1, where mouse
            // positions are in window coordinates; the true here, false for the mouse, tells the
            // two apart.
            _pointerEvents.push_back(
                {kind, static_cast<int64_t>(event.tfinger.fingerId), Vec2(event.tfinger.x, event.tfinger.y), true, 0, time});
            return true;
        }
        case SDL_WINDOWEVENT:
            // Keys released while another window has the focus never reach us; let them go now
            // rather than leave the bike pedalling on its own.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllKeys(time);
            return false;
        case SDL_DISPLAYEVENT:
            if (event.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
                _system.SetOrientation(FromSdl(static_cast<SDL_DisplayOrientation>(event.display.data1)));
            }
            return false;
        default: return false;
    }
}

void SdlInputBackend::ReleaseAllKeys(double time) {
    for (const InputControl* key : _keyboard->TopLevelControls()) {
        // Only keys that read as pressed get a release, queued like an ordinary key-up so that
        // bindings and observers see it.
        if (key->ReadValue().AsFloat() != 0.0f) _system.QueueValue(*key, InputValue::Float(0.0f), time);
    }
}

void SdlInputBackend::OnAxis(const SDL_ControllerAxisEvent& event) {
    InputDevice* device = Controller(event.which);
    if (!device) return;
    const double time = ToSeconds(event.timestamp);
    // A stick pushed fully up reports -32768, which becomes -1 here and +1 once the sign is turned
    // below.
    const float value = AxisValue(event.value);
    // SDL's y axes grow downwards; the layout's sticks have y up.
    switch (event.axis) {
        // Each event carries one axis, so only that component is written and the stick's other one
        // keeps its value.
        case SDL_CONTROLLER_AXIS_LEFTX: Write(*device, "leftStick/x", InputValue::Float(value), time); break;
        case SDL_CONTROLLER_AXIS_LEFTY: Write(*device, "leftStick/y", InputValue::Float(-value), time); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: Write(*device, "rightStick/x", InputValue::Float(value), time); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: Write(*device, "rightStick/y", InputValue::Float(-value), time); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // Triggers rest at 0 and are kept from going below it.
            Write(*device, "leftTrigger", InputValue::Float(std::max(value, 0.0f)), time);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            Write(*device, "rightTrigger", InputValue::Float(std::max(value, 0.0f)), time);
            break;
        default: break;
    }
}

void SdlInputBackend::OnButton(const SDL_ControllerButtonEvent& event) {
    auto it = _pads.find(event.which);
    if (it == _pads.end() || !it->second.device) return;
    Pad& pad = it->second;
    const double time = ToSeconds(event.timestamp);
    const float pressed = event.state == SDL_PRESSED ? 1.0f : 0.0f;
    const char* name = nullptr;
    switch (event.button) {
        case SDL_CONTROLLER_BUTTON_A: name = "buttonSouth"; break;
        case SDL_CONTROLLER_BUTTON_B: name = "buttonEast"; break;
        case SDL_CONTROLLER_BUTTON_X: name = "buttonWest"; break;
        case SDL_CONTROLLER_BUTTON_Y: name = "buttonNorth"; break;
        case SDL_CONTROLLER_BUTTON_BACK: name = "select"; break;
        case SDL_CONTROLLER_BUTTON_START: name = "start"; break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: name = "leftStickPress"; break;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: name = "rightStickPress"; break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: name = "leftShoulder"; break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: name = "rightShoulder"; break;
        // The d-pad is one stick-like control; opposite buttons held together cancel out.
        case SDL_CONTROLLER_BUTTON_DPAD_UP: pad.up = pressed > 0.0f; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad.down = pressed > 0.0f; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad.left = pressed > 0.0f; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad.right = pressed > 0.0f; break;
        // A button with no counterpart leaves here; otherwise the missing name below would be
        // taken for a d-pad change.
        default: return;
    }
    if (name) {
        Write(*pad.device, name, InputValue::Float(pressed), time);
    } else {
        // Right and up together give (1, 1), which is not scaled to unit length; left and right
        // together give 0 for x.
        const Vec2 dpad(static_cast<float>(pad.right) - static_cast<float>(pad.left),
                        static_cast<float>(pad.up) - static_cast<float>(pad.down));
        Write(*pad.device, "dpad", InputValue::Vector2(dpad), time);
    }
}

// Queues the accelerometer's reading when it differs from the last one queued, so a still phone
// adds no events. While the gravity device is disabled nothing is read, and the remembered reading
// becomes NaN, which equals nothing, not even itself.
void SdlInputBackend::PollSensors() {
    if (!_accelerometer || !_gravity) return;
    if (!_gravity->Enabled()) {
        // A re-enabled sensor must report its first reading even if the phone has not moved.
        _lastGravity = Vec3(std::numeric_limits<float>::quiet_NaN());
        return;
    }
    SDL_SensorUpdate();
    float data[3] = {0.0f, 0.0f, 0.0f};
    // A failed read leaves the last reading in place, so the next good one is compared with it as
    // usual.
    if (SDL_SensorGetData(_accelerometer, data, 3) != 0) return;
    const Vec3 reading(data[0], data[1], data[2]);
    if (reading == _lastGravity) return;
    _lastGravity = reading;
    Write(*_gravity, "gravity", InputValue::Vector3(reading), SDL_GetTicks64() / 1000.0);
}

std::vector<PointerEvent> SdlInputBackend::TakePointerEvents() {
    std::vector<PointerEvent> taken;
    // The swap hands over the events in arrival order and leaves the list empty, so each is taken
    // once.
    taken.swap(_pointerEvents);
    return taken;
}

}  // namespace engine
