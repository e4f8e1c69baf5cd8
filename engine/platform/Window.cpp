/*
 * Owns an SDL window, its OpenGL context and one reference on SDL's video subsystem. The
 * constructor acquires them as video, window, context, and each failing step releases the earlier
 * ones itself, because a constructor that throws never reaches the destructor. Size, density,
 * orientation and refresh rate are asked of SDL on each call, so they follow the window as it is
 * resized or moved between displays. Vsync and fullscreen are instead remembered from the requests
 * made here.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

// Checks the environment first on desktop Linux, then proves the point by starting SDL's video and
// stopping it again. The reason is written only on failure and only when the caller passed a
// string.
bool Window::DisplayAvailable(std::string* reason) {
    // SDL's X11 driver would print its own complaint; ask first, on the platforms that need a
    // server address at all.
#if defined(__linux__) && !defined(__ANDROID__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // These two drivers need no display server, so choosing either skips the environment test. For
    // the others, one non-empty variable of the two is enough.
    bool offscreenDriver = driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
    if (!offscreenDriver && (!x11 || !*x11) && (!wayland || !*wayland)) {
        if (reason) *reason = "no display (DISPLAY is not set)";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (reason) *reason = Format("no display ({0})", SDL_GetError());
        return false;
    }
    // SDL counts subsystem references, so this drops only the probe's own; a window that is
    // already open keeps video running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

Window::Window(const WindowSettings& settings) {
    std::string reason;
    if (!DisplayAvailable(&reason)) throw DisplayUnavailableError(reason);
    // The probe above has given its reference back. This one belongs to the window and is released
    // in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw DisplayUnavailableError(Format("no display ({0})", SDL_GetError()));
    }

    _gles = settings.glesContext;
    // GL attributes are global to SDL and outlive a window, so leftovers are cleared; the
    // forward-compatible flag, for one, is set only in the desktop branch. They must be in place
    // before SDL_CreateWindow, which chooses the pixel format from them.
    SDL_GL_ResetAttributes();
    if (_gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    _window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.width, settings.height, flags);
    if (!_window) {
        // Copied before the cleanup, since later SDL calls may replace the error text.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // There is a display (checked above): a window it refuses is a failure, not a headless machine.
        throw Error(Format("Could not open a {0}x{1} window: {2}", settings.width, settings.height, error));
    }
    _fullscreen = settings.fullscreen;
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error(
            Format("Could not create an OpenGL {0} context: {1}", _gles ? "ES 3.0" : "3.3 core", error));
    }
    // The swap interval and glGetString both act on the current context, so this comes before
    // them.
    SDL_GL_MakeCurrent(_window, _context);
    SetVsync(settings.vsync);
    Log::Info(Format("OpenGL {0} on {1}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
}

// Releases in reverse order of creation: the context, its window, then the video reference.
Window::~Window() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* Window::GlslVersionLine() const {
    return _gles ? "#version 300 es" : "#version 330 core";
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(_window, _context);
}

void Window::SetVsync(bool on) {
    if (on) {
        // Adaptive first: a late frame tears instead of waiting a whole refresh.
        _vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
        _vsync = false;
    }
}

void Window::SetFullscreen(bool on) {
    // The remembered state changes only on success, so after a failure ToggleFullscreen asks for
    // the same switch again.
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        _fullscreen = on;
    } else {
        Log::Warning(Format("Could not switch fullscreen {0}: {1}", on ? "on" : "off", SDL_GetError()));
    }
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(_window, title.c_str());
}

int Window::Width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return h;
}

// The drawable can be larger than the window: 1280 points at a scale of 2 are 2560 pixels.
// Viewports need this figure, not Width().
int Window::PixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int Window::PixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

float Window::Density() const {
    int display = SDL_GetWindowDisplayIndex(_window);
    float ddpi = 0.0f;
    // A window without a display, a failed query and a density that is not positive all come back
    // as 0.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) return 0.0f;
    return ddpi > 0.0f ? ddpi : 0.0f;
}

DisplayOrientation Window::Orientation() const {
    int display = SDL_GetWindowDisplayIndex(_window);
    // A failed display lookup is treated as an unknown orientation, which takes the fallback on
    // the window's shape below.
    switch (display < 0 ? SDL_ORIENTATION_UNKNOWN : SDL_GetDisplayOrientation(display)) {
        case SDL_ORIENTATION_LANDSCAPE:
            return DisplayOrientation::Landscape;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return DisplayOrientation::LandscapeFlipped;
        case SDL_ORIENTATION_PORTRAIT:
            return DisplayOrientation::Portrait;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return DisplayOrientation::PortraitFlipped;
        default:
            break;
    }
    // Desktop displays rarely report one; the window's shape is what the UI lays out for.
    int w = Width(), h = Height();
    if (w <= 0 || h <= 0) return DisplayOrientation::Unknown;
    // A square window counts as landscape; 1280x720 is landscape and 720x1280 portrait. The
    // flipped values can come only from the display.
    return w >= h ? DisplayOrientation::Landscape : DisplayOrientation::Portrait;
}

int Window::RefreshRate() const {
    int display = SDL_GetWindowDisplayIndex(_window);
    SDL_DisplayMode mode{};
    // SDL itself gives a rate of 0 for a mode whose rate is unspecified, so both paths share one
    // meaning.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

}  // namespace engine
