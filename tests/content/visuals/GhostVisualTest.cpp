// The ghost as it is drawn, without a GL context: its models stand where the recorded bike's did.

#include "content/visuals/GhostVisual.h"

#include <gtest/gtest.h>

#include "../../game/runs/CourseRide.h"
#include "content/visuals/BikeVisuals.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace {

using courseride::JumpWithRuns;
using courseride::RideTheCourse;
using courseride::TempFolder;

// A bike with its models and ghost attached. Two of these on the same folder share the stored
// runs, which is how the second ride gets a ghost from the first.
struct DrawnRide {
    bikerig::BikeRig rig;
    Content::Visuals::GhostDriver* ghost = nullptr;
    std::vector<engine::MeshRenderer*> parts;

    explicit DrawnRide(const std::filesystem::path& folder) : rig(JumpWithRuns(folder)) {
        auto material = std::make_shared<engine::Material>(engine::Material::ValuesOnly{}, "Lit");
        Content::Visuals::AttachBikeVisuals(*rig.root, material);
        ghost = &Content::Visuals::AttachGhost(*rig.root, *rig.session->Runs(), material);
        // Gathered after the bike's models are attached, so the list holds them all, in the order
        // that the ghost's parts are later matched against by index.
        parts = rig.root->GetComponentsInChildren<engine::MeshRenderer>();
    }
};

TEST(GhostVisual, TheGhostsModelsStandWhereTheRecordedBikesStoodAndCollideWithNothing) {
    TempFolder folder;
    std::vector<engine::Vec3> bike;
    std::vector<std::vector<engine::Vec3>> parts;  // each step's drawn parts, in the world
    {
        // The first ride lives in its own block and is gone before the second opens the same
        // folder. Only the folder and the recorded positions carry over.
        DrawnRide first(folder.path);
        EXPECT_FALSE(first.ghost->ghost->ActiveSelf()) << "no best yet: no ghost";
        first.rig.onStep = [&] {
            const auto& runs = *first.rig.session->Runs();
            if (runs.State() != Scripts::Runs::RunState::Running && runs.State() != Scripts::Runs::RunState::Finished) return;
            // The finished state lasts for many steps, but only the finishing one belongs in the
            // list. With 500 run steps, entries 0 to 500 make 501, and later calls return here.
            if (runs.State() == Scripts::Runs::RunState::Finished && runs.RunSteps() + 1 == static_cast<int64_t>(bike.size())) return;
            // A count of zero means the run is at its start, so anything noted before is dropped
            // and the index always equals the run step.
            if (runs.RunSteps() == 0) {
                bike.clear();
                parts.clear();
            }
            bike.push_back(first.rig.root->transform.Position());
            std::vector<engine::Vec3> at;
            for (auto* p : first.parts) at.push_back(p->GetTransform().Position());
            parts.push_back(at);
        };
        RideTheCourse(first.rig);
        ASSERT_EQ(static_cast<int64_t>(bike.size()), first.rig.session->Runs()->RunSteps() + 1);
    }
    DrawnRide second(folder.path);
    ASSERT_EQ(second.ghost->parts.size(), second.parts.size()) << "a ghost model for every model on the bike";
    for (engine::SceneObject* part : second.ghost->parts) {
        EXPECT_EQ(part->GetComponents<engine::Collider>().size(), 0u);
    }
    float worstBike = 0.0f, worstPart = 0.0f;
    int shown = 0;
    second.rig.onStep = [&] {
        const auto& runs = *second.rig.session->Runs();
        if (!second.ghost->ghost->ActiveSelf()) return;
        const size_t step = static_cast<size_t>(runs.RunSteps());
        // Inside the callback this leaves only the callback, not the test. It still prevents a
        // read past the recorded steps.
        ASSERT_LT(step, bike.size());
        ++shown;
        worstBike = std::max(worstBike, engine::Distance(second.ghost->ghost->transform.Position(), bike[step]));
        // Parts are kept every other step and blended between.
        if (step % Scripts::Runs::PoseTrack::kBodyEvery != 0) return;
        for (size_t i = 0; i < second.ghost->parts.size(); ++i) {
            worstPart = std::max(worstPart, engine::Distance(second.ghost->parts[i]->transform.Position(), parts[step][i]));
        }
    };
    RideTheCourse(second.rig, 2.5f, 3.3f);
    // Both worst distances start at zero and would pass if the ghost never appeared. This count
    // proves that the comparison took place.
    EXPECT_GT(shown, 300);
    EXPECT_LT(worstBike, 0.01f);
    EXPECT_LT(worstPart, 0.01f);
    EXPECT_FALSE(second.ghost->ghost->ActiveSelf()) << "the ghost leaves once it has finished";
}

}  // namespace
