#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/DataFolder.h"
#include "engine/platform/FrameLimiter.h"
#include "engine/platform/Window.h"

union SDL_Event;

namespace engine {

struct ApplicationSettings {
    WindowSettings window;
    int targetFps = 60;                // "TargetFPS": the frame-rate target (30, 60, 90, 120)
    std::filesystem::path dataFolder;  // overrides where the read-only data folder is looked up
};

// The app as the platform sees it: the window, the event pump, frame pacing, quit, focus and
// background notifications, the data folder and the version string.
//
// Per frame:  app.PumpEvents();  ...simulate and render...;  app.Present();
class Application {
public:
    using EventListener = std::function<void(const SDL_Event&)>;
    using PauseHandler = std::function<void(bool paused)>;
    using SaveHandler = std::function<void()>;
    using ListenerId = uint64_t;

    // Opens the window; throws DisplayUnavailableError when there is no display.
    explicit Application(const ApplicationSettings& settings = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The message the app prints (one line) when the window cannot open.
    static std::string NoDisplayMessage(std::string_view reason);

    Window& GetWindow() { return *_window; }
    static const char* Version() { return LOAMLINE_VERSION; }

    // Forwards every pending SDL event to the listeners (in registration order), then handles
    // quit, focus and background changes itself. Returns false once quitting.
    bool PumpEvents();
    ListenerId AddEventListener(EventListener listener);
    void RemoveEventListener(ListenerId id);

    // Called with true when the window loses focus, is minimised or the app goes to the
    // background, and with false when it comes back. Save handlers run on the way out and before
    // quitting, so the preference store is written while the process is still sure to live.
    ListenerId RegisterOnPause(PauseHandler handler);
    ListenerId RegisterOnSave(SaveHandler handler);
    void Unregister(ListenerId id);
    bool Paused() const { return _paused; }

    // Swaps the buffers and waits out the rest of the frame for the target rate.
    void Present();
    // Vsync stays on while the target is at or below the display's refresh rate; above it (120 on
    // a 60 Hz screen) vsync would cap the rate, so it goes off and the limiter alone paces.
    void SetTargetFrameRate(int fps);
    int TargetFrameRate() const { return _limiter.Target(); }
    // Seconds on a monotonic clock since the app started.
    double Now() const;

    void Quit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // Opens an http or https address in the browser; anything else is refused with a warning.
    static bool OpenUrl(std::string_view address);

    // The read-only data folder; its root is empty when none was found.
    const DataFolder& Data() const { return _data; }

    // Screen as the UI sees it.
    int ScreenWidth() const { return _window->PixelWidth(); }
    int ScreenHeight() const { return _window->PixelHeight(); }
    float ScreenDensity() const { return _window->Density(); }
    DisplayOrientation Orientation() const { return _window->Orientation(); }

private:
    void HandleOwn(const SDL_Event& event);
    void SetPaused(bool paused);
    void RunSaveHandlers();

    template <class F>
    struct Entry {
        ListenerId id;
        F fn;
    };

    std::unique_ptr<Window> _window;
    FrameLimiter _limiter;
    DataFolder _data;
    std::vector<Entry<EventListener>> _listeners;
    std::vector<Entry<PauseHandler>> _pauseHandlers;
    std::vector<Entry<SaveHandler>> _saveHandlers;
    ListenerId _nextId = 1;
    uint64_t _clockStart = 0;
    bool _wantVsync = true;
    bool _paused = false;
    bool _quitRequested = false;
};

}  // namespace engine
