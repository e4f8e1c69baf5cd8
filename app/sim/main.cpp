/*
 * Turns the command line into options, runs one simulator and makes its result the exit code.
 * Errors go to stderr, which leaves stdout to the usage text, the bench line and the summary.
 */
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/sim/SimOptions.h"
#include "app/sim/Simulator.h"
#include "engine/core/Errors.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    App::SimOptions options;
    try {
        options = App::ParseSimOptions(args);
        if (options.help) {
            std::printf("%s\n", App::kSimUsage);
            return App::Simulator::kExitOk;
        }
    } catch (const App::UsageError& e) {
        std::fprintf(stderr, "loamline-sim: %s (see --help)\n", e.what());
        return App::Simulator::kExitUsage;
    }
    // Building the simulator can throw too, so it sits inside the try; bad input and engine errors
    // both end with the usage code.
    try {
        App::Simulator simulator(options);
        std::string message;
        int code = simulator.Run(std::cout, message);
        if (!message.empty()) std::fprintf(stderr, "loamline-sim: %s\n", message.c_str());
        return code;
    } catch (const App::UsageError& e) {
        std::fprintf(stderr, "loamline-sim: %s\n", e.what());
        return App::Simulator::kExitUsage;
    } catch (const engine::Error& e) {
        std::fprintf(stderr, "loamline-sim: %s\n", e.what());
        return App::Simulator::kExitUsage;
    }
}
