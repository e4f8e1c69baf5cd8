/*
 * Turns the command line into a GameOptions in one left-to-right pass, then checks the rules that
 * span several options. Each branch writes its own fields over the defaults, so a repeated option
 * keeps its last value. Because the cross-checks wait until the loop ends, options may come in any
 * order. Bad input leaves as a thrown UsageError, so a caller gets either a complete set of
 * options or none.
 */
#include "app/game/GameOptions.h"

#include "app/session/CommandLine.h"
#include "engine/render/RenderQuality.h"

namespace App {

// The header's extern declaration gives this const pointer external linkage; without it, a
// namespace-scope const would be local to this file.
const char* const kGameUsage =
    "usage: loamline [--input FILE | --replay FILE] [--frames N] [--screenshot FILE.png] [--bench] [--prefs FILE] [--data DIR]\n"
    "                [--scene park|flat|jump|slope:DEG|drop:H] [--size WxH] [--hidden] [--overlay]\n"
    "                [--quality low|medium|high] [--gles] [--density D] [--audio-out FILE.wav] [--launch-time] | --help";

GameOptions ParseGameOptions(const std::vector<std::string>& args) {
    GameOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the value, so the loop's own ++i then moves past it. The next argument is
        // taken whatever it looks like: `--input --bench` names a file "--bench". The reference
        // points into args, so nothing is copied until it is assigned.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            // Returns at once: later arguments and the checks after the loop are skipped, though a
            // bad argument before --help has already thrown.
            o.help = true;
            return o;
        } else if (a == "--input") {
            o.inputFile = value();
            o.startup = false;
        } else if (a == "--replay") {
            o.replayFile = value();
            o.startup = false;
        } else if (a == "--frames") {
            // The minimum of 1 keeps 0 free to mean "not given", which the --audio-out check below
            // relies on.
            o.frames = static_cast<int>(ParseWholeOption(a, value(), 1, kMaxFrames));
        } else if (a == "--screenshot") {
            o.screenshot = value();
        } else if (a == "--launch-time") {
            o.timing = true;
        } else if (a == "--bench") {
            o.bench = true;
            o.startup = false;
        } else if (a == "--prefs") {
            o.prefsFile = value();
        } else if (a == "--data") {
            o.dataFolder = value();
        } else if (a == "--scene") {
            o.scene = ParseSceneOption(value());
            o.startup = false;
        } else if (a == "--size") {
            const std::string& s = value();
            // Splits at the first lowercase x: "1280x720" gives "1280" and "720".
            const size_t x = s.find('x');
            if (x == std::string::npos) throw UsageError("--size expects WIDTHxHEIGHT, got '" + s + "'");
            o.width = static_cast<int>(ParseWholeOption("--size width", s.substr(0, x), kMinWindowSide, kMaxWindowSide));
            o.height = static_cast<int>(ParseWholeOption("--size height", s.substr(x + 1), kMinWindowSide, kMaxWindowSide));
        } else if (a == "--hidden") {
            o.hidden = true;
        } else if (a == "--overlay") {
            o.overlay = true;
        } else if (a == "--quality") {
            o.quality = value();
            if (!engine::ParseRenderQuality(o.quality)) {
                throw UsageError("--quality expects low, medium or high, got '" + o.quality + "'");
            }
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--density") {
            o.density = static_cast<float>(ParseNumberOption(a, value(), kMinDensity, kMaxDensity));
        } else if (a == "--audio-out") {
            o.audioOut = value();
        } else {
            throw UsageError("unknown argument '" + a + "'");
        }
    }
    if (!o.inputFile.empty() && !o.replayFile.empty()) throw UsageError("--input and --replay cannot be used together");
    if (!o.audioOut.empty() && o.frames == 0) throw UsageError("--audio-out needs --frames");
    // Files written at the end are checked now, before the window opens and every frame renders.
    if (!o.screenshot.empty()) CheckOutputFile("--screenshot", o.screenshot);
    if (!o.audioOut.empty()) CheckOutputFile("--audio-out", o.audioOut);
    if (!o.dataFolder.empty()) CheckDataFolder("--data", o.dataFolder);
    return o;
}

}  // namespace App
