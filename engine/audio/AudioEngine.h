#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioRenderer.h"
#include "engine/audio/MixParams.h"
#include "engine/scene/Runtime.h"

namespace engine {

class AudioListener;
class AudioSource;
class PitchShifter;

enum class AudioOutput {
    Device,   // SDL's default output device; silent (one warning) when there is none
    Offline,  // rendered on the main thread into a buffer, in step with real (unscaled) frame time
    Silent,   // nothing is mixed; playback positions still move on, so one-shots end on time
};

struct AudioSettings {
    AudioOutput output = AudioOutput::Silent;
    int sampleRate = 48000;         // offline and silent rate; the rate asked of a device
    int deviceBufferFrames = 512;   // frames per device callback asked for (about 10.7 ms at 48 kHz)
    // A device output that starts suspended (see SuspendDevice), for a world built to be kept
    // aside: many systems give a program one output device at a time.
    bool deviceSuspended = false;
};

// The runtime's sound: the sources and listener of its scenes, the mixers their groups belong to,
// the listener's global volume and pause, and the output (device, offline buffer or none).
//
// Once per frame, after the cameras have moved (the loop's Audio stage), the engine turns every
// source and group into plain mixing parameters (distance roll-off and pan from the listener,
// decibels into gains) and hands them over; the device's thread mixes from the latest hand-over.
class AudioEngine : public Service {
public:
    static AudioEngine& Install(Runtime& runtime, const AudioSettings& settings);
    static AudioEngine* Find(const Runtime& runtime) { return runtime.FindService<AudioEngine>(); }
    ~AudioEngine() override;

    AudioOutput Output() const { return _output; }
    int SampleRate() const { return _renderer.SampleRate(); }

    // The listener's global volume, linear 0..1, applied to everything heard.
    float ListenerVolume() const { return _listenerVolume; }
    void SetListenerVolume(float volume);
    // Silences everything and holds every source where it is (menus, focus loss, backgrounding).
    bool Paused() const { return _paused; }
    void SetPaused(bool paused) { _paused = paused; }

    // --- device ---------------------------------------------------------------------------------
    bool HasDevice() const { return _device != 0; }
    uint32_t DeviceId() const { return _device; }
    int DeviceBufferFrames() const { return _deviceFrames; }
    // Device callbacks so far (the device is alive while this grows).
    uint64_t DeviceCallbacks() const { return _callbacks.load(); }
    // An SDL event from the window's queue: a removed output device that is ours is closed and the
    // default device opened in its place, without stopping the game.
    void HandleEvent(const void* sdlEvent);
    void ReopenDevice();
    // A world kept aside (a replay's spare world) gives its device back: its sound runs on unheard,
    // in step with real time, as it does without a device. Resuming opens the device again.
    // Nothing happens to an engine that is not on a device.
    void SuspendDevice();
    void ResumeDevice();
    bool DeviceSuspended() const { return _suspended; }

    // --- offline --------------------------------------------------------------------------------
    // Everything rendered since the start (interleaved stereo); offline output only.
    const std::vector<float>& Captured() const { return _captured; }
    void ClearCaptured() { _captured.clear(); }
    // Output frames the limiter turned down to keep the sound from clipping, since the start.
    uint64_t LimitedFrames() const { return _renderer.LimitedFrames(); }
    // Blocks a pitch-shift effect could not fill (gaps in the sound) since the start.
    int PitchShiftUnderruns() const;

    // The per-frame hand-over (called by the loop; tests of the engine alone may call it).
    void Update(double unscaledSeconds);

    // --- for sources and listeners --------------------------------------------------------------
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void SetListener(AudioListener* listener, bool active);
    AudioListener* Listener() const { return _listener; }
    int AcquireVoice(AudioSource& owner, bool oneShot);
    void ReleaseVoice(int voice);
    struct Voice {
        AudioSource* owner = nullptr;
        AudioClipPtr clip;
        bool oneShot = false;
        float volumeScale = 1.0f;
        uint32_t serial = 0;
        bool playing = false;
        // The bus of the group the voice last played through. A mixer's groups are made with it
        // and live as long as the engine holds the mixer, so the same group is the same bus.
        const AudioMixerGroup* group = nullptr;
        int bus = -1;
    };
    Voice& VoiceAt(int index) { return _voices[static_cast<size_t>(index)]; }
    // The global bus index of a group (its mixer joins the engine on first use).
    int BusOf(const AudioMixerGroup& group);

private:
    AudioEngine(Runtime& runtime, const AudioSettings& settings);
    void OpenDevice();
    void CloseDevice();
    void BuildParams();
    void TakeStatus(const VoiceStatus* status);
    static void Callback(void* self, uint8_t* stream, int bytes);

    struct MixerEntry {
        AudioMixerPtr mixer;
        int firstBus = 0;
    };

    Runtime& _runtime;
    AudioSettings _settings;
    AudioOutput _output;
    AudioRenderer _renderer;
    MixParams _params;
    std::vector<AudioSource*> _sources;
    AudioListener* _listener = nullptr;
    std::vector<Voice> _voices;
    std::vector<MixerEntry> _mixers;
    std::vector<std::unique_ptr<PitchShifter>> _shifters;  // per bus, null where there is none
    // Every group of the mixers in use, in the order they were taken up, with its bus and its last
    // level and that level's gain (levels seldom move). A bus's parent and effect are set once, when
    // its mixer is taken up: the groups are made with the mixer and last as long as it does.
    struct BusEntry {
        const AudioMixerGroup* group = nullptr;
        int bus = 0;
        float decibels = 0.0f;
        float gain = 1.0f;
    };
    std::vector<BusEntry> _buses;
    int _busCount = 0;
    std::vector<AudioClipPtr> _clipsInUse;  // keeps clips alive for the mixing thread
    std::vector<AudioClipPtr> _clipsBefore;  // the last hand-over's, while the next is built
    int _voicesUsed = 0;                     // one past the highest voice ever given out
    // Clips the last hand-over dropped, with the device callback count then: a callback that began
    // before that hand-over may still be reading them, so they go only two callbacks later.
    std::vector<std::pair<AudioClipPtr, uint64_t>> _retiredClips;
    float _listenerVolume = 1.0f;
    bool _paused = false;
    int64_t _renderedFrames = 0;
    std::vector<float> _captured;
    std::vector<float> _scratch;

    // Device side.
    uint32_t _device = 0;
    int _deviceFrames = 0;
    bool _warned = false;
    bool _hadDevice = false;
    bool _suspended = false;
    bool _sdlAudioInit = false;
    double _retryIn = -1.0;  // seconds until the next try to reopen after a failure; < 0: none
    std::mutex _exchange;    // held only to copy the parameters in and the voice status out
    MixParams _shared;
    VoiceStatus _sharedStatus[MixParams::kMaxVoices];
    std::atomic<uint64_t> _callbacks{0};
};

}  // namespace engine
