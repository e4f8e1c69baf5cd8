/*
 * Turns the command line into options, runs the game with them and maps the failures it catches to
 * exit codes. Options are parsed in a try of their own, so a bad one is refused before a Game
 * exists.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/game/Game.h"
#include "app/game/GameOptions.h"
#include "engine/core/Errors.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"

namespace {
// Kept apart from 1, which reports an engine error, so a caller can tell a refused command line
// from a failed run.
constexpr int kExitUsage = 2;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    App::GameOptions options;
    try {
        options = App::ParseGameOptions(args);
        if (options.help) {
            std::printf("%s\n", App::kGameUsage);
            return 0;
        }
    } catch (const App::UsageError& e) {
        std::fprintf(stderr, "loamline: %s (see --help)\n", e.what());
        return kExitUsage;
    }
    try {
        App::Game game(options);
        return game.Run();
    } catch (const engine::DisplayUnavailableError& e) {
        // No display is not a failure of the game: `make run` on a headless machine says where
        // to go instead and succeeds.
        std::printf("%s\n", engine::Application::NoDisplayMessage(e.what()).c_str());
        return 0;
    } catch (const App::UsageError& e) {
        std::fprintf(stderr, "loamline: %s\n", e.what());
        return kExitUsage;
    } catch (const engine::Error& e) {
        std::fprintf(stderr, "loamline: %s\n", e.what());
        return 1;
    }
}
