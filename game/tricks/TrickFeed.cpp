#include "game/tricks/TrickFeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/vehicle/Bike.h"
#include "game/vehicle/TricksManager.h"
#include "game/vehicle/WheelsStatus.h"

namespace Scripts::Tricks {

using Vehicle::TrickType;

namespace {
constexpr TrickType kAirFlags =
    TrickType::BACKFLIP | TrickType::FRONTFLIP | TrickType::LEFTSPIN | TrickType::RIGHTSPIN | TrickType::WHIP;
}

std::string LandedTricks::Text() const {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " + ") + name;
    return text;
}

TrickFeed::TrickFeed(const Vehicle::Bike& bike, double fixedStep)
    : _bike(bike),
      _fixedStep(fixedStep),
      _confirmSteps(std::max<int64_t>(1, std::llround(kConfirmSeconds / fixedStep))) {}

std::vector<std::string> TrickFeed::AirNames(TrickType flags) {
    std::vector<std::string> names;
    if (HasAny(flags, TrickType::BACKFLIP)) names.emplace_back("Backflip");
    if (HasAny(flags, TrickType::FRONTFLIP)) names.emplace_back("Frontflip");
    // A spin either way is a whole turn: the air control lines the bike up with its landing.
    if (HasAny(flags, TrickType::LEFTSPIN | TrickType::RIGHTSPIN)) names.emplace_back("360");
    if (HasAny(flags, TrickType::WHIP)) names.emplace_back("Whip");
    return names;
}

std::string TrickFeed::ManualName(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "Manual %.1f s", seconds);
    return text;
}

void TrickFeed::Cancel() {
    _pending.clear();
    _air = TrickType::NONE;
    _manual = {};
    _stoppie = {};
    _airSteps = 0;
}

void TrickFeed::EndGround(Ground& g, bool manual, int64_t step) {
    if (g.steps > 0 && g.held) {
        Pending p;
        p.names.push_back(manual ? ManualName(static_cast<double>(g.steps) * _fixedStep) : std::string("Stoppie"));
        p.confirmAt = step + _confirmSteps;
        _pending.push_back(std::move(p));
    }
    g = {};
}

void TrickFeed::Step(int64_t step, bool riderDown) {
    if (riderDown) {
        // Whatever this jump (or manual) had shown is lost with the crash; the flags the bike
        // still holds while the rider is down are not tricks.
        Cancel();
        _wasAirborne = false;
        return;
    }
    if (!_bike.tricksManager || !_bike.wheelsStatus) return;
    const TrickType type = _bike.tricksManager->Type;
    const bool airborne = _bike.wheelsStatus->isBothAir();

    // Ground tricks last while their flag does; the time counts from the flag's first step.
    auto track = [&](Ground& g, TrickType flag, bool manual) {
        if (HasAny(type, flag)) {
            ++g.steps;
            if (!HasAny(type, TrickType::TRANSITION)) g.held = true;
        } else if (g.steps > 0) {
            EndGround(g, manual, step);
        }
    };
    track(_manual, TrickType::MANUAL, true);
    track(_stoppie, TrickType::STOPPIE, false);

    if (airborne) {
        _air |= type & kAirFlags;
        ++_airSteps;
    } else if (_wasAirborne) {
        // Touch-down: the landing step has cleared the flags; the flight's tricks wait for the
        // confirmation, and a fakie roll-out may still join them.
        Pending p;
        p.names = AirNames(_air);
        p.confirmAt = step + _confirmSteps;
        p.landing = !p.names.empty() || static_cast<double>(_airSteps) * _fixedStep >= kMinFlightSeconds;
        if (p.landing) _pending.push_back(std::move(p));
        _air = TrickType::NONE;
    }
    if (!airborne) _airSteps = 0;
    _wasAirborne = airborne;

    const bool fakie = !airborne && HasAny(type, TrickType::FAKIE);
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->landing && fakie && std::find(it->names.begin(), it->names.end(), "Fakie") == it->names.end()) {
            it->names.emplace_back("Fakie");
        }
        if (step < it->confirmAt) {
            ++it;
            continue;
        }
        if (!it->names.empty()) {
            _landed.push_back(LandedTricks{std::move(it->names), step});
            if (_landed.size() > kKeep) _landed.erase(_landed.begin());
            ++_landedCount;
            ++_revision;
        }
        it = _pending.erase(it);
    }
}

}  // namespace Scripts::Tricks
