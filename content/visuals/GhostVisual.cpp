/*
 * Builds a translucent copy of a bike and its rider, then moves that copy to the pose the timed
 * runs give for the current step. AttachGhost does the setup once: it copies the renderers, hands
 * the runs the transforms to record and stores the rider's inverse rest matrices in the driver.
 * Place then reads the pose and writes it to the ghost's transforms and to the skin matrices. Both
 * halves rely on the part list and the recorded list sharing one order.
 */
#include "content/visuals/GhostVisual.h"

#include "engine/anim/Humanoid.h"
#include "engine/core/Errors.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/runs/TimedRuns.h"

namespace Content::Visuals {

namespace {

// A rigid transform without scale: glm matrices are column-major, so column 3 holds the
// translation.
engine::Mat4 BoneMatrix(const engine::Vec3& position, const engine::Quat& rotation) {
    engine::Mat4 m = glm::mat4_cast(rotation);
    m[3] = engine::Vec4(position, 1.0f);
    return m;
}

}  // namespace

void GhostDriver::Place() {
    if (!runs || !ghost) return;
    const bool riding = runs->GhostRiding();
    if (ghost->ActiveSelf() != riding) ghost->SetActive(riding);
    if (!riding) return;
    const Scripts::Runs::GhostPose pose = runs->GhostPoseNow();
    ghost->transform.SetPositionAndRotation(pose.bike.position, pose.bike.rotation);
    // A best run recorded with another set of parts (by the simulator, which draws none) shows the
    // rider alone.
    const bool partsMatch = pose.parts.size() == parts.size();
    // Parts pair with recorded poses by index alone. With 12 parts and a pose of 0, all 12 are
    // hidden and the skip below keeps pose.parts[i] from being read out of range.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i]->ActiveSelf() != partsMatch) parts[i]->SetActive(partsMatch);
        if (!partsMatch) continue;
        parts[i]->transform.SetLocalPosition(pose.parts[i].position);
        parts[i]->transform.SetLocalRotation(pose.parts[i].rotation);
    }
    if (rider) {
        rider->transform.SetLocalPosition(pose.rider.position);
        rider->transform.SetLocalRotation(pose.rider.rotation);
        for (int i = 0; i < engine::kHumanBoneCount; ++i) {
            const auto& b = pose.bones[static_cast<size_t>(i)];
            // The inverse rest matrix takes a vertex into the bone's own space and the current
            // matrix carries it out again, so a bone still at rest yields identity.
            skin[static_cast<size_t>(i)] = BoneMatrix(b.position, b.rotation) * inverseBind[static_cast<size_t>(i)];
        }
    }
}

GhostDriver& AttachGhost(engine::SceneObject& bike, Scripts::Runs::TimedRuns& runs,
                         const std::shared_ptr<engine::Material>& material, const GhostLook& look) {
    engine::Runtime& runtime = bike.GetRuntime();
    engine::ActivationBatch batch(runtime);
    engine::Scene& scene = bike.GetScene();
    auto ghostMaterial = material->Clone();
    ghostMaterial->SetColor("_Color", look.tint);
    ghostMaterial->blend = engine::BlendMode::Alpha;
    ghostMaterial->queue = engine::RenderQueue::Transparent;
    ghostMaterial->castShadows = false;

    // The driver has an object of its own because Place switches the ghost's object off and on.
    engine::SceneObject& driverObject = scene.CreateObject("GhostDriver");
    auto& driver = driverObject.AddComponent<GhostDriver>();
    driver.runs = &runs;
    engine::SceneObject& ghost = scene.CreateObject("Ghost");
    driver.ghost = &ghost;

    std::vector<const engine::Transform*> recorded;
    for (engine::MeshRenderer* r : bike.GetComponentsInChildren<engine::MeshRenderer>()) {
        // Skipped before either list grows, so parts and recorded stay index for index the same.
        if (!r->mesh) continue;
        engine::SceneObject& part = ghost.CreateChild("Ghost" + r->Object().Name());
        auto& copy = part.AddComponent<engine::MeshRenderer>();
        copy.mesh = r->mesh;
        copy.material = ghostMaterial;
        copy.castShadows = false;
        driver.parts.push_back(&part);
        recorded.push_back(&r->GetTransform());
    }
    runs.SetParts(std::move(recorded));

    engine::SceneObject* riderObject = bike.FindChild("Rider");
    auto* humanoid = riderObject ? riderObject->GetComponent<engine::Humanoid>() : nullptr;
    auto figures = bike.GetComponentsInChildren<engine::SkinnedMeshRenderer>();
    // Without both a humanoid and a skinned figure, driver.rider stays null and Place moves only
    // the bike parts.
    if (humanoid && !figures.empty()) {
        engine::ModelPose rest;
        rest.Evaluate(humanoid->GetSkeleton(), engine::Pose());
        for (int i = 0; i < engine::kHumanBoneCount; ++i) {
            const auto b = static_cast<engine::HumanBone>(i);
            driver.inverseBind[static_cast<size_t>(i)] = glm::inverse(BoneMatrix(rest.Position(b), rest.Rotation(b)));
            driver.skin[static_cast<size_t>(i)] = engine::Mat4(1.0f);
        }
        engine::SceneObject& rider = ghost.CreateChild("GhostRider");
        // The figure sits at its own offset under the rider's body object.
        engine::SceneObject& figure = rider.CreateChild("GhostFigure");
        figure.transform.SetLocalPosition(figures.front()->GetTransform().LocalPosition());
        figure.transform.SetLocalRotation(figures.front()->GetTransform().LocalRotation());
        auto& skinned = figure.AddComponent<engine::SkinnedMeshRenderer>();
        skinned.mesh = figures.front()->mesh;
        skinned.material = ghostMaterial;
        skinned.castShadows = false;
        // The renderer gets a pointer into the driver's own array, which Place rewrites, so the
        // driver must outlive this renderer and stay at its address.
        skinned.bones = driver.skin.data();
        skinned.boneCount = engine::kHumanBoneCount;
        driver.rider = &rider;
    }
    // Starts hidden; Place shows it once a ghost is riding.
    ghost.SetActive(false);
    return driver;
}

}  // namespace Content::Visuals
