#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/core/Errors.h"
#include "engine/input/InputActionAsset.h"
#include "engine/storage/PreferenceStore.h"
#include "game/crash/CrashManager.h"
#include "game/respawn/Respawn.h"
#include "game/respawn/RollbackRecorder.h"
#include "game/ui/ScreenFader.h"
#include "tests/game/vehicle/BikeRig.h"

namespace {

using bikerig::BikeRig;
using engine::Vec3;
using Scripts::Vehicle::Respawn::RespawnBikeState;
using Scripts::Vehicle::Respawn::RollbackBikeState;
using Scripts::Vehicle::Respawn::RollbackRecorder;

// A bike on the flat with a keyboard as well as the rig's gamepad.
struct RespawnRig : BikeRig {
    explicit RespawnRig(const std::string& ground = "flat") : BikeRig(ground) {
        keyboard = &input->AddDevice("Keyboard");
        respawn = &session->GetRespawn();
        recorder = respawn->GetRollbackRecorder();
    }
    void Press(const char* control) {
        input->QueueValue(control, engine::InputValue::Float(1.0f), input->ClockTime());
        Step();
        input->QueueValue(control, engine::InputValue::Float(0.0f), input->ClockTime());
        Step();
    }
    // Runs until the respawn sequence that an action started has ended.
    bool FinishRespawn() { return RunUntil([&] { return !respawn->Respawning(); }, 3.0f); }

    engine::InputDevice* keyboard = nullptr;
    Scripts::Vehicle::Respawn::Respawn* respawn = nullptr;
    RollbackRecorder* recorder = nullptr;
};

TEST(Snapshot, ABarePoseSetsTheBikeDownOnTheGroundBelowUprightAndStill) {
    RespawnRig rig("slope:20");
    rig.Run(0.5f);
    // 2 m above the slope, tilted and turned: down on the slope, up along its normal.
    const Vec3 above = rig.root->transform.Position() + Vec3(0.0f, 2.0f, 0.0f);
    const engine::Quat turned = engine::Euler(0.0f, 30.0f, 10.0f);
    rig.respawn->RespawnBike(RespawnBikeState(above, turned));
    const Vec3 normal = engine::Euler(20.0f, 0.0f, 0.0f) * engine::kUp;
    EXPECT_GT(engine::Dot(rig.Up(), normal), 0.9999f);
    EXPECT_LT(engine::Magnitude(rig.body->Velocity()), 1e-6f);
    EXPECT_EQ(rig.bike->FrontWheel->SpringCompression(), 0.0f);
    EXPECT_EQ(rig.bike->RearWheel->GetState().side.force, 0.0f);
    // Over nothing the pose is put back as recorded.
    const Vec3 nowhere(5000.0f, 10.0f, 5000.0f);
    rig.respawn->RespawnBike(RespawnBikeState(nowhere, turned));
    EXPECT_EQ(rig.root->transform.Position(), nowhere);
}

TEST(RollbackRecorder, KeepsASnapshotEveryIntervalInItsRingAndRollsBackToWhole) {
    RespawnRig rig;
    EXPECT_THROW(rig.recorder->RollbackOfSeconds(5.0f), engine::IndexOutOfRangeError);
    try {
        rig.recorder->RollbackOfSeconds(5.0f);
    } catch (const engine::IndexOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "Rollback history is empty!");
    }
    // A rollback with nothing recorded does nothing.
    rig.Press("<Keyboard>/r");
    EXPECT_FALSE(rig.respawn->Respawning());

    // A small ring of its own: 3 slots, 0.1 s apart; 4 snapshots overwrite the first.
    auto& ring = rig.scene->CreateObject("Ring").AddComponent<RollbackRecorder>();
    ring.Bike = rig.bike;
    ring.MaxHistoryLength = 3;
    ring.RecordInterval = 0.1f;
    ring.StartRecording();
    rig.Pedal(1.0f);
    rig.Run(0.4f);
    ASSERT_EQ(ring.HistoryLength(), 3);
    ring.StopRecording();
    rig.Run(0.2f);
    EXPECT_EQ(ring.HistoryLength(), 3) << "stopping keeps the history";
    // 0.25 s is 2.5 intervals: 2 steps (to even); the newest is dropped.
    std::shared_ptr<const RollbackBikeState> second = ring.RollbackOfSeconds(0.25f);
    EXPECT_EQ(ring.HistoryLength(), 2);
    EXPECT_EQ(ring.RollbackOfSeconds(0.1f), second) << "the one returned stays the newest";
    // More steps than there are: the oldest, alone.
    std::shared_ptr<const RollbackBikeState> oldest = ring.RollbackOfSeconds(10.0f);
    EXPECT_EQ(ring.HistoryLength(), 1);
    EXPECT_LT(oldest->Position.z, second->Position.z);
}

TEST(Rollback, RestoresTheSnapshotAndTheSameInputRidesTheSameLine) {
    RespawnRig rig;
    rig.Pedal(0.7f);
    std::vector<Vec3> original;
    std::vector<float> frontCompression, rearCompression;
    for (int i = 0; i < 700; ++i) {
        rig.Step();
        original.push_back(rig.root->transform.Position());
        frontCompression.push_back(rig.bike->FrontWheel->SpringCompression());
        rearCompression.push_back(rig.bike->RearWheel->SpringCompression());
    }
    // 12 s of riding after the start's placement: snapshots at 5 s and 10 s.
    ASSERT_EQ(rig.recorder->HistoryLength(), 2);
    const int snapshotStep = 500 - 1;  // the snapshot of 10 s is taken at the end of step 500
    const Vec3 recorded = original[static_cast<size_t>(snapshotStep)];

    rig.Press("<Keyboard>/r");
    ASSERT_TRUE(rig.respawn->Respawning());
    // Input is off during the sequence, and the world stands still in the fade-in.
    EXPECT_FALSE(rig.input->Actions()->Enabled());
    ASSERT_TRUE(rig.FinishRespawn());
    EXPECT_TRUE(rig.input->Actions()->Enabled());
    EXPECT_LT(engine::Distance(rig.root->transform.Position(), recorded), 1e-4f);
    EXPECT_EQ(rig.recorder->HistoryLength(), 2) << "the returned snapshot stays in the ring";

    // The first step goes on from the recorded springs; then the same input (held the same) rides
    // the recorded line.
    rig.Step();
    EXPECT_NEAR(rig.bike->FrontWheel->SpringCompression(), frontCompression[snapshotStep + 1], 0.005f);
    EXPECT_NEAR(rig.bike->RearWheel->SpringCompression(), rearCompression[snapshotStep + 1], 0.005f);
    float worst = engine::Distance(rig.root->transform.Position(), original[snapshotStep + 1]);
    for (int k = 2; k <= 100; ++k) {
        rig.Step();
        worst = std::max(worst, engine::Distance(rig.root->transform.Position(), original[snapshotStep + k]));
    }
    EXPECT_LT(worst, 0.05f) << "2 s after the restore";
    RecordProperty("rollback_worst_mm", static_cast<int>(worst * 1000.0f));

    // Further back: the snapshot of 5 s.
    const std::shared_ptr<const RollbackBikeState> older = rig.recorder->RollbackOfSeconds(10.0f);
    EXPECT_LT(engine::Distance(older->Position, original[249]), 1e-4f);
}

TEST(Respawn, TheMarkerSurvivesARestartAndWithoutOneTheMarkerIsTheStart) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "loamline-respawn-marker-test.json";
    std::filesystem::remove(file);
    engine::PreferenceStore& store = engine::PreferenceStore::OpenInstance(file);
    Vec3 marked;
    {
        RespawnRig rig;
        // No marker yet: the marker is the start.
        EXPECT_EQ(rig.respawn->MarkerState().Position, rig.respawn->DefaultState().Position);
        rig.Pedal(1.0f);
        rig.Run(4.0f);
        rig.Press("<Gamepad>/dpad/up");  // SetMarker while riding
        marked = rig.respawn->MarkerState().Position;
        EXPECT_GT(marked.z, 5.0f);
        EXPECT_TRUE(store.HasKey("MarkerRespawnPosition.x"));
        EXPECT_TRUE(store.HasKey("MarkerRespawnRotation.w"));
        EXPECT_FALSE(store.HasKey("MarkerRespawnPosition"));
    }
    store.Close();  // the game quits: the store saves
    engine::PreferenceStore::OpenInstance(file);
    {
        RespawnRig rig;
        EXPECT_EQ(rig.respawn->MarkerState().Position, marked);
        rig.Run(0.5f);
        rig.Press("<Keyboard>/8");  // RespawnToMarker
        ASSERT_TRUE(rig.FinishRespawn());
        const Vec3 p = rig.root->transform.Position();
        EXPECT_NEAR(p.x, marked.x, 0.01f);
        EXPECT_NEAR(p.z, marked.z, 0.01f);
        rig.Run(1.0f);
        EXPECT_LT(rig.Speed(), 0.1f) << "a marker has no speed";
        EXPECT_EQ(rig.respawn->RespawnCount(), 1);
    }
    engine::PreferenceStore::Instance().Close();
    std::filesystem::remove(file);
}

TEST(Respawn, ASecondPressDuringTheSequenceIsDroppedAndTheFadeCoversTheCut) {
    RespawnRig rig;
    rig.Pedal(1.0f);
    rig.Run(3.0f);
    rig.Press("<Gamepad>/select");
    rig.respawn->StartRespawnToDefault();
    rig.Run(0.3f);
    auto* fader = Scripts::UI::ScreenFader::Existing(rig.runtime);
    ASSERT_NE(fader, nullptr);
    EXPECT_GT(fader->Alpha(), 0.5f);
    ASSERT_TRUE(rig.FinishRespawn());
    EXPECT_EQ(rig.respawn->RespawnCount(), 1);
    EXPECT_LT(engine::Distance(rig.root->transform.Position(), rig.respawn->DefaultState().Position), 0.3f);
}

}  // namespace
