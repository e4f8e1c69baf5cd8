/*
 * Plays the scene's audio sources through an SDL device, into a capture buffer, or silently in
 * step with real time. Once per frame Update rebuilds the mix parameters from the voices, mixer
 * groups and listener. With a device it trades them for voice statuses under _exchange, and SDL's
 * audio thread does the mixing; otherwise Update renders the due frames itself. The statuses then
 * end the voices that have played out. Clips reach the mixer as bare pointers, so with a device
 * they are held for a while after their last use.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PitchShifter.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
constexpr double kReopenRetrySeconds = 1.0;

// At or below the mixer's floor the gain is exactly zero; above it every 20 dB is a factor of ten,
// so 20 dB gives 10.
float DecibelsToGain(float db) { return db <= AudioMixer::kMinDecibels ? 0.0f : std::pow(10.0f, db / 20.0f); }
}  // namespace

AudioEngine& AudioEngine::Install(Runtime& runtime, const AudioSettings& settings) {
    // A runtime has one engine: a second call returns the first and ignores the new settings.
    if (AudioEngine* existing = Find(runtime)) return *existing;
    AudioEngine& engine = runtime.AddService(std::unique_ptr<AudioEngine>(new AudioEngine(runtime, settings)));
    runtime.Attach(stages::kAudio, [&engine, &runtime] { engine.Update(runtime.GetTime().UnscaledDeltaTime()); });
    if (settings.output == AudioOutput::Device && settings.deviceSuspended) {
        // Silent until resumed, without asking for a device another world may hold.
        engine._output = AudioOutput::Silent;
        engine._suspended = true;
    } else if (settings.output == AudioOutput::Device) {
        engine.OpenDevice();
    }
    return engine;
}

AudioEngine::AudioEngine(Runtime& runtime, const AudioSettings& settings)
    : _runtime(runtime), _settings(settings), _output(settings.output), _renderer(settings.sampleRate) {
    _voices.resize(MixParams::kMaxVoices);
    _shifters.resize(MixParams::kMaxBuses);
    _renderer.SetParams(_params);
}

AudioEngine::~AudioEngine() {
    // The callback uses the renderer and the shared state, so it has to stop before the subsystem
    // and the members go.
    CloseDevice();
    if (_sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioEngine::SetListenerVolume(float volume) {
    if (std::isfinite(volume)) _listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

// --- device --------------------------------------------------------------------------------------

void AudioEngine::OpenDevice() {
    if (!_sdlAudioInit) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (!_warned) Log::Warning(std::string("No audio: ") + SDL_GetError() + "; the game runs without sound");
            _warned = true;
            _output = AudioOutput::Silent;
            return;
        }
        _sdlAudioInit = true;
    }
    SDL_AudioSpec want{};
    want.freq = _settings.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(_settings.deviceBufferFrames);
    want.callback = &AudioEngine::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the rate and the buffer size may differ from the request. SDL converts the format and
    // channel count itself, so the callback can count on interleaved stereo floats.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        // Retries come about once a second, so only the first failure is logged.
        if (!_warned) Log::Warning(std::string("No audio device: ") + SDL_GetError() + "; the game runs without sound");
        _warned = true;
        _output = AudioOutput::Silent;
        // Time already played must not be advanced again: 10 s into a run at 48000 Hz the count
        // starts at 480000, and the next Update owes only the frames since then.
        _renderedFrames = static_cast<int64_t>(std::floor(_runtime.GetTime().RealTime() * SampleRate() + 1e-6));
        // After a removal the new default device may take a moment to appear: keep trying.
        if (_hadDevice) _retryIn = kReopenRetrySeconds;
        return;
    }
    // The device is closed here, so the renderer and the effects may be changed without a lock.
    if (have.freq != _renderer.SampleRate()) {
        _renderer.SetSampleRate(have.freq);
        for (auto& shifter : _shifters)
            if (shifter) shifter->Reset(have.freq);
    }
    {
        std::lock_guard lock(_exchange);
        _shared.CopyUsedFrom(_params);
    }
    _device = id;
    _hadDevice = true;
    _deviceFrames = have.samples;
    _output = AudioOutput::Device;
    _retryIn = -1.0;
    Log::Info("Audio device: " + std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) + "-frame buffer (" +
              std::to_string(1000.0 * have.samples / have.freq) + " ms)");
    // SDL opens a device paused. Starting it comes last, when the renderer's rate and the shared
    // parameters are in place for the first callback.
    SDL_PauseAudioDevice(_device, 0);
}

void AudioEngine::CloseDevice() {
    // Must not be reached with _exchange held: closing waits for the callback, which takes that
    // lock itself, so both would wait forever.
    if (_device == 0) return;
    SDL_CloseAudioDevice(_device);  // waits for a running callback to return
    _device = 0;
}

void AudioEngine::ReopenDevice() {
    CloseDevice();
    OpenDevice();
}

void AudioEngine::SuspendDevice() {
    if (_output != AudioOutput::Device || _suspended) return;
    CloseDevice();
    _suspended = true;
    _output = AudioOutput::Silent;
    // A negative value switches the retry timer off, so Update does not reopen the device by
    // itself.
    _retryIn = -1.0;
    // The silent path renders from now on, from where the device's mix ended.
    _renderedFrames = static_cast<int64_t>(std::floor(_runtime.GetTime().RealTime() * SampleRate() + 1e-6));
}

void AudioEngine::ResumeDevice() {
    if (!_suspended) return;
    _suspended = false;
    OpenDevice();
}

void AudioEngine::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (e.type != SDL_AUDIODEVICEREMOVED || e.adevice.iscapture || _device == 0 || e.adevice.which != _device) return;
    Log::Info("The audio device was removed; opening the default device");
    ReopenDevice();
}

void AudioEngine::Callback(void* self, uint8_t* stream, int bytes) {
    auto& engine = *static_cast<AudioEngine*>(self);
    {
        // The statuses are those of the previous buffer, since this one is not mixed yet.
        // Rendering starts after the lock is released, so Update waits for two copies at most, not
        // for a whole mix.
        std::lock_guard lock(engine._exchange);
        engine._renderer.SetParams(engine._shared);
        std::memcpy(engine._sharedStatus, engine._renderer.Statuses(), sizeof(engine._sharedStatus));
    }
    // A stereo float frame takes 8 bytes, so 4096 bytes ask for 512 frames.
    engine._renderer.Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
    // Counted once the mix is done: BuildParams uses this number to decide when to let go of a
    // dropped clip.
    engine._callbacks.fetch_add(1, std::memory_order_relaxed);
}

int AudioEngine::PitchShiftUnderruns() const {
    int n = 0;
    for (const auto& shifter : _shifters)
        if (shifter) n += shifter->Underruns();
    return n;
}

// --- sources, voices, mixers ------------------------------------------------------------------------

void AudioEngine::Register(AudioSource& source) { _sources.push_back(&source); }

void AudioEngine::Unregister(AudioSource& source) {
    std::erase(_sources, &source);
    // BuildParams reads the source through the voice's owner pointer, so no voice may keep a
    // source that is going away.
    for (int i = 0; i < _voicesUsed; ++i)
        if (_voices[static_cast<size_t>(i)].owner == &source) ReleaseVoice(i);
}

void AudioEngine::SetListener(AudioListener* listener, bool active) {
    // The listener activated last wins. Deactivating another one changes nothing; deactivating the
    // current one leaves none until a listener is activated again.
    if (active)
        _listener = listener;
    else if (_listener == listener)
        _listener = nullptr;
}

int AudioEngine::AcquireVoice(AudioSource& owner, bool oneShot) {
    for (int i = 0; i < MixParams::kMaxVoices; ++i) {
        Voice& v = _voices[static_cast<size_t>(i)];
        if (v.owner) continue;
        // The serial survives the reset because TakeStatus matches statuses by it; starting again
        // from the default could let a late status of an earlier holder end the new sound.
        const uint32_t serial = v.serial;
        v = Voice{};
        v.owner = &owner;
        v.oneShot = oneShot;
        v.serial = serial;
        // One past the highest slot ever taken, which bounds the loops over voices. Releasing a
        // voice does not lower it.
        _voicesUsed = std::max(_voicesUsed, i + 1);
        return i;
    }
    return -1;
}

void AudioEngine::ReleaseVoice(int index) {
    Voice& v = _voices[static_cast<size_t>(index)];
    const uint32_t serial = v.serial;
    v = Voice{};
    v.serial = serial;
}

// The first use of a mixer registers it and gives its groups consecutive buses. After a mixer of 3
// groups on buses 0 to 2, the next starts at 3 and its group 1 gets bus 4. Returns -2 if the mixer
// does not fit as a whole.
int AudioEngine::BusOf(const AudioMixerGroup& group) {
    const AudioMixer& mixer = group.Mixer();
    for (const MixerEntry& m : _mixers)
        if (m.mixer.get() == &mixer) return m.firstBus + group.Index();
    const int first = _mixers.empty() ? 0 : _mixers.back().firstBus + static_cast<int>(_mixers.back().mixer->Groups().size());
    const int count = static_cast<int>(mixer.Groups().size());
    if (first + count > MixParams::kMaxBuses) {
        Log::Warning("Audio mixer '" + mixer.Name() + "' does not fit: more than 128 groups in all; it stays silent");
        return -2;
    }
    // Effects are made here, on the main thread; the mixing thread only ever uses them. An engine
    // made silent never mixes, so it has none.
    for (const auto& g : mixer.Groups())
        if (g->HasPitchShift() && _settings.output != AudioOutput::Silent)
            _shifters[static_cast<size_t>(first + g->Index())] = std::make_unique<PitchShifter>(SampleRate());
    // Holding the mixer here keeps it alive for the group pointers that _buses stores.
    _mixers.push_back({const_cast<AudioMixer&>(mixer).shared_from_this(), first});
    for (const auto& g : mixer.Groups()) {
        const int index = first + g->Index();
        MixParams::Bus& b = _params.buses[index];
        b.parent = g->ParentIndex() < 0 ? -1 : first + g->ParentIndex();
        b.shifter = _shifters[static_cast<size_t>(index)].get();
        _buses.push_back({g.get(), index, 0.0f, DecibelsToGain(0.0f)});
    }
    _busCount = first + count;
    return first + group.Index();
}

// --- the per-frame hand-over --------------------------------------------------------------------

void AudioEngine::BuildParams() {
    ListenerPose pose;
    const ListenerPose* listener = nullptr;
    if (_listener && !_listener->IsDestroyed()) {
        pose.position = _listener->GetTransform().Position();
        pose.right = _listener->GetTransform().Right();
        listener = &pose;
    }
    // The clips of the last hand-over, in storage kept from frame to frame.
    std::vector<AudioClipPtr>& previous = _clipsBefore;
    previous.swap(_clipsInUse);
    _clipsInUse.clear();
    // An engine made silent or offline never opens a device, and mixes (if at all) right here.
    const bool keepClips = _settings.output == AudioOutput::Device;
    _params.voiceCount = _voicesUsed;
    for (int i = 0; i < _voicesUsed; ++i) {
        Voice& v = _voices[static_cast<size_t>(i)];
        MixParams::Voice& p = _params.voices[i];
        p.serial = v.serial;
        p.play = v.owner && v.playing && v.clip;
        if (!p.play) {
            p.gainLeft = p.gainRight = 0.0f;
            continue;
        }
        const AudioSource& s = *v.owner;
        p.clip = v.clip.get();
        // Only a device's mixing thread can outlive the voice's own hold on the clip.
        if (keepClips) _clipsInUse.push_back(v.clip);
        p.loop = !v.oneShot && s.loop;
        // A pitch that is not finite plays at normal speed; a negative one becomes 0 and one above
        // 8 becomes 8.
        p.pitch = std::isfinite(s.pitch) ? std::clamp(s.pitch, 0.0f, 8.0f) : 1.0f;
        if (s.Muted()) {
            p.gainLeft = p.gainRight = 0.0f;
        } else {
            s.Gains(listener, v.volumeScale, p.gainLeft, p.gainRight);
        }
        const AudioMixerGroup* group = s.outputAudioMixerGroup;
        if (!group) {
            p.bus = -1;
        } else if (group == v.group) {
            p.bus = v.bus;
        } else {
            p.bus = BusOf(*group);
            // Only a real bus is remembered on the voice, sparing later frames the search through
            // the mixers.
            if (p.bus >= 0) {
                v.group = group;
                v.bus = p.bus;
            }
        }
        if (p.bus == -2) p.play = false;
    }
    for (BusEntry& e : _buses) {
        MixParams::Bus& b = _params.buses[e.bus];
        // The power is worked out only when the volume changed. A new entry starts at 0 dB with
        // the matching gain.
        if (const float db = e.group->VolumeDecibels(); !(db == e.decibels)) {
            e.decibels = db;
            e.gain = DecibelsToGain(db);
        }
        b.gain = e.gain;
        b.pitch = e.group->PitchShift();
    }
    if (_output == AudioOutput::Device) {
        const uint64_t now = _callbacks.load();
        // A callback that began before this hand-over may still mix the old clips. One dropped at
        // count 10 is therefore held until a frame reads 12 or more, when the callback running at
        // 10 has been counted.
        std::erase_if(_retiredClips, [now](const auto& r) { return r.second + 2 <= now; });
        for (AudioClipPtr& clip : previous)
            if (std::find(_clipsInUse.begin(), _clipsInUse.end(), clip) == _clipsInUse.end())
                _retiredClips.emplace_back(std::move(clip), now);
    } else {
        _retiredClips.clear();
    }
    previous.clear();
    _params.busCount = _busCount;
    _params.masterGain = _listenerVolume;
    _params.paused = _paused;
}

// Ends the voices whose current start has played out. A one-shot voice goes back to the pool;
// another stays with its source, ready to be started again.
void AudioEngine::TakeStatus(const VoiceStatus* status) {
    for (int i = 0; i < _voicesUsed; ++i) {
        Voice& v = _voices[static_cast<size_t>(i)];
        // A status of an older start says nothing about the current one.
        if (!v.owner || !v.playing || status[i].serial != v.serial || status[i].playing) continue;
        v.playing = false;
        if (v.oneShot) ReleaseVoice(i);
    }
}

void AudioEngine::Update(double unscaledSeconds) {
    if (_output == AudioOutput::Silent && _retryIn >= 0.0) {
        _retryIn -= unscaledSeconds;
        if (_retryIn < 0.0) OpenDevice();
    }
    if (_output == AudioOutput::Device && _device != 0 && SDL_GetAudioDeviceStatus(_device) == SDL_AUDIO_STOPPED) {
        // The system dropped the device without an event reaching us.
        ReopenDevice();
    }
    BuildParams();
    if (_output == AudioOutput::Device) {
        VoiceStatus status[MixParams::kMaxVoices];
        {
            std::lock_guard lock(_exchange);
            _shared.CopyUsedFrom(_params);
            std::memcpy(status, _sharedStatus, sizeof(status));
        }
        TakeStatus(status);
        return;
    }
    // Whole frames up to the real time now, counted from the start in double precision, so frames
    // of any length add up exactly.
    const int64_t due = static_cast<int64_t>(std::floor(_runtime.GetTime().RealTime() * SampleRate() + 1e-6));
    const int frames = static_cast<int>(std::max<int64_t>(0, due - _renderedFrames));
    _renderedFrames += frames;
    if (frames <= 0) return;
    _renderer.SetParams(_params);
    if (_output == AudioOutput::Offline) {
        const size_t at = _captured.size();
        _captured.resize(at + static_cast<size_t>(frames) * 2);
        _renderer.Render(_captured.data() + at, frames);
    } else {
        _renderer.Advance(frames);
    }
    // These statuses come from the frames just rendered, whereas a device's lag behind by a
    // callback.
    TakeStatus(_renderer.Statuses());
}

}  // namespace engine
