#include "app/sim/Monkey.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace App {

namespace {

// SplitMix64: fixed arithmetic, so the ride does not depend on the standard library's distributions.
class Random {
public:
    explicit Random(uint64_t seed) : _state(seed) {}
    uint64_t Next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    size_t Index(size_t n) { return static_cast<size_t>(Next() % n); }

private:
    uint64_t _state;
};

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
    Random random(seed);
    std::vector<Press> presses;
    // Each gesture starts after a pause and presses one key: held for a while, or tapped and then
    // pressed again and held (the jump's preload, the wheel lock).
    for (double t = random.Uniform(0.0, 0.5); t < seconds; t += random.Uniform(0.05, 1.2)) {
        const std::string key = kKeys[random.Index(kKeys.size())];
        const double hold = random.Uniform(0.05, 2.5);
        if (random.Index(4) == 0) {
            const double tap = random.Uniform(0.03, 0.12);
            const double gap = random.Uniform(0.03, 0.15);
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
        if (down != wasDown) ride.events.push_back({p.t, p.control, engine::InputValue::Float(down ? 1.0f : 0.0f), std::nullopt});
    }
    return ride;
}

}  // namespace App
