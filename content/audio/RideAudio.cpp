/*
 * Connects the clips and mixers to the scene: it finds the bike's parts by tag or name, adds the
 * sound components to them and fills in their settings. AttachRideAudio covers the bike, the rider
 * and the obstacles, and AttachListener gives a camera the listener and the wind;
 * CreateFollowListener makes an object that trails the bike, to which the same can be attached. A
 * part or mixer group that is needed but absent throws. Obstacles are looked up once, so they must
 * be in the scene before the audio is attached.
 */
#include "content/audio/RideAudio.h"

#include "content/audio/FollowListener.h"
#include "content/audio/GameClips.h"
#include "content/park/RidingSurfaces.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioClipSet.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioSurfaceMapping.h"
#include "game/audio/BikeAudio.h"
#include "game/audio/BreathAudio.h"
#include "game/audio/ColliderHitAudio.h"
#include "game/crash/CrashManager.h"
#include "game/audio/FreewheelAudio.h"
#include "game/audio/LandingAudio.h"
#include "game/audio/PedallingAudio.h"
#include "game/audio/RollingWheelAudio.h"
#include "game/audio/WindAudio.h"

namespace Content::Audio {

using engine::SceneObject;
using Scripts::Colliders::SurfaceType;

namespace {

// Fixed seeds for every random choice of the sounds, so a ride renders to the same samples.
constexpr uint32_t kLandingSeed = 0x1a2d;
constexpr uint32_t kBreathSeed = 0xb4ea;
// The first of four consecutive seeds, one for each kind of obstacle.
constexpr uint32_t kHitSeed = 0x417;

// Throws on an unknown name, so a misspelt group stops the set-up instead of leaving a sound
// unrouted. Callers store the group's address, so the group has to outlive the components.
engine::AudioMixerGroup& Group(const engine::AudioMixerPtr& mixer, const char* name) {
    engine::AudioMixerGroup* group = mixer->FindGroup(name);
    if (!group) throw engine::NotFoundError("Mixer '" + mixer->Name() + "' has no group \"" + name + "\"");
    return *group;
}

std::shared_ptr<Scripts::Audio::AudioSurfaceMapping> Mapping(const char* name,
                                                             const std::array<engine::AudioClipPtr, 5>& clips) {
    std::vector<Scripts::Colliders::SurfaceMapping<engine::AudioClipPtr>> pairs;
    // The clip array is indexed by the surface's value. Its slot 0 is empty, which is why the
    // generic surface has to borrow a clip.
    for (SurfaceType s : {SurfaceType::DIRT, SurfaceType::GRASS, SurfaceType::ROCK, SurfaceType::WOOD})
        pairs.push_back({clips[static_cast<size_t>(s)], s});
    // The forest floor (the generic surface) sounds like soft dirt.
    pairs.push_back({clips[static_cast<size_t>(SurfaceType::DIRT)], SurfaceType::DEFAULT});
    return std::make_shared<Scripts::Audio::AudioSurfaceMapping>(name, std::move(pairs));
}

// Searches depth first, the object itself before its children, and returns the first match or
// null.
SceneObject* FindByTag(SceneObject& root, const char* tag) {
    if (root.CompareTag(tag)) return &root;
    for (SceneObject* child : root.Children())
        if (SceneObject* found = FindByTag(*child, tag)) return found;
    return nullptr;
}

void AddHits(engine::Scene& scene, const char* tag, const std::vector<engine::AudioClipPtr>& clips,
             engine::AudioMixerGroup& group, uint32_t seed) {
    // One seeded set serves all objects with the tag, so they share a single sequence of random
    // choices.
    auto set = std::make_shared<Scripts::Audio::AudioClipSet>(clips);
    set->Name = tag;
    set->SetSeed(seed);
    for (SceneObject* object : scene.GetRuntime().Scenes().FindAllWithTag(tag)) {
        // The search covers the whole runtime, so objects of other scenes are passed over.
        if (&object->GetScene() != &scene) continue;
        auto& hit = object->AddComponent<Scripts::Audio::ColliderHitAudio>();
        hit._clips = set;
        hit._impactSpeedThreshold = 1.0f;
        hit._volumeSpeedFalloff = 5.0f;
        hit._mixeGroup = &group;
        hit._minAudioDistance = 1.0f;
        hit._maxAudioDistance = 30.0f;
    }
}

}  // namespace

RideMixers RideMixers::Load(const std::filesystem::path& dataFolder) {
    const std::filesystem::path folder = dataFolder / "audio";
    // The mixers are filled in by position, so the order of the files matters.
    RideMixers m{engine::AudioMixer::Load(folder / "Bike.json"), engine::AudioMixer::Load(folder / "Rider.json"),
                 engine::AudioMixer::Load(folder / "Environment.json")};
    return m;
}

void AttachRideAudio(engine::Scene& scene, SceneObject& bike, const RideMixers& mixers, const GameClips& clips) {
    // Every component's creation sees the fields set below.
    engine::ActivationBatch batch(scene.GetRuntime());

    auto& manager = scene.CreateObject("AudioManager").AddComponent<Scripts::Audio::AudioManager>();
    manager._bikeMixer = mixers.bike;
    manager._riderMixer = mixers.rider;
    manager._environmentMixer = mixers.environment;

    bike.AddComponent<Scripts::Vehicle::Audio::BikeAudio>();
    auto& landing = bike.AddComponent<Scripts::Vehicle::Audio::LandingAudio>();
    landing.Clips = clips.landings;
    landing.MixerGroup = &Group(mixers.bike, "Landing");
    // Full volume from a drop of about 1.3 m onto the flat (sqrt(2 g h) = 5 m/s).
    landing.VolumeNormalImpactForce = 5.0f;
    landing.SoundDistance = {3.0f, 40.0f};
    landing.SetSeed(kLandingSeed);

    auto rolling = Mapping("RollingSounds", clips.rolling);
    auto skid = Mapping("SkidSounds", clips.skid);
    // The wheels share both surface mappings and differ only in tag, mixer group and volume
    // parameter.
    for (auto [tag, group, parameter] : {std::tuple{"FrontWheelCollider", "FrontWheel", "FrontWheelVolume"},
                                         std::tuple{"RearWheelCollider", "RearWheel", "RearWheelVolume"}}) {
        SceneObject* wheel = FindByTag(bike, tag);
        if (!wheel) throw engine::NotFoundError(std::string("The bike has no object tagged ") + tag);
        auto& audio = wheel->AddComponent<Scripts::Vehicle::Audio::RollingWheelAudio>();
        audio.RollingAudioMapping = rolling;
        audio.SkidAudioMapping = skid;
        audio.MixerGroup = &Group(mixers.bike, group);
        audio.MaxVolumeRollingSpeed = 35.0f;
        audio.MaxVolumeSkidSpeed = 25.0f;
        audio.MixerVolumeParameter = parameter;
    }

    // Needs no null test: the loop above has already thrown if the tag is missing.
    SceneObject* rear = FindByTag(bike, "RearWheelCollider");
    SceneObject& hub = bike.CreateChild("Freewheel");
    hub.SetLayer(bike.Layer());
    // Local positions are relative to the parent, and the hub's parent is the bike. The copy
    // therefore puts the hub on the axle when the wheel is a direct child of the bike.
    hub.transform.SetLocalPosition(rear->transform.LocalPosition());
    auto& freewheel = hub.AddComponent<Scripts::Vehicle::Audio::FreewheelAudio>();
    freewheel.MixerGroup = &Group(mixers.bike, "Freewheel");
    for (const RatchetClip& r : clips.freewheel) {
        Scripts::Vehicle::Audio::FreewheelSource source;
        source.Clip = r.clip;
        source.Clicks = r.clicks;
        source.Name = r.name;
        source.PitchLimit = {0.0f, 3.0f};
        freewheel.Clips.push_back(std::move(source));
    }

    SceneObject* crank = bike.FindChild("Crank");
    if (!crank) throw engine::NotFoundError("The bike has no Crank object");
    auto& chain = crank->AddComponent<engine::AudioSource>();
    chain.clip = clips.chain;
    chain.loop = true;
    // The loop starts silent, so nothing is heard until its volume is raised.
    chain.volume = 0.0f;
    chain.spatialBlend = 1.0f;
    chain.minDistance = 0.5f;
    chain.maxDistance = 25.0f;
    chain.outputAudioMixerGroup = &Group(mixers.bike, "Chain");
    auto& pedalling = crank->AddComponent<Scripts::Vehicle::Audio::PedallingAudio>();
    // On a loop made for 115 rev/min these limits sound like 69 to 161 rev/min.
    pedalling.PitchLimit = {0.6f, 1.4f};

    SceneObject* rider = FindByTag(bike, "Rider");
    if (!rider) throw engine::NotFoundError("The bike has no object tagged Rider");
    auto& breathSource = rider->AddComponent<engine::AudioSource>();
    // Needs at least one breath in the set, since front() on an empty list is undefined.
    breathSource.clip = clips.breaths.front();
    // Keeps the first breath from sounding the moment the rider is created.
    breathSource.playOnAwake = false;
    breathSource.spatialBlend = 1.0f;
    breathSource.minDistance = 3.0f;
    breathSource.maxDistance = 20.0f;
    breathSource.outputAudioMixerGroup = &Group(mixers.rider, "Breath");
    auto& breath = rider->AddComponent<Scripts::Rider::Audio::BreathAudio>();
    breath.Clips = clips.breaths;
    breath.Pitch = {0.92f, 1.08f};
    breath.EffortTime = {2.5f, 5.0f};
    breath.BreathDuration = {0.8f, 1.2f};
    breath.SetSeed(kBreathSeed);
    // The breath falls silent while the rider is off the bike.
    if (auto* crash = rider->GetComponent<Scripts::Crash::CrashManager>()) {
        // The callbacks hold a reference to the breath component, so it must live as long as the
        // crash manager can call them. A rider without a crash manager simply keeps breathing.
        crash->RegisterRagdoll([&breath] { breath.Disable(); });
        crash->RegisterDeRagdoll([&breath] { breath.Enable(); });
    }

    engine::AudioMixerGroup& hits = Group(mixers.environment, "Hits");
    // Trees and posts use the same thuds, but separate seeds give them separate sequences.
    AddHits(scene, RidingTags::kTree, clips.thuds, hits, kHitSeed);
    AddHits(scene, RidingTags::kPost, clips.thuds, hits, kHitSeed + 1);
    AddHits(scene, RidingTags::kWood, clips.woodKnocks, hits, kHitSeed + 2);
    AddHits(scene, RidingTags::kRock, clips.rockClacks, hits, kHitSeed + 3);
}

void AttachListener(SceneObject& camera, const RideMixers& mixers, const GameClips& clips) {
    // Holds back activation until the wind's fields are set.
    engine::ActivationBatch batch(camera.GetRuntime());
    camera.AddComponent<engine::AudioListener>();
    auto& wind = camera.AddComponent<Scripts::Camera::WindAudio>();
    wind._mixerGroup = &Group(mixers.environment, "Wind");
    wind._lowWind = clips.lowWind;
    wind._highWind = clips.highWind;
}

// The object only follows; it hears nothing until AttachListener is called on it.
SceneObject& CreateFollowListener(engine::Scene& scene, SceneObject& bike) {
    SceneObject& object = scene.CreateObject("FollowListener");
    // Only the bike's address is kept, so the bike must outlive the follower or the target must be
    // cleared first.
    object.AddComponent<FollowListener>().Target = &bike;
    return object;
}

}  // namespace Content::Audio
