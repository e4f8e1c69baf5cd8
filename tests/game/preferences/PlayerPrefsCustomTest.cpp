/*
 * Checks how vectors and quaternions are kept in a preference store as one float entry per
 * component, under the key plus .x, .y, .z and, for quaternions, .w. Reads take a default that
 * stands in for each component separately, and writes change the store in memory until it is
 * saved. Most tests pass a store explicitly, either the fixture's or one opened on a file; the
 * last uses the shared instance and removes its own keys afterwards. Values are compared bit for
 * bit, so rounding or normalising on the way would fail.
 */
#include "game/preferences/PlayerPrefsCustom.h"

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

using engine::Log;
using engine::MakeQuat;
using engine::PreferenceStore;
using engine::Quat;
using engine::Vec3;
using Scripts::Preferences::PlayerPrefsCustom;

namespace {

// Comparing bits tells -0.0 from 0.0, which == treats as equal. The values are printed too, since
// bit patterns alone are hard to read in a failure.
void ExpectSameBits(const Vec3& actual, const Vec3& expected) {
    EXPECT_EQ(Bits(actual.x), Bits(expected.x)) << actual.x << " vs " << expected.x;
    EXPECT_EQ(Bits(actual.y), Bits(expected.y)) << actual.y << " vs " << expected.y;
    EXPECT_EQ(Bits(actual.z), Bits(expected.z)) << actual.z << " vs " << expected.z;
}

void ExpectSameBits(const Quat& actual, const Quat& expected) {
    EXPECT_EQ(Bits(actual.x), Bits(expected.x)) << actual.x << " vs " << expected.x;
    EXPECT_EQ(Bits(actual.y), Bits(expected.y)) << actual.y << " vs " << expected.y;
    EXPECT_EQ(Bits(actual.z), Bits(expected.z)) << actual.z << " vs " << expected.z;
    EXPECT_EQ(Bits(actual.w), Bits(expected.w)) << actual.w << " vs " << expected.w;
}

class PlayerPrefsCustomTest : public StorageTest {
protected:
    PreferenceStore _store;
};

TEST_F(PlayerPrefsCustomTest, AKeyNeverWrittenGivesTheDefaultExactly) {
    ExpectSameBits(PlayerPrefsCustom::GetVector3(_store, "MarkerRespawnPosition"), Vec3(0.0f));
    ExpectSameBits(PlayerPrefsCustom::GetQuaternion(_store, "MarkerRespawnRotation"), MakeQuat(0, 0, 0, 1));

    // The negative zero and the very small number would be changed by any arithmetic or rounding
    // applied to the default.
    const Vec3 position(1.5f, -0.0f, 3e-8f);
    const Quat rotation = MakeQuat(0.1f, -0.2f, 0.3f, 0.9f);
    ExpectSameBits(PlayerPrefsCustom::GetVector3(_store, "MarkerRespawnPosition", position), position);
    ExpectSameBits(PlayerPrefsCustom::GetQuaternion(_store, "MarkerRespawnRotation", rotation), rotation);
    // An absent key is a normal case and must not be logged, unlike an entry of the wrong type.
    EXPECT_TRUE(Log::Instance().Records().empty());
}

TEST_F(PlayerPrefsCustomTest, EachComponentFallsBackOnItsOwn) {
    const Quat fallback = MakeQuat(10.0f, 20.0f, 30.0f, 40.0f);
    const char* suffixes[] = {".x", ".y", ".z", ".w"};
    for (int present = 0; present < 4; ++present) {
        SCOPED_TRACE(suffixes[present]);
        // A new store for each pass, so that exactly one component is present. With .y stored, the
        // quaternion reads (10, -1.25, 30, 40) and the vector (10, -1.25, 30).
        PreferenceStore store;
        store.SetFloat(std::string("K") + suffixes[present], -1.25f);

        Quat expected = fallback;
        expected[present] = -1.25f;  // glm orders quaternion components x, y, z, w here
        ExpectSameBits(PlayerPrefsCustom::GetQuaternion(store, "K", fallback), expected);

        Vec3 expectedVector(10.0f, 20.0f, 30.0f);
        // A vector has no fourth component, so with only .w stored it must come back as the full
        // default.
        if (present < 3) expectedVector[present] = -1.25f;
        ExpectSameBits(PlayerPrefsCustom::GetVector3(store, "K", Vec3(10.0f, 20.0f, 30.0f)), expectedVector);
    }
}

TEST_F(PlayerPrefsCustomTest, OnlyTheXEntryGivesStoredXAndDefaultYAndZ) {
    _store.SetFloat("MarkerRespawnPosition.x", 7.5f);
    ExpectSameBits(PlayerPrefsCustom::GetVector3(_store, "MarkerRespawnPosition"), Vec3(7.5f, 0.0f, 0.0f));
    ExpectSameBits(PlayerPrefsCustom::GetVector3(_store, "MarkerRespawnPosition", Vec3(1, 2, 3)), Vec3(7.5f, 2, 3));
}

TEST_F(PlayerPrefsCustomTest, EntriesAreTheKeyWithComponentSuffixesAndTheKeyItselfIsNeverWritten) {
    PlayerPrefsCustom::SetVector3(_store, "MarkerRespawnPosition", Vec3(1, 2, 3));
    PlayerPrefsCustom::SetQuaternion(_store, "MarkerRespawnRotation", MakeQuat(0, 0.6f, 0, 0.8f));
    // The plain key stays absent after a write, so HasKey on it cannot tell whether a position was
    // saved; a component entry has to be asked for.
    EXPECT_FALSE(_store.HasKey("MarkerRespawnPosition"));
    EXPECT_FALSE(_store.HasKey("MarkerRespawnRotation"));
    EXPECT_EQ(_store.GetFloat("MarkerRespawnPosition.x"), 1.0f);
    EXPECT_EQ(_store.GetFloat("MarkerRespawnPosition.y"), 2.0f);
    EXPECT_EQ(_store.GetFloat("MarkerRespawnPosition.z"), 3.0f);
    EXPECT_FALSE(_store.HasKey("MarkerRespawnPosition.w"));
    EXPECT_EQ(_store.GetFloat("MarkerRespawnRotation.x"), 0.0f);
    EXPECT_EQ(_store.GetFloat("MarkerRespawnRotation.y"), 0.6f);
    EXPECT_EQ(_store.GetFloat("MarkerRespawnRotation.z"), 0.0f);
    EXPECT_EQ(_store.GetFloat("MarkerRespawnRotation.w"), 0.8f);
}

TEST_F(PlayerPrefsCustomTest, WrittenValuesReadBackAsTheSameFloatsAcrossARestart) {
    // None of these has an exact binary form, so a store that wrote too few digits to its file
    // would give back different bits.
    const Vec3 position(123.456f, -0.1f, 1e-7f);
    // Deliberately not unit length: reading must not normalise.
    const Quat rotation = MakeQuat(0.1f, 0.2f, 0.3f, 0.4f);
    {
        PreferenceStore store(File());
        PlayerPrefsCustom::SetVector3(store, "MarkerRespawnPosition", position);
        PlayerPrefsCustom::SetQuaternion(store, "MarkerRespawnRotation", rotation);
        ExpectSameBits(PlayerPrefsCustom::GetVector3(store, "MarkerRespawnPosition"), position);
        ExpectSameBits(PlayerPrefsCustom::GetQuaternion(store, "MarkerRespawnRotation"), rotation);
        // Saving is explicit, and the block then ends the first store's life before the second
        // opens the same file, as in a real restart.
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore restarted(File());
    // The default of 9 differs from every stored component, so a value that failed to load could
    // not pass unnoticed.
    ExpectSameBits(PlayerPrefsCustom::GetVector3(restarted, "MarkerRespawnPosition", Vec3(9.0f)), position);
    ExpectSameBits(PlayerPrefsCustom::GetQuaternion(restarted, "MarkerRespawnRotation"), rotation);
}

TEST_F(PlayerPrefsCustomTest, WritingLeavesPersistingToTheStore) {
    PreferenceStore store(File());
    PlayerPrefsCustom::SetVector3(store, "MarkerRespawnPosition", Vec3(1, 2, 3));
    // A write only marks the store as changed; the file appears when the caller saves. Code that
    // sets several values can therefore save once at the end.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(PlayerPrefsCustomTest, AComponentOfAnotherTypeFallsBackWithAWarning) {
    _store.SetFloat("K.x", 1.0f);
    _store.SetInt("K.y", 2);
    // The stored float gives x = 1. The integer 2 is not converted, so y falls back to 6, and z,
    // which was never written, falls back to 7.
    ExpectSameBits(PlayerPrefsCustom::GetVector3(_store, "K", Vec3(5, 6, 7)), Vec3(1, 6, 7));
    // The warning has to name the full entry, suffix included, so that the faulty component can be
    // found.
    EXPECT_TRUE(Log::Instance().Contains(engine::LogLevel::Warning, "\"K.y\""));
}

TEST_F(PlayerPrefsCustomTest, TheOverloadsWithoutAStoreUseTheProcessWideOne) {
    // The same instance serves the whole process, so anything written here stays visible to other
    // tests until it is deleted.
    PreferenceStore& shared = PreferenceStore::Instance();
    PlayerPrefsCustom::SetVector3("SharedTestPosition", Vec3(4, 5, 6));
    PlayerPrefsCustom::SetQuaternion("SharedTestRotation", MakeQuat(0, 0, 1, 0));
    EXPECT_EQ(shared.GetFloat("SharedTestPosition.z"), 6.0f);
    ExpectSameBits(PlayerPrefsCustom::GetVector3("SharedTestPosition"), Vec3(4, 5, 6));
    // A stored value wins over the default passed in.
    ExpectSameBits(PlayerPrefsCustom::GetVector3("SharedTestPosition", Vec3(1)), Vec3(4, 5, 6));
    ExpectSameBits(PlayerPrefsCustom::GetQuaternion("SharedTestRotation"), MakeQuat(0, 0, 1, 0));
    ExpectSameBits(PlayerPrefsCustom::GetQuaternion("Unset"), MakeQuat(0, 0, 0, 1));
    ExpectSameBits(PlayerPrefsCustom::GetQuaternion("Unset", MakeQuat(1, 2, 3, 4)), MakeQuat(1, 2, 3, 4));
    // Lists every entry the two writes created, three for the vector and four for the quaternion.
    // A key added to this test has to be added here too.
    for (const char* key : {"SharedTestPosition.x", "SharedTestPosition.y", "SharedTestPosition.z",
                            "SharedTestRotation.x", "SharedTestRotation.y", "SharedTestRotation.z",
                            "SharedTestRotation.w"}) {
        shared.DeleteKey(key);
    }
}

}  // namespace
