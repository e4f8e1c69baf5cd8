#pragma once

#include <string>

#include "engine/core/Errors.h"

struct SDL_Window;

namespace engine {

// No display to open a window on (no X server, SDL's video init refused). The app reports it in
// one line and points at the headless simulator.
class DisplayUnavailableError : public Error {
public:
    using Error::Error;
};

enum class DisplayOrientation { Unknown, Landscape, LandscapeFlipped, Portrait, PortraitFlipped };

struct WindowSettings {
    std::string title = "Loamline";
    int width = 1280;  // initial client size in screen points (not pixels on high-DPI)
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;  // borderless desktop-size fullscreen
    bool hidden = false;      // offscreen rendering for tests and screenshots
    bool highDpi = true;      // ask for a full-resolution drawable on high-DPI displays
    bool vsync = true;        // adaptive vsync where the driver has it, plain vsync otherwise
    // Run on an OpenGL ES 3.0 context instead of desktop 3.3 core (the shaders are written for
    // both); for checking the mobile path on a desktop driver.
    bool glesContext = false;
};

// The game window and its OpenGL context (3.3 core, or ES 3.0). Function pointers come from
// libepoxy, which resolves them lazily against whichever context is current.
class Window {
public:
    // Initialises SDL's video and creates the window and context; throws DisplayUnavailableError
    // when there is no display, Error when the context cannot be created.
    explicit Window(const WindowSettings& settings = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a window could be opened here at all, without opening one: false with a reason when
    // no display server is reachable. Tests use it to skip.
    static bool DisplayAvailable(std::string* reason = nullptr);

    SDL_Window* Handle() const { return _window; }
    void* GlContext() const { return _context; }
    bool IsGles() const { return _gles; }
    // "#version 330 core" or "#version 300 es": the line shaders are compiled with.
    const char* GlslVersionLine() const;

    void SwapBuffers();
    // Makes this window's context current on the calling thread (after another was used).
    void MakeCurrent();
    void SetVsync(bool on);
    bool Vsync() const { return _vsync; }

    void SetFullscreen(bool on);
    bool Fullscreen() const { return _fullscreen; }
    void ToggleFullscreen() { SetFullscreen(!_fullscreen); }
    void SetTitle(const std::string& title);

    // Client size in screen points, and the drawable in pixels (larger on high-DPI displays).
    int Width() const;
    int Height() const;
    int PixelWidth() const;
    int PixelHeight() const;
    // Display density in dots per inch; 0 when the system does not say.
    float Density() const;
    DisplayOrientation Orientation() const;
    // The display's refresh rate in Hz; 0 when unknown.
    int RefreshRate() const;

private:
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _gles = false;
    bool _vsync = false;
    bool _fullscreen = false;
};

}  // namespace engine
