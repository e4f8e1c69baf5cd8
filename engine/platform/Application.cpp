/*
 * Runs the application's window, event queue and frame pacing. PumpEvents drains SDL's queue,
 * giving each event to the registered listeners before the application's own handling, which turns
 * quit, background and focus events into pause and save callbacks. Its result turns false once a
 * quit was seen, and stays so. Present waits out the frame limiter, swaps, then reports the swap's
 * time back to the limiter, on the clock that Now starts at construction.
 */
#include "engine/platform/Application.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/platform/WebAddress.h"

namespace engine {

Application::Application(const ApplicationSettings& settings)
    : _window(std::make_unique<Window>(settings.window)),
      _limiter(settings.targetFps),
      _data(DataFolder::Resolve(settings.dataFolder)),
      _clockStart(SDL_GetPerformanceCounter()),
      _wantVsync(settings.window.vsync) {
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    // The limiter already has this target; the call is repeated because it also settles vsync
    // against the display's refresh rate.
    SetTargetFrameRate(settings.targetFps);
}

void Application::SetTargetFrameRate(int fps) {
    _limiter.SetTarget(fps);
    if (!_wantVsync) return;
    int refresh = _window->RefreshRate();
    // Blocking swaps would hold a faster target down to the display's rate: on a 60 Hz display 60
    // fps keeps vsync and 120 turns it off. Without a positive target or a known rate, vsync stays
    // on.
    _window->SetVsync(fps <= 0 || refresh <= 0 || fps <= refresh);
}

Application::~Application() {
    // Members are destroyed only after this body, so the window is released by hand to go before
    // the subsystem.
    _window.reset();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

std::string Application::NoDisplayMessage(std::string_view reason) {
    return Format("loamline: cannot open a window: {0}; run loamline-sim for the headless simulator",
                  std::string(reason));
}

bool Application::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Copy: a listener may add or remove listeners while it runs.
        auto listeners = _listeners;
        // Working on the copy, a listener removed during this event still receives it, and one
        // added waits for the next.
        for (auto& l : listeners) l.fn(event);
        HandleOwn(event);
    }
    return !_quitRequested;
}

void Application::HandleOwn(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            RunSaveHandlers();
            _quitRequested = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            RunSaveHandlers();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Minimizing can bring a focus loss too; the flag lets only the first of them
                    // pause and save.
                    if (!_paused) {
                        SetPaused(true);
                        RunSaveHandlers();
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    SetPaused(false);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void Application::SetPaused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    auto handlers = _pauseHandlers;
    for (auto& h : handlers) h.fn(paused);
}

void Application::RunSaveHandlers() {
    auto handlers = _saveHandlers;
    for (auto& h : handlers) h.fn();
}

Application::ListenerId Application::AddEventListener(EventListener listener) {
    // One counter numbers all three lists, so an id is unique across them and Unregister can
    // search each without knowing its kind.
    _listeners.push_back({_nextId, std::move(listener)});
    return _nextId++;
}

void Application::RemoveEventListener(ListenerId id) {
    Unregister(id);
}

Application::ListenerId Application::RegisterOnPause(PauseHandler handler) {
    _pauseHandlers.push_back({_nextId, std::move(handler)});
    return _nextId++;
}

Application::ListenerId Application::RegisterOnSave(SaveHandler handler) {
    _saveHandlers.push_back({_nextId, std::move(handler)});
    return _nextId++;
}

void Application::Unregister(ListenerId id) {
    auto drop = [id](auto& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.id == id; }),
                   list.end());
    };
    drop(_listeners);
    drop(_pauseHandlers);
    drop(_saveHandlers);
}

double Application::Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - _clockStart) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void Application::Present() {
    // Wait before the swap: the swap itself may block on vsync, and waiting after it would add
    // our delay to the display's.
    double wait = _limiter.WaitSeconds(Now());
    // SDL_Delay sleeps whole milliseconds and may oversleep by one; sleep the bulk and spin the
    // last fraction so 90 and 120 fps (11.1 and 8.3 ms) stay even.
    if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.0015) * 1000.0));
    // For a wait of 11.1 ms the sleep above is 9 ms, leaving about 2 ms to spin, less any
    // oversleep.
    while (_limiter.WaitSeconds(Now()) > 0.0) {
    }
    _window->SwapBuffers();
    _limiter.FramePresented(Now());
}

bool Application::OpenUrl(std::string_view address) {
    return WebAddress::Open(address);
}

}  // namespace engine
