#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "game/utilities/Property.h"

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Vehicle::Audio {

// The bike's audio hub, next to Bike on its root object. Every sound of the bike and the rider
// finds it upward from its own object, and learns from it when the rider starts and stops
// pedalling and when the bike lands; the scene's wiring pauses and resumes them all through it.
class BikeAudio : public engine::Component {
public:
    Bike* GetBike() const { return _bike; }
    bool IsPedalling() const { return _isPedalling.Value(); }
    bool Landed() const { return _landed.Value(); }

    void RegisterLanding(std::function<void()> action);
    void RegisterPedalBegin(std::function<void()> action);
    void RegisterPedalEnd(std::function<void()> action);
    void RegisterAudioPause(std::function<void()> action) { _pauseAudio.push_back(std::move(action)); }
    void RegisterAudioResume(std::function<void()> action) { _resumeAudio.push_back(std::move(action)); }
    void Pause();
    void Resume();

    uint8_t LoopHooks() const override { return kPhysicsStepHook; }

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    Bike* _bike = nullptr;
    Utilities::Property<bool> _isPedalling{false};
    Utilities::Property<bool> _landed{false};
    std::vector<std::function<void()>> _pauseAudio;
    std::vector<std::function<void()>> _resumeAudio;
};

}  // namespace Scripts::Vehicle::Audio
