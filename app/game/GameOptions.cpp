#include "app/game/GameOptions.h"

#include <charconv>

#include "engine/render/RenderQuality.h"

namespace App {

const char* const kGameUsage =
    "usage: loamline [--input FILE] [--frames N] [--screenshot FILE.png] [--bench] [--prefs FILE] [--data DIR]\n"
    "                [--scene Park|flat|jump|slope:DEG] [--size WxH] [--hidden] [--overlay]\n"
    "                [--quality low|medium|high] [--gles]";

namespace {

int ParsePositive(const std::string& option, const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0) {
        throw UsageError(option + " expects a positive whole number, got '" + text + "'");
    }
    return value;
}

}  // namespace

GameOptions ParseGameOptions(const std::vector<std::string>& args) {
    GameOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--input") {
            o.inputFile = value();
        } else if (a == "--frames") {
            o.frames = ParsePositive(a, value());
        } else if (a == "--screenshot") {
            o.screenshot = value();
        } else if (a == "--bench") {
            o.bench = true;
        } else if (a == "--prefs") {
            o.prefsFile = value();
        } else if (a == "--data") {
            o.dataFolder = value();
        } else if (a == "--scene") {
            o.scene = value();
        } else if (a == "--size") {
            const std::string& s = value();
            const size_t x = s.find('x');
            if (x == std::string::npos) throw UsageError("--size expects WIDTHxHEIGHT, got '" + s + "'");
            o.width = ParsePositive(a, s.substr(0, x));
            o.height = ParsePositive(a, s.substr(x + 1));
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
        } else {
            throw UsageError("unknown argument '" + a + "'");
        }
    }
    return o;
}

}  // namespace App
