#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"
#include "engine/vehicle/SimWheelContact.h"
#include "engine/core/Rect.h"
#include "engine/scene/Routine.h"

namespace engine {
class AudioMixer;
class Component;
}

namespace Scripts::Utilities {

// Geometry and housekeeping helpers shared by the game's components.
class ExtensionMethods {
public:
    // The twist of q about `twistAxis` (swing-twist decomposition): the part of the rotation that
    // turns about the axis. Identity when q has no vector part or the twist has no length.
    static engine::Quat DecomposeTwist(const engine::Quat& q, const engine::Vec3& twistAxis);

    // Where the ray from `start` along `direction` meets the plane through `planeOrigin` with
    // `normal`. Only a ray running against the normal (towards the plane's front) counts; the hit
    // may lie behind the start. The zero vector means no intersection.
    static engine::Vec3 PlaneIntersection(const engine::Vec3& direction, const engine::Vec3& start,
                                          const engine::Vec3& normal, const engine::Vec3& planeOrigin);

    // World-space angular velocity (rad/s) that turned `previousRotation` into `actualRotation`
    // over `deltaTime`. Zero when the two are (almost) the same quaternion; the test is on the
    // signed dot product, so the same orientation with opposite signs reads as a turn of ~2 pi.
    static engine::Vec3 AngularVelocity(const engine::Quat& actualRotation, const engine::Quat& previousRotation,
                                        float deltaTime);
    // Finite-difference velocity; zero when the positions are within 1e-5 of each other.
    static engine::Vec3 Velocity(const engine::Vec3& actualPosition, const engine::Vec3& previousPosition,
                                 float deltaTime);

    // A normalised volume (0..1) as mixer decibels: 20 log10(clamp(v, 0.0001, 1)), so 1 is 0 dB,
    // 0.5 about -6.02 dB and anything at or below 0.0001 is -80 dB.
    static float NormalizedVolumeToDecibels(float normalizedValue);
    // Mixer decibels as a normalised volume: clamp(10^(dB / 20), 0, 1).
    static float DecibelsToNormalizedVolume(float decibels);
    // A mixer's exposed parameter read as a normalised volume; one that cannot be read counts as
    // 0 dB, that is 1.
    static float GetNormalizedVolume(const engine::AudioMixer& mixer, const std::string& parameter);
    // Writes a normalised volume into a mixer's exposed parameter, as decibels.
    static void SetNormalizedVolume(engine::AudioMixer& mixer, const std::string& parameter, float normalizedValue);

    // Stops the routine on its owner if the handle is set. The caller's handle is left as it is;
    // the caller overwrites it when it starts the next routine.
    static void StopRoutineIfRunning(engine::Component& owner, const engine::RoutineHandle& routine);

    // Length of the rectangle's diagonal, in its own units.
    static float GetDiagonal(const engine::Rect& rect);

    // Clamps both components of `vector` to [min, max], in place.
    static void Clamp(engine::Vec2& vector, float min, float max);

    // The wheel's contact record for a physics ray hit: collider, point, normal, triangle index and
    // barycentric coordinate copied over.
    static engine::SimWheelContact ToSimWheelContact(const engine::RaycastHit& hit);
};

}  // namespace Scripts::Utilities
