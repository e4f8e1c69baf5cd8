#pragma once

#include <string>
#include <vector>

#include "app/session/UsageError.h"

namespace App {

struct GameOptions {
    std::string scene = "Park";  // the riding scene's own name ("Park"; the test grounds for development)
    std::string inputFile;       // a recorded ride to play instead of the live devices
    std::string replayFile;      // a kept ride to watch, on its own scene, with the timeline
    int frames = 0;              // > 0: render this many frames at a fixed 1/60 s each, then quit
    std::string screenshot;      // PNG of the last frame (with --frames, or at quit)
    bool bench = false;          // print CPU frame time and draw calls at the end
    std::string prefsFile;
    std::string dataFolder;
    int width = 1280;            // window client size (points)
    int height = 720;
    bool hidden = false;         // no visible window (screenshots on a desktop without a flash)
    bool overlay = false;        // open the developer overlay (F3) from the start
    std::string audioOut;        // with --frames: what the window would have played, as a WAV file
    bool help = false;           // print the usage and exit 0
    std::string quality;  // renderer quality preset for this run: low, medium, high; empty: the stored one
    bool gles = false;           // run on an OpenGL ES 3.0 context (the phones' API)
    float density = 0.0f;        // > 0: the screen's density as a phone gives it (1 = 160 dpi)
    // Start at the initialisation scene and load the park through the loading screen; false with
    // --scene or --input, which go straight to riding.
    bool startup = true;
    bool timing = false;         // print the seconds from launch to the first riding frame
};

// The window's sides in points, and the longest offline run, that the command line accepts.
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 8192;
constexpr int kMaxFrames = 10'000'000;
// Screen densities `--density` takes (1 = 160 dpi): from a coarse desktop screen to past any phone.
constexpr double kMinDensity = 0.25;
constexpr double kMaxDensity = 8.0;

// Reads `loamline [--input FILE] [--frames N] [--screenshot FILE.png] [--bench] [--prefs FILE]
// [--data DIR] [--scene NAME] [--replay FILE] [--size WxH] [--hidden] [--overlay] [--quality Q] [--gles] [--density D]
// [--audio-out FILE.wav]` or `--help`. Every value is checked for range here; throws UsageError naming the argument.
GameOptions ParseGameOptions(const std::vector<std::string>& args);

extern const char* const kGameUsage;

}  // namespace App
