#include "content/bike/BikePrefab.h"

#include <cmath>

#include "content/bike/RiderPrefab.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/input/BikeInputProvider.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/ComManager.h"
#include "game/vehicle/Crank.h"
#include "game/vehicle/ShifterEvent.h"
#include "game/vehicle/WheelSurfaceDetector.h"
#include "game/vehicle/steering/Steer.h"

namespace Content {

using engine::SceneObject;
using engine::Vec3;
using Scripts::Vehicle::Bike;

BikeAnimators BikeAnimators::Load(const std::filesystem::path& folder) {
    BikeAnimators a;
    a.shifter = engine::AnimatorControllerLoader::LoadFile(folder / "Shifter.json");
    a.rider = engine::AnimatorControllerLoader::LoadFile(folder / "Rider.json");
    a.riderClips = engine::AnimationLibrary::LoadFile(folder / "RiderClips.json");
    return a;
}

int BikeFrameLayer() {
    return engine::PhysicsLayers::Instance().Add("BikeFrame");
}

namespace {

SceneObject& Child(SceneObject& parent, const char* name, const Vec3& position, const engine::Quat& rotation,
                   const char* tag = nullptr) {
    SceneObject& o = parent.CreateChild(name);
    o.transform.SetLocalPosition(position);
    o.transform.SetLocalRotation(rotation);
    o.SetLayer(parent.Layer());
    if (tag) o.SetTag(tag);
    return o;
}

void AddWheel(SceneObject& o, const BikeTuning& tuning) {
    auto& wheel = o.AddComponent<engine::SimWheel>(tuning.wheel);
    auto& detector = o.AddComponent<Scripts::Vehicle::WheelSurfaceDetector>();
    // Grip is the weighted mean of the surfaces under the tyre. The detector's weights are those
    // of the last step's contact; all zero (airborne, or ground the cache does not know) rides
    // as unpainted ground.
    const auto grip = tuning.surfaceGrip;
    wheel.SetFrictionFactorProvider([&detector, grip](const engine::SimWheelContact&) {
        const auto& w = detector.Weights();
        float sum = 0.0f, weighted = 0.0f;
        for (size_t i = 0; i < w.size(); ++i) {
            sum += w[i];
            weighted += w[i] * grip[i];
        }
        return sum > 0.0f ? weighted / sum : grip[0];
    });
}

// A capsule from `a` to `b` (in the parent's frame) on an object of its own turned along it.
void AddCapsule(SceneObject& parent, const char* name, const Vec3& a, const Vec3& b, float radius) {
    const Vec3 axis = b - a;
    SceneObject& o = Child(parent, name, 0.5f * (a + b), engine::FromToRotation(engine::kUp, engine::Normalized(axis)));
    auto& capsule = o.AddComponent<engine::CapsuleCollider>();
    capsule.SetDirection(1);
    capsule.SetRadius(radius);
    capsule.SetHeight(engine::Magnitude(axis) + 2.0f * radius);
}

// The tyre's shape for falls: one convex disc in the wheel object's y-z plane, its rim reaching
// `tyreRimRadius` from the axle and bevelled to `tyreHalfWidth` each side, as a rounded tyre
// section would be: three sixteen-sided rings (side, rim, side). One shape, so the ground is
// tested against one child per wheel rather than a ring of pieces.
void AddTyreRim(SceneObject& wheel, const BikeTuning& t) {
    constexpr int kSides = 16;
    const float side = t.tyreRimRadius - t.tyreHalfWidth;
    const Vec3 rings[3] = {{-t.tyreHalfWidth, side, side},
                           {0.0f, t.tyreRimRadius, t.tyreRimRadius},
                           {t.tyreHalfWidth, side, side}};
    auto mesh = std::make_shared<engine::TriangleMesh>();
    for (const Vec3& ring : rings) {
        for (int i = 0; i < kSides; ++i) {
            const float a = static_cast<float>(i) * 2.0f * engine::kPi / kSides;
            mesh->vertices.push_back(Vec3(1.0f, -std::cos(a), std::sin(a)) * ring);
        }
    }
    std::vector<int>& tris = mesh->triangles;
    for (int i = 1; i + 1 < kSides; ++i) {
        tris.insert(tris.end(), {0, i + 1, i, 2 * kSides, 2 * kSides + i, 2 * kSides + i + 1});
    }
    for (int ring = 0; ring < 2; ++ring) {
        for (int i = 0; i < kSides; ++i) {
            const int a = ring * kSides + i, b = ring * kSides + (i + 1) % kSides;
            tris.insert(tris.end(), {a, b, b + kSides, a, b + kSides, a + kSides});
        }
    }
    mesh->RecalculateNormals();
    auto& tyre = Child(wheel, "Tyre", Vec3(0.0f), engine::Identity()).AddComponent<engine::MeshCollider>();
    tyre.SetConvex(true);
    tyre.SetSharedMesh(std::move(mesh));
}

}  // namespace

SceneObject& BuildBike(engine::Scene& scene, const Vec3& surfacePoint, const engine::Quat& rotation,
                       const BikeAnimators& animators, const BikeTuning& t) {
    engine::ActivationBatch batch(scene.GetRuntime());
    const engine::Quat identity = engine::Identity();

    // Root on the ground between the contacts with the suspension at sag: the axles sit one tyre
    // radius up, the wheel mounts (top of travel) the travel less the sag above the axles.
    const float omega = 2.0f * engine::kPi * t.wheel.springHz;
    const float sag = 9.81f / (omega * omega);
    const float axleHeight = t.wheel.radius;
    const float mountHeight = axleHeight + t.wheel.springMaxLength - sag;
    const float halfBase = 0.5f * t.wheelBase;

    SceneObject& root = scene.CreateObject("Bike");
    root.SetTag("Bike");
    root.SetLayer(BikeFrameLayer());
    root.transform.SetPositionAndRotation(surfacePoint, rotation);

    // Frame and rider's legs as one box; with the tyres, the bar and the rider's body below it
    // carries a bike that has fallen over. The body's mass, inertia and centre of mass are set,
    // not taken from these shapes.
    auto& frame = root.AddComponent<engine::BoxCollider>();
    frame.SetSize(Vec3(0.12f, 0.35f, 0.95f));
    frame.SetCenter(Vec3(0.0f, 0.25f + axleHeight, 0.0f));
    auto& body = root.AddComponent<engine::RigidBody>();
    body.SetMass(t.mass);
    body.SetInertiaTensor(t.inertia);
    body.SetAngularDrag(0.0f);
    body.SetCenterOfMass(t.comPosition);

    root.AddComponent<Scripts::Input::BikeInputProvider>();
    Bike& bike = root.AddComponent<Bike>();
    using Scripts::Vehicle::Preload;
    bike.Settings = {
        .Aerodynamic = {t.idleCd, t.idleS, t.preloadCd, t.preloadS, t.rho},
        .Drive = {.RingTeeth = t.ringTeeth,
                  .Torque = t.torque,
                  .Gears = t.gears,
                  .MaxFrontBrake = t.maxFrontBrake,
                  .MaxRearBrake = t.maxRearBrake,
                  .FrontBrakeSmoothness = t.frontBrakeSmoothness,
                  .RearBrakeSmoothness = t.rearBrakeSmoothness},
        .Lean = {.MaxLeanAngle = t.maxLeanAngle,
                 .LeanPID = Scripts::Utilities::PID(t.leanKp, t.leanKi, t.leanKd),
                 .WheelBase = t.wheelBase,
                 .CasterAngle = t.casterAngle},
        .Air = {.YawScale = t.yawScale,
                .YawScaleNoPreload = t.yawScaleNoPreload,
                .PitchScale = t.pitchScale,
                .PitchScaleNoFlip = t.pitchScaleNoFlip,
                ._noFlipPitch = t.noFlipPitch,
                .maxWhipYaw = t.maxWhipYaw,
                .maxWhipLean = t.maxWhipLean,
                ._whipPitch = t.whipPitch},
        .Tricks = {.flipPreload = Preload(t.flipPreloadScale, t.flipPreloadSpeed),
                   .spinPreload = Preload(t.spinPreloadScale, t.spinPreloadSpeed)},
        .sideSlipThreshold = t.sideSlipThreshold,
    };

    auto& com = root.AddComponent<Scripts::Vehicle::ComManager>();
    com.ComPosition = t.comPosition;
    com.FrameCOMPosition = t.frameComPosition;
    com.LongitudinalLimit = t.longitudinalLimit;

    SceneObject& rear =
        Child(root, "RearWheel", Vec3(0.0f, mountHeight, -halfBase), identity, "RearWheelCollider");
    AddWheel(rear, t);
    AddTyreRim(rear, t);

    // The steering axis is raked back by the caster angle; the front wheel's own frame is turned
    // back upright, so its suspension runs vertically when the bar is straight and the wheel
    // cambers into the turn as the bar turns about the raked axis.
    SceneObject& headTube =
        Child(root, "HeadTube", Vec3(0.0f, mountHeight, halfBase), engine::Euler(-t.casterAngle, 0.0f, 0.0f));
    SceneObject& steering = Child(headTube, "Steering", Vec3(0.0f), identity);
    auto& steer = steering.AddComponent<Scripts::Vehicle::Steering::Steer>();
    steer._maxSteerAngle = t.maxSteerAngle;
    SceneObject& front = Child(steering, "FrontWheel", Vec3(0.0f), engine::Euler(t.casterAngle, 0.0f, 0.0f),
                               "FrontWheelCollider");
    AddWheel(front, t);
    AddTyreRim(front, t);
    const Vec3 bar(0.0f, 0.55f, -0.05f);
    AddCapsule(steering, "Handlebar", bar - Vec3(0.5f * t.barWidth - t.barRadius, 0.0f, 0.0f),
               bar + Vec3(0.5f * t.barWidth - t.barRadius, 0.0f, 0.0f), t.barRadius);

    // The levers' rest orientations match how the bike turns them: the front lever swings on its
    // x Euler angle, the rear on its y, each turned about its own left axis.
    Child(steering, "LeftBrakeLever", Vec3(-0.3f, 0.55f, -0.05f), engine::Euler(0.0f, 0.0f, 180.0f),
          "LeftBrakeLever");
    Child(steering, "RightBrakeLever", Vec3(0.3f, 0.55f, -0.05f), engine::Euler(0.0f, 0.0f, -90.0f),
          "RightBrakeLever");
    SceneObject& shifter = Child(steering, "Shifter", Vec3(0.25f, 0.53f, -0.06f), identity, "Shifter");
    // Both animators step with the physics: the shifter's gear events change the drive, and the
    // rider's hand layer gates the shift (its hop events will push the bike).
    shifter.AddComponent<engine::Animator>(animators.shifter).SetUpdateMode(engine::AnimatorUpdateMode::FixedStep);
    shifter.AddComponent<Scripts::Vehicle::ShifterEvent>().BikeScript = &bike;

    // Bottom bracket 0.33 m above the ground, 170 mm crank arms.
    SceneObject& crank = Child(root, "Crank", Vec3(0.0f, 0.33f, -0.05f), identity);
    crank.AddComponent<Scripts::Vehicle::Crank>();
    Child(crank, "LeftPedal", Vec3(-0.1f, 0.17f, 0.0f), identity, "LeftPedal");
    Child(crank, "RightPedal", Vec3(0.1f, -0.17f, 0.0f), identity, "RightPedal");

    // The rider's weight is the body's; the rider's shape is part of it too, so a fallen bike lies
    // on the rider's shoulder or head, not on a frame that has gone into the ground.
    SceneObject& riderBody = Child(root, "RiderBody", Vec3(0.0f), identity);
    AddCapsule(riderBody, "Torso", t.riderHips, t.riderShoulders, t.riderTorsoRadius);
    auto& head = Child(riderBody, "Head", t.riderHead, identity).AddComponent<engine::SphereCollider>();
    head.SetRadius(t.riderHeadRadius);

    BuildRider(root, animators.rider, animators.riderClips);
    return root;
}

}  // namespace Content
