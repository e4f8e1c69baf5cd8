#include "app/sim/Monkey.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "content/park/SeededRandom.h"

namespace App {

namespace {

struct Press {
    double t;
    std::string control;
    float value;
};

const std::array<const char*, 10> kKeys = {
    "<Keyboard>/upArrow",   "<Keyboard>/downArrow", "<Keyboard>/leftArrow", "<Keyboard>/rightArrow",
    "<Keyboard>/w",         "<Keyboard>/a",         "<Keyboard>/s",         "<Keyboard>/d",
    "<Keyboard>/q",         "<Keyboard>/e"};

}  // namespace

engine::InputRecording MonkeyRide(uint64_t seed, double seconds) {
    // The park's generator: its numbers are the same on every build and platform.
    Content::SeededRandom random(seed);
    auto index = [&random](size_t n) { return static_cast<size_t>(random.NextBits() % n); };
    std::vector<Press> presses;
    // Each gesture starts after a pause and presses one key: held for a while, or tapped and then
    // pressed again and held (the jump's preload, the wheel lock).
    for (double t = random.Range(0.0f, 0.5f); t < seconds; t += random.Range(0.05f, 1.2f)) {
        const std::string key = kKeys[index(kKeys.size())];
        const double hold = random.Range(0.05f, 2.5f);
        if (index(4) == 0) {
            const double tap = random.Range(0.03f, 0.12f);
            const double gap = random.Range(0.03f, 0.15f);
            presses.push_back({t, key, 1.0f});
            presses.push_back({t + tap, key, 0.0f});
            presses.push_back({t + tap + gap, key, 1.0f});
            presses.push_back({t + tap + gap + hold, key, 0.0f});
        } else {
            presses.push_back({t, key, 1.0f});
            presses.push_back({t + hold, key, 0.0f});
        }
    }
    std::stable_sort(presses.begin(), presses.end(), [](const Press& a, const Press& b) { return a.t < b.t; });

    // Overlapping gestures on one key: the key is down while any of them holds it.
    engine::InputRecording ride;
    std::map<std::string, int> held;
    for (const Press& p : presses) {
        if (p.t >= seconds) break;
        int& count = held[p.control];
        const bool wasDown = count > 0;
        count = std::max(0, count + (p.value > 0.0f ? 1 : -1));
        const bool down = count > 0;
        if (down == wasDown) continue;
        engine::RecordedInputEvent event;
        event.t = p.t;
        event.control = p.control;
        event.value = engine::InputValue::Float(down ? 1.0f : 0.0f);
        ride.events.push_back(event);
    }
    return ride;
}

}  // namespace App
