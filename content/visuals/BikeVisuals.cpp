#include "content/visuals/BikeVisuals.h"

#include "content/visuals/RiderVisual.h"
#include "engine/anim/Humanoid.h"

#include "content/visuals/MeshKit.h"
#include "content/visuals/WheelVisual.h"
#include "engine/core/Errors.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/vehicle/SuspensionKinematic.h"
#include "engine/vehicle/SimWheel.h"

namespace Content::Visuals {

using engine::Color;
using engine::MeshData;
using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

namespace {

SceneObject& Part(const SceneObject& parent, const char* name) {
    SceneObject* child = parent.FindChild(name);
    if (!child) throw engine::NotFoundError("The bike has no part '" + std::string(name) + "' under '" + parent.Name() + "'");
    return *child;
}

// Parts smaller than a few centimetres (levers, pedals) leave no shadow worth a draw of its own.
void Draw(SceneObject& object, MeshData data, const std::shared_ptr<engine::Material>& material,
          bool castShadows = true) {
    auto& r = object.AddComponent<engine::MeshRenderer>();
    r.mesh = std::make_shared<engine::Mesh>(std::move(data), object.Name());
    r.material = material;
    r.castShadows = castShadows;
}

SceneObject& Child(SceneObject& parent, const char* name, const Vec3& position = Vec3(0.0f),
                   const Quat& rotation = engine::Identity()) {
    SceneObject& o = parent.CreateChild(name);
    o.SetLayer(parent.Layer());
    o.transform.SetLocalPosition(position);
    o.transform.SetLocalRotation(rotation);
    return o;
}

// A 29-inch wheel about its axle (x): tyre, rim, 24 spokes, hub and a brake rotor on the left.
// `forShadow`: the tyre, rim and hub alone, coarser, for the shadow map, whose texels (centimetres)
// are wider than a spoke and than the full model's facets.
MeshData WheelMesh(float radius, const BikeLook& look, bool forShadow = false) {
    MeshData m;
    const float tyre = 0.032f;
    const int around = forShadow ? 20 : 40;
    MeshKit::Torus(m, radius - tyre, tyre, look.dark, around, forShadow ? 4 : 8);
    const float rimRadius = radius - 2.0f * tyre;
    MeshKit::Torus(m, rimRadius, 0.012f, look.rim, around, forShadow ? 3 : 6);
    MeshKit::Tube(m, Vec3(-0.055f, 0, 0), Vec3(0.055f, 0, 0), 0.022f, look.metal, forShadow ? 6 : 10);
    if (forShadow) return m;
    for (int i = 0; i < 24; ++i) {
        const float a = 2.0f * engine::kPi * static_cast<float>(i) / 24.0f;
        const float side = (i % 2 == 0) ? -0.045f : 0.045f;
        MeshKit::Tube(m, Vec3(side, 0, 0), Vec3(0.0f, rimRadius * std::cos(a), rimRadius * std::sin(a)), 0.0035f,
                      look.metal, 4);
    }
    MeshKit::Disc(m, -0.065f, 0.09f, 0.004f, look.metal);
    return m;
}

}  // namespace

BikeVisualObjects AttachBikeVisuals(SceneObject& bike, std::shared_ptr<engine::Material> material,
                                    const BikeLook& look) {
    engine::ActivationBatch batch(bike.GetRuntime());
    BikeVisualObjects out;

    SceneObject& rear = Part(bike, "RearWheel");
    SceneObject& headTube = Part(bike, "HeadTube");
    SceneObject& steering = Part(headTube, "Steering");
    SceneObject& front = Part(steering, "FrontWheel");
    SceneObject& crank = Part(bike, "Crank");
    SceneObject& riderObject = Part(bike, "Rider");
    auto* rearWheel = rear.GetComponent<engine::SimWheel>();
    auto* frontWheel = front.GetComponent<engine::SimWheel>();
    if (!rearWheel || !frontWheel) throw engine::NotFoundError("The bike's wheel objects carry no SimWheel");

    // --- geometry in the root's frame ------------------------------------------------------------
    const Vec3 headPos = headTube.transform.LocalPosition();
    const Quat rake = headTube.transform.LocalRotation();
    const Vec3 steerUp = engine::Rotate(rake, engine::kUp);
    const Vec3 htBottom = headPos + steerUp * 0.30f;
    const Vec3 htTop = headPos + steerUp * 0.46f;
    const Vec3 bb = crank.transform.LocalPosition();
    // The rear axle at sag: the mount less the travel that the rider's weight leaves extended.
    const float omega = 2.0f * engine::kPi * rearWheel->Settings().springHz;
    const float sag = 9.81f / (omega * omega);
    const float hang = rearWheel->SpringMaxLength() - sag;
    const Vec3 rearAxle = rear.transform.LocalPosition() - engine::kUp * hang;
    const Vec3 pivot = bb + Vec3(0.0f, 0.10f, -0.06f);
    const Vec3 seatTop = bb + Vec3(0.0f, 0.50f, -0.22f);
    const Vec3 topTubeRear = bb + Vec3(0.0f, 0.40f, -0.17f);
    const Vec3 shockFront = bb + Vec3(0.0f, 0.30f, 0.08f);

    // --- front triangle -----------------------------------------------------------------------
    {
        SceneObject& frame = Child(bike, "FrameVisual");
        MeshData m;
        MeshKit::Tube(m, htBottom - steerUp * 0.02f, htTop + steerUp * 0.02f, 0.028f, look.frame, 12);
        MeshKit::Tube(m, bb, htBottom + steerUp * 0.02f, 0.030f, look.frame, 12);
        MeshKit::Tube(m, topTubeRear, htTop - steerUp * 0.02f, 0.024f, look.frame, 12);
        MeshKit::Tube(m, bb, seatTop, 0.022f, look.frame, 12);
        MeshKit::Tube(m, seatTop, seatTop + Vec3(0, 0.10f, -0.04f), 0.015f, look.dark, 8);
        MeshKit::Block(m, seatTop + Vec3(0, 0.11f, -0.06f), Vec3(0.12f, 0.035f, 0.26f), look.dark);
        MeshKit::Tube(m, bb - Vec3(0.05f, 0, 0), bb + Vec3(0.05f, 0, 0), 0.028f, look.frame, 12);
        MeshKit::Tube(m, pivot, bb, 0.026f, look.frame, 8);
        Draw(frame, std::move(m), material);
        out.frame = &frame;
    }

    // --- rear wheel model and swing arm ---------------------------------------------------------
    const float radius = rearWheel->Radius();
    SceneObject& rearModel = Child(bike, "RearWheelVisual", rearAxle);
    Draw(rearModel, WheelMesh(radius, look), material);
    rearModel.GetComponent<engine::MeshRenderer>()->shadowMesh =
        std::make_shared<engine::Mesh>(WheelMesh(radius, look, true), "RearWheelShadow");
    auto& rearPlace = rearModel.AddComponent<WheelVisual>();
    rearPlace.Wheel = rearWheel;
    out.rearWheel = &rearModel;

    {
        SceneObject& pivotPoint = Child(bike, "SwingArmPivot", pivot);
        SceneObject& shock = Child(bike, "ShockVisual", shockFront);
        // The swing arm's frame: origin on the axle, +z towards the pivot.
        const Quat armRest = engine::LookRotation(pivot - rearAxle, engine::kUp);
        const Quat toArm = engine::Inverse(armRest);
        auto local = [&](const Vec3& p) { return engine::Rotate(toArm, p - rearAxle); };
        const float length = engine::Distance(pivot, rearAxle);
        const Vec3 stayTop = local(seatTop + Vec3(0.0f, -0.08f, -0.02f));

        SceneObject& arm = Child(bike, "SwingArmVisual", rearAxle, armRest);
        MeshData m;
        for (float side : {-0.07f, 0.07f}) {
            MeshKit::Tube(m, Vec3(side, 0, 0), Vec3(side * 0.5f, 0, length), 0.017f, look.swingArm, 8);
            MeshKit::Tube(m, Vec3(side, 0, 0), Vec3(side * 0.4f, stayTop.y, stayTop.z), 0.014f, look.swingArm, 8);
        }
        MeshKit::Tube(m, Vec3(-0.04f, stayTop.y, stayTop.z), Vec3(0.04f, stayTop.y, stayTop.z), 0.016f, look.swingArm);
        MeshKit::Tube(m, Vec3(-0.04f, 0, length), Vec3(0.04f, 0, length), 0.02f, look.swingArm);
        Draw(arm, std::move(m), material);
        SceneObject& mount = Child(arm, "ShockMount", Vec3(0.0f, stayTop.y, stayTop.z));

        // The shock is drawn along +z from its front mount to the rear one at rest; the swing
        // arm's placement turns it and stretches z as the rear end moves.
        const Vec3 shockRear = rearAxle + engine::Rotate(armRest, mount.transform.LocalPosition());
        const float shockLength = engine::Distance(shockFront, shockRear);
        shock.transform.SetLocalRotation(engine::LookRotation(shockRear - shockFront, engine::kUp));
        MeshData s;
        MeshKit::Tube(s, Vec3(0), Vec3(0, 0, shockLength * 0.55f), 0.022f, look.dark, 10);
        MeshKit::Tube(s, Vec3(0, 0, shockLength * 0.35f), Vec3(0, 0, shockLength), 0.012f, look.metal, 8);
        Draw(shock, std::move(s), material);

        // The swing arm rides on the rear wheel's model and looks at its pivot; the shock looks at
        // its mount on the arm and stretches to it.
        auto& kinematic = bike.AddComponent<Scripts::Vehicle::SuspensionKinematic>();
        kinematic.FrameRearWheel = &arm;
        kinematic.RearWheelTransform = &rearModel;
        kinematic.FrameRearWheelTarget = &pivotPoint;
        kinematic.SuspensionLinks = {&shock};
        kinematic.SuspensionLinksTargets = {&mount};
        kinematic.Coil = &shock;
        kinematic.CoilTarget = &mount;
        out.swingArm = &arm;
    }

    // --- fork, bar and front wheel (the steering object's frame) --------------------------------
    {
        // The axle moves straight down the wheel's own (upright) suspension, not along the raked
        // steering axis; the stanchions stand where the axle is at sag so the legs telescope over
        // them with only millimetres of offset across the travel.
        const Quat wheelInSteering = front.transform.LocalRotation();
        const Vec3 axleAtSag = engine::Rotate(wheelInSteering, -engine::kUp) * hang;
        const float z0 = axleAtSag.z;
        SceneObject& fork = Child(steering, "ForkVisual");
        MeshData m;
        MeshKit::Tube(m, Vec3(0, 0.28f, 0), Vec3(0, 0.50f, 0), 0.018f, look.metal, 10);
        MeshKit::Block(m, Vec3(0, 0.29f, z0 * 0.5f), Vec3(0.17f, 0.04f, 0.06f + std::abs(z0)), look.dark);
        for (float side : {-0.065f, 0.065f}) {
            MeshKit::Tube(m, Vec3(side, 0.29f, z0), Vec3(side, axleAtSag.y + 0.06f, z0), 0.017f, look.metal, 10);
        }
        // Stem and riser bar, the grips where the levers sit.
        MeshKit::Block(m, Vec3(0, 0.51f, -0.025f), Vec3(0.04f, 0.04f, 0.07f), look.dark);
        MeshKit::Tube(m, Vec3(-0.38f, 0.55f, -0.05f), Vec3(0.38f, 0.55f, -0.05f), 0.011f, look.dark, 8);
        for (float side : {-1.0f, 1.0f}) {
            MeshKit::Tube(m, Vec3(side * 0.28f, 0.55f, -0.05f), Vec3(side * 0.39f, 0.55f, -0.05f), 0.017f, look.dark, 8);
        }
        Draw(fork, std::move(m), material);

        SceneObject& lowers = Child(steering, "ForkLowersVisual", axleAtSag);
        MeshData l;
        for (float side : {-0.065f, 0.065f}) {
            MeshKit::Tube(l, Vec3(side, -0.02f, 0), Vec3(side, 0.32f, 0), 0.023f, look.forkLowers, 10);
        }
        MeshKit::Tube(l, Vec3(-0.065f, 0.26f, 0.02f), Vec3(0.065f, 0.26f, 0.02f), 0.014f, look.forkLowers, 8);
        Draw(lowers, std::move(l), material);

        SceneObject& frontModel = Child(bike, "FrontWheelVisual", headPos + axleAtSag);
        Draw(frontModel, WheelMesh(frontWheel->Radius(), look), material);
        frontModel.GetComponent<engine::MeshRenderer>()->shadowMesh =
            std::make_shared<engine::Mesh>(WheelMesh(frontWheel->Radius(), look, true), "FrontWheelShadow");
        auto& place = frontModel.AddComponent<WheelVisual>();
        place.Wheel = frontWheel;
        place.ForkLowers = &lowers.transform;
        place.SteeringFrame = &steering.transform;
        out.frontWheel = &frontModel;
    }

    // --- levers: blades in the steering frame, under the objects the bike swings ---------------
    for (const char* name : {"LeftBrakeLever", "RightBrakeLever"}) {
        SceneObject& lever = Part(steering, name);
        const float side = lever.transform.LocalPosition().x < 0.0f ? -1.0f : 1.0f;
        // Undo the lever's own rest turn so the blade is modelled in the steering frame.
        SceneObject& blade = Child(lever, "LeverVisual", Vec3(0.0f), engine::Inverse(lever.transform.LocalRotation()));
        MeshData m;
        MeshKit::Block(m, Vec3(0, 0, 0), Vec3(0.03f, 0.03f, 0.035f), look.dark);
        MeshKit::Block(m, Vec3(side * 0.05f, -0.005f, 0.035f), Vec3(0.10f, 0.012f, 0.018f), look.metal);
        Draw(blade, std::move(m), material, false);
    }

    // --- crank arms, chainring and pedals --------------------------------------------------------
    {
        SceneObject& arms = Child(crank, "CrankVisual");
        MeshData m;
        MeshKit::Tube(m, Vec3(-0.09f, 0, 0), Vec3(0.09f, 0, 0), 0.015f, look.metal, 8);
        for (const char* name : {"LeftPedal", "RightPedal"}) {
            const Vec3 p = Part(crank, name).transform.LocalPosition();
            const float x = p.x < 0.0f ? -0.085f : 0.085f;
            MeshKit::Tube(m, Vec3(x, 0, 0), Vec3(x, p.y, p.z), 0.014f, look.dark, 8);
        }
        MeshKit::Disc(m, 0.06f, 0.085f, 0.006f, look.dark);
        Draw(arms, std::move(m), material);
        for (const char* name : {"LeftPedal", "RightPedal"}) {
            SceneObject& pedal = Part(crank, name);
            const float out = pedal.transform.LocalPosition().x < 0.0f ? -1.0f : 1.0f;
            MeshData p;
            MeshKit::Block(p, Vec3(out * 0.05f, 0, 0), Vec3(0.10f, 0.022f, 0.095f), look.dark);
            Draw(pedal, std::move(p), material, false);
        }
    }

    // --- the rider: its skinned figure; the head camera rides on the head bone ----------------------
    out.rider = &AttachRiderVisual(riderObject, material);
    if (auto* humanoid = riderObject.GetComponent<engine::Humanoid>()) out.head = humanoid->BoneObject(engine::HumanBone::Head);
    out.eyes = Vec3(0.0f, 0.1f, 0.06f);
    out.chest = Vec3(0.0f, 1.3f, 0.02f);
    return out;
}

}  // namespace Content::Visuals
