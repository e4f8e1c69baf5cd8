#pragma once

#include <filesystem>
#include <memory>

#include "engine/audio/AudioMixer.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace Content::Audio {

struct GameClips;

// The ride's three mixers, from assets/audio.
struct RideMixers {
    engine::AudioMixerPtr bike;
    engine::AudioMixerPtr rider;
    engine::AudioMixerPtr environment;

    // Throws DataError naming the file and what is wrong.
    static RideMixers Load(const std::filesystem::path& dataFolder);
};

// Puts every sound of the ride into a riding scene and hooks each source to its group:
//   "AudioManager"   the volumes and fades, holding the three mixers;
//   the bike         BikeAudio and LandingAudio on the root, RollingWheelAudio on each wheel, the
//                    freewheel near the rear hub, the chain loop and PedallingAudio on the crank;
//   the rider        its breath source and BreathAudio;
//   obstacles        ColliderHitAudio on trees and posts (thuds), wooden features (knocks) and
//                    rock gardens (clacks).
// The listener and the wind go on the object that hears the ride (AttachListener).
void AttachRideAudio(engine::Scene& scene, engine::SceneObject& bike, const RideMixers& mixers, const GameClips& clips);

// The listener and the wind on `camera` (the main camera in the window, a follow point headless).
void AttachListener(engine::SceneObject& camera, const RideMixers& mixers, const GameClips& clips);

// A stand-in for the follow camera where there is none (the headless simulator): an object that
// follows the bike from behind and above as the follow camera would, carrying the listener.
engine::SceneObject& CreateFollowListener(engine::Scene& scene, engine::SceneObject& bike);

}  // namespace Content::Audio
