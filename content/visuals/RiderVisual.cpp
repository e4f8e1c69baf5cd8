/*
 * Builds the rider's figure as one skinned mesh and hangs it on the rider. AttachRiderVisual works
 * out the rest pose, BuildRiderMesh sets blocks, tubes and balls at its joint positions, and
 * SkinnedBuilder gives the vertices their bones and weights as each part is added. Positions, bone
 * indices and bone weights grow together, one entry per vertex, so geometry may only be added
 * through the builder. Once attached, the mesh stays fixed and the motion comes from the
 * Humanoid's skinning matrices, which the renderer reads through a pointer.
 */
#include "content/visuals/RiderVisual.h"

#include <algorithm>

#include "content/visuals/MeshKit.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Errors.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace Content::Visuals {

using engine::HumanBone;
using engine::MeshData;
using engine::Vec3;
using engine::Vec4;

namespace {

// Smoothstep: 0 up to e0, 1 from e1 on, with a flat slope at both ends so a blend starts and stops
// without a crease. The two edges must differ, as their distance is the divisor.
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Appends parts one at a time and skins each: a part along a bone from `a` to `b` belongs to
// `bone`, shading into `parent` over its first fifth and into `child` over its last, so joints bend
// without tearing.
class SkinnedBuilder {
public:
    MeshData mesh;

    template <class Build>
    void Part(HumanBone bone, const Vec3& a, const Vec3& b, HumanBone parent, HumanBone child, Build&& build) {
        // Whatever `build` appends from this index on is the new part; earlier vertices already
        // have their weights.
        const size_t first = mesh.positions.size();
        build(mesh);
        const Vec3 ab = b - a;
        // The floor keeps the division finite when both joints lie at the same point.
        const float len2 = std::max(engine::Dot(ab, ab), 1e-8f);
        for (size_t i = first; i < mesh.positions.size(); ++i) {
            // Place along the bone, 0 at `a` and 1 at `b`. It is not clamped: vertices that stick
            // out past a joint get values below 0 or above 1, and the blend ranges reach out to
            // meet them.
            const float s = engine::Dot(mesh.positions[i] - a, ab) / len2;
            // At the far joint, s = 1 gives t = 0.22 / 0.34 = 0.65, Smooth gives 0.71 and the
            // child gets 0.36; it reaches its full half at s = 1.12. Passing the bone itself as
            // parent or child switches off the blend at that end.
            const float toChild = child == bone ? 0.0f : 0.5f * Smooth(0.78f, 1.12f, s);
            const float toParent = parent == bone ? 0.0f : 0.5f * (1.0f - Smooth(-0.12f, 0.22f, s));
            mesh.boneIndices.emplace_back(static_cast<float>(engine::Index(bone)),
                                          static_cast<float>(engine::Index(parent)),
                                          static_cast<float>(engine::Index(child)), 0.0f);
            // The weights add up to 1. The parent's share ends at s = 0.22 and the child's begins
            // at 0.78, so the two never overlap and the bone itself keeps at least half.
            mesh.boneWeights.emplace_back(1.0f - toChild - toParent, toParent, toChild, 0.0f);
        }
    }
    // A part that moves rigidly with one bone.
    template <class Build>
    void Rigid(HumanBone bone, Build&& build) {
        const size_t first = mesh.positions.size();
        build(mesh);
        for (size_t i = first; i < mesh.positions.size(); ++i) {
            // The spare slots name bone 0 but carry no weight, so that bone has no pull on the
            // part.
            mesh.boneIndices.emplace_back(static_cast<float>(engine::Index(bone)), 0.0f, 0.0f, 0.0f);
            mesh.boneWeights.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
        }
    }
};

// Joint positions set where the parts go and how long the tubes are, while thicknesses and block
// sizes are fixed numbers. A skeleton of other proportions therefore stretches the limbs but not
// the hands, feet or chest.
MeshData BuildRiderMesh(const engine::ModelPose& rest, const RiderLook& look) {
    SkinnedBuilder k;
    auto at = [&](HumanBone b) { return rest.Position(b); };
    const Vec3 hips = at(HumanBone::Hips), spine = at(HumanBone::Spine), chest = at(HumanBone::Chest);
    const Vec3 neck = at(HumanBone::Neck), head = at(HumanBone::Head);

    // Torso: shorts over the pelvis, the jersey from the waist to the shoulders.
    k.Rigid(HumanBone::Hips, [&](MeshData& m) {
        MeshKit::Block(m, hips + Vec3(0.0f, 0.02f, -0.01f), Vec3(0.30f, 0.16f, 0.2f), look.shorts);
    });
    // The tube starts near the hips, but its weights are measured from the spine joint: vertices
    // below that joint get a negative s and take up to half their weight from the hips, which
    // keeps the waist joined to the shorts.
    k.Part(HumanBone::Spine, spine, chest, HumanBone::Hips, HumanBone::Chest, [&](MeshData& m) {
        MeshKit::Tube(m, hips + Vec3(0.0f, 0.07f, 0.0f), chest, 0.135f, look.jersey, 10);
    });
    // Chest is also given as the child, so the top of the block stays wholly with the chest; the
    // bend is left to the neck part, which blends into the chest at its base.
    k.Part(HumanBone::Chest, chest, neck, HumanBone::Spine, HumanBone::Chest, [&](MeshData& m) {
        MeshKit::Block(m, (chest + neck) * 0.5f + Vec3(0.0f, 0.0f, 0.01f), Vec3(0.36f, 0.26f, 0.21f), look.jersey);
    });
    k.Part(HumanBone::Neck, neck, head, HumanBone::Chest, HumanBone::Head, [&](MeshData& m) {
        MeshKit::Tube(m, neck - Vec3(0.0f, 0.02f, 0.0f), head + Vec3(0.0f, 0.02f, 0.0f), 0.05f, look.skin, 8);
    });
    // Head, helmet shell with its visor.
    k.Rigid(HumanBone::Head, [&](MeshData& m) {
        MeshKit::Ball(m, head + Vec3(0.0f, 0.09f, 0.01f), 0.1f, look.skin, 10);
        // The shell's centre lies above and behind that of the head ball, so the larger shell
        // covers the crown while skin still shows at the lower front.
        MeshKit::Ball(m, head + Vec3(0.0f, 0.13f, -0.01f), 0.122f, look.helmet, 10);
        MeshKit::Block(m, head + Vec3(0.0f, 0.18f, 0.1f), Vec3(0.19f, 0.025f, 0.09f), look.visor,
                       engine::Euler(-12.0f, 0.0f, 0.0f));
    });

    // Both sides read their own joints from the skeleton, so nothing is mirrored and an uneven
    // rest pose gives an uneven figure.
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
        const bool left = sideIndex == 0;
        auto b = [left](HumanBone l, HumanBone r) { return left ? l : r; };
        const HumanBone shoulder = b(HumanBone::LeftShoulder, HumanBone::RightShoulder);
        const HumanBone upperArm = b(HumanBone::LeftUpperArm, HumanBone::RightUpperArm);
        const HumanBone lowerArm = b(HumanBone::LeftLowerArm, HumanBone::RightLowerArm);
        const HumanBone hand = b(HumanBone::LeftHand, HumanBone::RightHand);
        const HumanBone fingers = b(HumanBone::LeftFingers, HumanBone::RightFingers);
        const HumanBone upperLeg = b(HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg);
        const HumanBone lowerLeg = b(HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg);
        const HumanBone foot = b(HumanBone::LeftFoot, HumanBone::RightFoot);
        const HumanBone toes = b(HumanBone::LeftToes, HumanBone::RightToes);

        k.Part(upperArm, at(upperArm), at(lowerArm), shoulder, lowerArm, [&](MeshData& m) {
            // The ball rounds off the shoulder; its vertices behind the joint lean on the shoulder
            // bone.
            MeshKit::Ball(m, at(upperArm), 0.058f, look.jersey, 8);
            MeshKit::Tube(m, at(upperArm), at(lowerArm), 0.048f, look.jersey, 8);
        });
        k.Part(lowerArm, at(lowerArm), at(hand), upperArm, hand, [&](MeshData& m) {
            MeshKit::Tube(m, at(lowerArm), at(hand), 0.038f, look.skin, 8);
        });
        k.Part(hand, at(hand), at(fingers), lowerArm, fingers, [&](MeshData& m) {
            MeshKit::Block(m, (at(hand) + at(fingers)) * 0.5f, Vec3(0.045f, 0.1f, 0.085f), look.gloves);
        });
        k.Rigid(fingers, [&](MeshData& m) {
            // The offset and size run along the model's axes, not the bone's, so they suit hands
            // that hang down in the rest pose.
            MeshKit::Block(m, at(fingers) + Vec3(0.0f, -0.035f, 0.0f), Vec3(0.04f, 0.08f, 0.08f), look.gloves);
        });

        k.Part(upperLeg, at(upperLeg), at(lowerLeg), HumanBone::Hips, lowerLeg, [&](MeshData& m) {
            MeshKit::Tube(m, at(upperLeg) + Vec3(0.0f, 0.04f, 0.0f), at(lowerLeg), 0.08f, look.shorts, 10);
        });
        k.Part(lowerLeg, at(lowerLeg), at(foot), upperLeg, foot, [&](MeshData& m) {
            // Skin runs to 0.72 of the shin and the sock starts at 0.70, so the overlap leaves no
            // gap. Both tubes belong to one part and share weights measured along the whole shin.
            MeshKit::Tube(m, at(lowerLeg), engine::LerpUnclamped(at(lowerLeg), at(foot), 0.72f), 0.056f, look.skin, 8);
            MeshKit::Tube(m, engine::LerpUnclamped(at(lowerLeg), at(foot), 0.7f), at(foot), 0.05f, look.socks, 8);
        });
        k.Part(foot, at(foot), at(toes), lowerLeg, toes, [&](MeshData& m) {
            const Vec3 ankle = at(foot), tip = at(toes);
            MeshKit::Block(m, (ankle + tip) * 0.5f + Vec3(0.0f, 0.0f, -0.03f), Vec3(0.1f, 0.09f, 0.26f), look.shoes);
        });
    }
    // A member is not moved out by a plain return, so without the move the whole mesh would be
    // copied.
    return std::move(k.mesh);
}

}  // namespace

engine::SceneObject& AttachRiderVisual(engine::SceneObject& rider, std::shared_ptr<engine::Material> material,
                                       const RiderLook& look) {
    auto* humanoid = rider.GetComponent<engine::Humanoid>();
    // Thrown before the child is created, so a failure leaves the rider as it was.
    if (!humanoid) throw engine::NotFoundError("The rider has no Humanoid to draw");
    engine::ModelPose rest;
    // A default Pose stands for the rest pose. The mesh has to be modelled in it, because the
    // skinning matrices carry vertices from there to the current pose.
    rest.Evaluate(humanoid->GetSkeleton(), engine::Pose());
    engine::SceneObject& visual = rider.CreateChild("RiderVisual");
    visual.SetLayer(rider.Layer());
    auto& renderer = visual.AddComponent<engine::SkinnedMeshRenderer>();
    renderer.mesh = std::make_shared<engine::Mesh>(BuildRiderMesh(rest, look), "Rider");
    renderer.material = std::move(material);
    // Not a copy: the Humanoid must outlive this renderer and keep its matrices at the same
    // address. The bone indices in the mesh count into this array.
    renderer.bones = humanoid->SkinMatrices().data();
    renderer.boneCount = engine::kHumanBoneCount;
    return visual;
}

}  // namespace Content::Visuals
