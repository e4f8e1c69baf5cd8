#pragma once

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioEngine;
class AudioMixerGroup;

struct ListenerPose {
    Vec3 position{0.0f};
    Vec3 right{1.0f, 0.0f, 0.0f};
};

// A sound in the scene. A source plays its clip (looping or once) at its volume and pitch (pitch
// is playback speed: 2 plays twice as fast and an octave up), into its output group. Its 3D
// settings place it: full volume inside `minDistance`, falling as minDistance / distance out to
// `maxDistance` (logarithmic roll-off) and panned by where it lies from the listener; the spatial
// blend goes from a plain stereo sound (0, `panStereo` only) to a fully placed one (1).
//
// One-shots play a clip once on top of whatever the source plays, each to its end, with the
// source's settings. Disabling the source stops everything it plays. Without an audio engine on
// the runtime, sources keep their settings and never play.
class AudioSource : public CopyableComponent<AudioSource> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;      // 0..1
    float pitch = 1.0f;       // playback speed, > 0
    bool playOnAwake = true;  // starts playing when enabled
    float spatialBlend = 0.0f;
    float panStereo = 0.0f;   // -1 left .. 1 right
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AudioMixerGroup* outputAudioMixerGroup = nullptr;

    void Play();
    void Stop();
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // The main clip is playing (one-shots do not count).
    bool IsPlaying() const;

    // Left and right gains as heard by `listener` (null: no listener, the source is heard unplaced).
    void Gains(const ListenerPose* listener, float volumeScale, float& left, float& right) const;
    // Turned down to nothing: Gains gives +0 on both sides whatever the place or blend (many loops
    // wait so). A volume of -0 alone keeps its sign through the sums, so it is not.
    bool Muted() const { return !(volume > 0.0f) && !(volume == 0.0f && std::signbit(volume)); }

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StopAll();
    AudioEngine* _engine = nullptr;
    int _voice = -1;
};

}  // namespace engine
