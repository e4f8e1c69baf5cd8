/*
 * Keeps looping sources running for the mapped surfaces and shapes the sound purely through their
 * volumes. Physics steps read ground contact and slip from the wheel, and changes in these start
 * fades of the contact and skid weights. The surface detector's callback starts fades of the
 * per-surface weights. OnFrame then multiplies the current weights with speed weights and writes
 * the results to the sources and the mixer. OnStart must have built the sources and weight entries
 * before a surface can be heard.
 */
#include "game/audio/RollingWheelAudio.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/vehicle/SimWheel.h"
#include "game/audio/BikeAudio.h"
#include "game/utilities/ExtensionMethods.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/WheelSurfaceDetector.h"

namespace Scripts::Vehicle::Audio {

using Colliders::SurfaceType;
using Utilities::ExtensionMethods;

// Driving backwards counts like driving forwards, and the result stays within 0 to 1: 4 m/s
// against 8 m/s gives 0.5. A zero maximum gives 0 rather than a division by zero.
float RollingWheelAudio::SpeedWeight(float forwardSpeed, float maxSpeed) {
    if (maxSpeed == 0.0f) return 0.0f;
    const float r = std::fabs(forwardSpeed) / maxSpeed;
    return r < 0.0f ? 0.0f : std::fmin(r, 1.0f);
}

void RollingWheelAudio::OnCreate() {
    _wheel = Object().GetComponent<engine::SimWheel>();
    _surfaceDetector = Object().GetComponent<WheelSurfaceDetector>();
    // The running fade is killed first, so a quick bounce doesn't leave two tweens writing the
    // same weight.
    _isWheelGrounded.OnChanged += [this](bool grounded) {
        _contactWeightTween.Kill();
        _contactWeightTween = FadeWeight(_contactWeight, grounded ? 1.0f : 0.0f);
    };
    _isWheelSkidding.OnChanged += [this](bool skidding) {
        _skidWeightTween.Kill();
        _skidWeightTween = FadeWeight(_skidWeight, skidding ? 1.0f : 0.0f);
    };
    // The search starts at the parent object, so a BikeAudio on the wheel's own object is not what
    // this looks for. OnStart relies on the pointer being set.
    _bikeAudio = Object().Parent() ? Object().Parent()->GetComponentInParent<BikeAudio>() : nullptr;
    if (!_bikeAudio) {
        throw engine::NullReferenceError(engine::Format("An {0} component must be attached to a parent scenelet of {1}",
                                                        "Scripts.Vehicle.Audio.BikeAudio", Object().Name()));
    }
    // Without a Bike the threshold stays 0, and then any slip at all on the ground counts as
    // skidding.
    if (Bike* bike = Object().GetComponentInParent<Bike>()) _slipThreshold = bike->Settings.sideSlipThreshold;
}

// The setter keeps a reference to the weight, so the weight must outlive the tween. Callers pass
// members or entries of a std::map, whose addresses don't move when other keys are inserted.
engine::Tween RollingWheelAudio::FadeWeight(float& weight, float to) {
    return engine::Tweens::Of(GetRuntime()).To<float>(weight, to, _volumeFadeTime, [&weight](const float& v) { weight = v; });
}

void RollingWheelAudio::OnStart() {
    const int rolling = RollingAudioMapping ? RollingAudioMapping->Surfaces() : 0;
    const int skid = SkidAudioMapping ? SkidAudioMapping->Surfaces() : 0;
    if (rolling == 0 && skid == 0) {
        engine::Log::Warning(engine::Format(
            "No audio surface mapping defined in {0} or {1} ,the RollingWheelAudio component of {2} will be disabled",
            SkidAudioMapping ? SkidAudioMapping->Name : "none", RollingAudioMapping ? RollingAudioMapping->Name : "none",
            Object().Name()));
        // Returning before the callbacks are registered matters: otherwise a later audio resume
        // would enable a component that has no sources.
        SetEnabled(false);
        return;
    }
    // From km/h to m/s: the default 30 becomes about 8.33 and 25 becomes about 6.94.
    _maxVolumeRollingSpeedMS = MaxVolumeRollingSpeed / 3.6f;
    _maxVolumeSkidSpeedMS = MaxVolumeSkidSpeed / 3.6f;
    if (_surfaceDetector) _surfaceDetector->RegisterOnSurfaceChange([this](SurfaceType s) { OnSurfaceChange(s); });
    _bikeAudio->RegisterAudioResume([this] { Resume(); });
    _bikeAudio->RegisterAudioPause([this] { Pause(); });
    if (MixerGroup) {
        // The configured volume has to be read before the parameter is zeroed, since OnFrame
        // scales it by the contact weight; read afterwards, it would be 0 and the wheel would stay
        // silent.
        _defaultVolume = ExtensionMethods::GetNormalizedVolume(MixerGroup->Mixer(), MixerVolumeParameter);
        ExtensionMethods::SetNormalizedVolume(MixerGroup->Mixer(), MixerVolumeParameter, 0.0f);
    }
    _sourcesObject = &Object().CreateChild("AudioSources");
    auto addSources = [this](const Scripts::Audio::AudioSurfaceMapping* mapping,
                             std::map<SurfaceType, engine::AudioSource*>& into) {
        if (!mapping) return;
        for (SurfaceType surface : mapping->GetMappedSurfaces()) {
            auto& source = _sourcesObject->AddComponent<engine::AudioSource>();
            source.clip = mapping->Get(surface);
            source.playOnAwake = false;
            source.loop = true;
            source.outputAudioMixerGroup = MixerGroup;
            source.volume = 0.0f;
            // Starts at volume 0 and loops from here on, so a surface change needs only a volume
            // fade and no restart.
            source.Play();
            into[surface] = &source;
        }
    };
    addSources(RollingAudioMapping.get(), _rollingAudioSources);
    addSources(SkidAudioMapping.get(), _skidAudioSources);
    // A surface found in both mappings shares one weight and one tween, so its rolling and skid
    // sounds fade together.
    for (const auto* sources : {&_skidAudioSources, &_rollingAudioSources}) {
        for (const auto& [surface, source] : *sources) {
            _surfaceWeights[surface] = 0.0f;
            _surfaceWeightTweens[surface] = engine::Tween();
        }
    }
}

// The tweens write to this object's members and must not run on after it is gone.
void RollingWheelAudio::OnDestroy() {
    _contactWeightTween.Kill();
    _skidWeightTween.Kill();
    for (auto& [surface, tween] : _surfaceWeightTweens) tween.Kill();
}

void RollingWheelAudio::OnPhysicsStep() {
    if (!_wheel) return;
    const bool grounded = _wheel->IsGrounded();
    _isWheelGrounded.SetValue(grounded);
    // Slip in either direction counts against the same threshold, but only on the ground, so
    // taking off in the middle of a skid also fades the skid sound out.
    _isWheelSkidding.SetValue(grounded && (std::fabs(_wheel->LateralSlip()) > _slipThreshold ||
                                           std::fabs(_wheel->LongitudinalSlip()) > _slipThreshold));
}

bool RollingWheelAudio::HasSource(SurfaceType surface) const {
    return _rollingAudioSources.count(surface) != 0 || _skidAudioSources.count(surface) != 0;
}

// Cross-fades from the current surface to the new one. A surface without sources is still
// remembered but starts no fade, so moving onto one just fades the old sound out.
void RollingWheelAudio::OnSurfaceChange(SurfaceType surface) {
    if (HasSource(_actualSurface)) {
        const SurfaceType old = _actualSurface;
        // The fade that was there stops where it stands, so two fades never fight over the weight.
        _surfaceWeightTweens[old].Kill();
        // The old surface stays in the update set until its fade completes, so OnFrame keeps
        // lowering its volume meanwhile.
        _surfaceWeightTweens[old] = FadeWeight(_surfaceWeights[old], 0.0f).OnComplete([this, old] { _surfacesToUpdate.erase(old); });
    }
    if (HasSource(surface)) {
        _surfacesToUpdate.insert(surface);
        // Coming back to a surface that is still fading out stops that fade, which would otherwise
        // pull the weight down again and take the surface out of the update set.
        _surfaceWeightTweens[surface].Kill();
        _surfaceWeightTweens[surface] = FadeWeight(_surfaceWeights[surface], 1.0f);
    }
    _actualSurface = surface;
}

void RollingWheelAudio::OnFrame() {
    // Contact acts once on the mixer parameter and so is not part of the per-source volumes below.
    if (MixerGroup)
        ExtensionMethods::SetNormalizedVolume(MixerGroup->Mixer(), MixerVolumeParameter, _contactWeight * _defaultVolume);
    const float forward = _wheel ? _wheel->ForwardFrictionSpeed() : 0.0f;
    _skidSpeedWeight = SpeedWeight(forward, _maxVolumeSkidSpeedMS);
    _rollSpeedWeight = SpeedWeight(forward, _maxVolumeRollingSpeedMS);
    // Rolling and skid share the surface weight between them. With a skid weight of 0.25, a
    // surface weight of 1 and speed weights of 0.8 and 0.96, rolling plays at 0.75 * 0.8 = 0.6 and
    // skid at 0.25 * 0.96 = 0.24.
    for (SurfaceType s : _surfacesToUpdate) {
        const float w = _surfaceWeights[s];
        // A surface may be in only one of the two mappings, so each source is looked up
        // separately.
        if (auto it = _rollingAudioSources.find(s); it != _rollingAudioSources.end())
            it->second->volume = (1.0f - _skidWeight) * w * _rollSpeedWeight;
        if (auto it = _skidAudioSources.find(s); it != _skidAudioSources.end())
            it->second->volume = _skidWeight * w * _skidSpeedWeight;
    }
}

float RollingWheelAudio::SurfaceWeight(SurfaceType surface) const {
    auto it = _surfaceWeights.find(surface);
    return it == _surfaceWeights.end() ? 0.0f : it->second;
}

engine::AudioSource* RollingWheelAudio::RollingSource(SurfaceType surface) const {
    auto it = _rollingAudioSources.find(surface);
    return it == _rollingAudioSources.end() ? nullptr : it->second;
}

engine::AudioSource* RollingWheelAudio::SkidSource(SurfaceType surface) const {
    auto it = _skidAudioSources.find(surface);
    return it == _skidAudioSources.end() ? nullptr : it->second;
}

}  // namespace Scripts::Vehicle::Audio
