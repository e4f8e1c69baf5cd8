#pragma once

#include "engine/core/Math.h"

#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace Scripts::Preferences {

// Vectors and rotations in the preference store. Each component is a float entry of its own under
// the key followed by ".x", ".y", ".z" (and ".w" for rotations); the key itself is never written.
//
// A read takes each component from its entry, or from the default where that entry is missing, so
// a half-written set of entries still yields the components that did arrive. A read rotation is
// not normalised. Writes only change the store; it reaches the disk at the store's next save.
//
// The overloads without a store use the process-wide one; the others let a caller (and the tests)
// work on a store of their own.
class PlayerPrefsCustom {
public:
    static void SetVector3(std::string_view key, const engine::Vec3& value);
    static engine::Vec3 GetVector3(std::string_view key);
    static engine::Vec3 GetVector3(std::string_view key, const engine::Vec3& defaultValue);

    static void SetQuaternion(std::string_view key, const engine::Quat& value);
    static engine::Quat GetQuaternion(std::string_view key);
    static engine::Quat GetQuaternion(std::string_view key, const engine::Quat& defaultValue);

    static void SetVector3(engine::PreferenceStore& store, std::string_view key, const engine::Vec3& value);
    static engine::Vec3 GetVector3(const engine::PreferenceStore& store, std::string_view key,
                                   const engine::Vec3& defaultValue = engine::Vec3(0.0f));

    static void SetQuaternion(engine::PreferenceStore& store, std::string_view key, const engine::Quat& value);
    static engine::Quat GetQuaternion(const engine::PreferenceStore& store, std::string_view key,
                                      const engine::Quat& defaultValue = engine::MakeQuat(0.0f, 0.0f, 0.0f, 1.0f));
};

}  // namespace Scripts::Preferences
