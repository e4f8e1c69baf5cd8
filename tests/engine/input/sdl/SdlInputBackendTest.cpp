/*
 * Feeds hand-built SDL events to the input backend and reads back the control values they produce.
 * Key and controller events become visible on the devices after the system's next Update, whereas
 * pointer and touch events are collected in the backend until they are taken. The result of
 * HandleEvent matters too: it is true for key and pointer events and false for those the rest of
 * the platform code still has to see.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/sdl/SdlInputBackend.h"

namespace {

// Returns the value as of the last Update. The control must exist, since the lookup is
// dereferenced unchecked.
float Read(engine::InputDevice& device, const char* control) {
    return device.FindControl(control)->ReadValue().AsFloat();
}

// Builds a keyboard event on a zeroed union, so fields not set here are 0. SDL timestamps are in
// milliseconds, while the input system counts in seconds.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint32 ms, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.timestamp = ms;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat;
    return event;
}

// The clock callback captures this, so a rig must not be copied or moved. Tests declare the
// backend after the rig, so the backend is destroyed while the system still exists.
struct BackendRig {
    BackendRig() {
        engine::Log::Instance().SetEcho(false);
        system.SetClock([this] { return clock; });
    }
    double clock = 0.0;
    engine::InputSystem system;
};

TEST(SdlInputBackendTest, ScancodesPressAndReleaseKeysWithEventTimes) {
    BackendRig rig;
    engine::SdlInputBackend backend(rig.system, false);
    std::vector<double> times;
    // Collects the time of each observed control change, which shows both the unit conversion and
    // whether the repeat got through.
    rig.system.AddObserver([&](const engine::InputControl&, const engine::InputValue&, double t) { times.push_back(t); });
    EXPECT_TRUE(backend.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_Q, 1500)));
    EXPECT_TRUE(backend.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_Q, 1600, 1)));  // auto-repeat: ignored
    EXPECT_TRUE(backend.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_7, 1700)));
    rig.system.Update(2.0);
    EXPECT_EQ(Read(backend.Keyboard(), "q"), 1.0f);
    EXPECT_EQ(Read(backend.Keyboard(), "7"), 1.0f);
    // 1500 and 1700 ms arrive as 1.5 and 1.7 s. The repeat at 1.6 is missing although HandleEvent
    // returned true for it: it was consumed without a change.
    EXPECT_EQ(times, (std::vector<double>{1.5, 1.7}));
    backend.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_Q, 2100));
    backend.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, 2100));
    rig.system.Update(2.2);
    EXPECT_EQ(Read(backend.Keyboard(), "q"), 0.0f);
    EXPECT_EQ(Read(backend.Keyboard(), "downArrow"), 1.0f);
}

TEST(SdlInputBackendTest, LosingTheFocusReleasesHeldKeys) {
    BackendRig rig;
    engine::SdlInputBackend backend(rig.system, false);
    backend.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UP, 100));
    rig.system.Update(0.2);
    // No key-up is sent in this test, so the release can only come from the focus event.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.timestamp = 300;
    // False even though the backend acts on the event, so others can still respond to the lost
    // focus.
    EXPECT_FALSE(backend.HandleEvent(focus));
    rig.system.Update(0.4);
    EXPECT_EQ(Read(backend.Keyboard(), "upArrow"), 0.0f);
}

TEST(SdlInputBackendTest, ControllerAxesAndButtonsFollowTheStandardMapping) {
    BackendRig rig;
    engine::SdlInputBackend backend(rig.system, false);
    // 42 stands in for the SDL instance id. The events below carry the same id, which is how they
    // find this pad.
    engine::InputDevice& pad = backend.AttachController(42, "Test pad");
    auto axis = [&](Uint8 which, Sint16 value) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.which = 42;
        event.caxis.axis = which;
        event.caxis.value = value;
        backend.HandleEvent(event);
    };
    auto button = [&](Uint8 which, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.which = 42;
        event.cbutton.button = which;
        event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        backend.HandleEvent(event);
    };
    // SDL's y axis grows downwards, so the sign has to be flipped. The raw range is uneven, yet
    // -32768 here and 32767 on the other axes must both reach exactly 1.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away from the player
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    rig.system.Update(1.0);
    EXPECT_EQ(Read(pad, "leftStick/y"), 1.0f);
    // This direction is never sent as a button; it follows from the stick's y value.
    EXPECT_EQ(Read(pad, "leftStick/up"), 1.0f);
    EXPECT_EQ(Read(pad, "rightStick/x"), 1.0f);
    EXPECT_EQ(Read(pad, "rightTrigger"), 1.0f);
    EXPECT_EQ(Read(pad, "buttonSouth"), 1.0f);
    EXPECT_EQ(Read(pad, "dpad/left"), 1.0f);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);  // both sides held cancel out
    rig.system.Update(1.05);
    EXPECT_EQ(Read(pad, "dpad/x"), 0.0f);
    // Releasing one side must uncover the other, so the two sides' states are kept apart and not
    // merged into one axis value.
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    rig.system.Update(1.1);
    EXPECT_EQ(Read(pad, "dpad/left"), 0.0f);
    EXPECT_EQ(Read(pad, "dpad/right"), 1.0f);

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL passes the instance id here, whereas for an added controller it passes a
    // device index.
    removed.cdevice.which = 42;
    backend.HandleEvent(removed);
    EXPECT_EQ(backend.Controller(42), nullptr);
    EXPECT_EQ(rig.system.CurrentDevice("Gamepad"), nullptr);
}

TEST(SdlInputBackendTest, PointerAndTouchEventsAreKeptForTheUi) {
    BackendRig rig;
    engine::SdlInputBackend backend(rig.system, false);
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    down.tfinger.fingerId = 3;
    down.tfinger.x = 0.25f;
    down.tfinger.y = 0.5f;
    down.tfinger.timestamp = 500;
    EXPECT_TRUE(backend.HandleEvent(down));
    // This event leaves its timestamp at 0, earlier than the touch, yet must come second: the list
    // keeps the order of arrival.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = 1;
    click.button.x = 10;
    click.button.y = 20;
    EXPECT_TRUE(backend.HandleEvent(click));
    // Taking the events also empties the list, as the last check shows. No Update is needed, since
    // they do not wait in the system's queue.
    const auto events = backend.TakePointerEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].pointerId, 3);
    // SDL gives finger positions as fractions of the window and mouse positions in window
    // coordinates, so readers need this flag to tell them apart.
    EXPECT_TRUE(events[0].normalized);
    EXPECT_EQ(events[0].time, 0.5);
    EXPECT_EQ(events[1].position, engine::Vec2(10, 20));
    EXPECT_TRUE(backend.TakePointerEvents().empty());
}

TEST(SdlInputBackendTest, ReportsSensorsOnlyWhenTheHardwareHasThem) {
    BackendRig rig;
    engine::SdlInputBackend backend(rig.system, false);
    // The outcome depends on the machine, so the capability flag, the backend's sensor and the
    // system's device are compared with each other, not with a fixed answer.
    EXPECT_EQ(rig.system.Capabilities().hasGravitySensor, backend.GravitySensor() != nullptr);
    EXPECT_EQ(rig.system.Capabilities().hasGravitySensor, rig.system.CurrentDevice("GravitySensor") != nullptr);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(backend.HandleEvent(quit));  // not input: left to the platform
    // Has to run whether or not a sensor was found; no value is expected of it.
    backend.PollSensors();
}

}  // namespace
