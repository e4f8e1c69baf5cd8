/*
 * Splits a vector or rotation into single float entries and puts it together again on reading. The
 * calls without a store fetch the shared instance and pass on to the overloads that take one, so
 * the entry names and the order of components are settled in one place. Vectors and rotations use
 * the same suffixes, so the two must not share a key.
 */
#include "game/preferences/PlayerPrefsCustom.h"

#include "engine/core/Format.h"
#include "engine/storage/PreferenceStore.h"

namespace Scripts::Preferences {

namespace {

// These four names are the stored format: "Spawn" becomes "Spawn.x" and so on. Changing a suffix
// would make values already saved read as missing.
std::string XKey(std::string_view key) { return engine::Format("{0}.x", key); }
std::string YKey(std::string_view key) { return engine::Format("{0}.y", key); }
std::string ZKey(std::string_view key) { return engine::Format("{0}.z", key); }
std::string WKey(std::string_view key) { return engine::Format("{0}.w", key); }

}  // namespace

void PlayerPrefsCustom::SetVector3(std::string_view key, const engine::Vec3& value) {
    SetVector3(engine::PreferenceStore::Instance(), key, value);
}

engine::Vec3 PlayerPrefsCustom::GetVector3(std::string_view key) {
    // The default comes from the store overload's declaration: the zero vector here, and the
    // identity rotation (0, 0, 0, 1) in the matching GetQuaternion.
    return GetVector3(engine::PreferenceStore::Instance(), key);
}

engine::Vec3 PlayerPrefsCustom::GetVector3(std::string_view key, const engine::Vec3& defaultValue) {
    return GetVector3(engine::PreferenceStore::Instance(), key, defaultValue);
}

void PlayerPrefsCustom::SetQuaternion(std::string_view key, const engine::Quat& value) {
    SetQuaternion(engine::PreferenceStore::Instance(), key, value);
}

engine::Quat PlayerPrefsCustom::GetQuaternion(std::string_view key) {
    return GetQuaternion(engine::PreferenceStore::Instance(), key);
}

engine::Quat PlayerPrefsCustom::GetQuaternion(std::string_view key, const engine::Quat& defaultValue) {
    return GetQuaternion(engine::PreferenceStore::Instance(), key, defaultValue);
}

void PlayerPrefsCustom::SetVector3(engine::PreferenceStore& store, std::string_view key, const engine::Vec3& value) {
    store.SetFloat(XKey(key), value.x);
    store.SetFloat(YKey(key), value.y);
    store.SetFloat(ZKey(key), value.z);
}

engine::Vec3 PlayerPrefsCustom::GetVector3(const engine::PreferenceStore& store, std::string_view key,
                                           const engine::Vec3& defaultValue) {
    // With only "Spawn.x" = 5 stored and a default of (1, 2, 3), the result is (5, 2, 3).
    return engine::Vec3(store.GetFloat(XKey(key), defaultValue.x), store.GetFloat(YKey(key), defaultValue.y),
                        store.GetFloat(ZKey(key), defaultValue.z));
}

// Writing a rotation over a vector's key replaces its x, y and z entries as well.
void PlayerPrefsCustom::SetQuaternion(engine::PreferenceStore& store, std::string_view key, const engine::Quat& value) {
    store.SetFloat(XKey(key), value.x);
    store.SetFloat(YKey(key), value.y);
    store.SetFloat(ZKey(key), value.z);
    store.SetFloat(WKey(key), value.w);
}

engine::Quat PlayerPrefsCustom::GetQuaternion(const engine::PreferenceStore& store, std::string_view key,
                                              const engine::Quat& defaultValue) {
    // The components go in as x, y, z, w, with w last as in the declared default. Mixing stored
    // and default components can give a rotation that is not of unit length.
    return engine::MakeQuat(store.GetFloat(XKey(key), defaultValue.x), store.GetFloat(YKey(key), defaultValue.y),
                            store.GetFloat(ZKey(key), defaultValue.z), store.GetFloat(WKey(key), defaultValue.w));
}

}  // namespace Scripts::Preferences
