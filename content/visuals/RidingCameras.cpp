/*
 * Puts together the camera objects of a riding scene and wires them to each other, to the bike and
 * to the input. The free-look drag goes two ways: as movement through the delta provider into the
 * follow camera's axes, and into the chest's point of view, whose turning the chest camera then
 * follows with damping. The three virtual cameras end up in one list on the canvas object, and the
 * brain on the main camera shows the live one. The targets are created before the cameras that
 * point at them, and the list is filled last.
 */
#include "content/visuals/RidingCameras.h"

#include "content/visuals/BikeVisuals.h"
#include "content/visuals/BrainLens.h"
#include "game/input/GameActions.h"
#include "engine/physics/RigidBody.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/FollowBody.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/PerlinShake.h"
#include "engine/camera/ScreenComposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Errors.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/camera/Cameras.h"
#include "game/camera/ChestCameraController.h"
#include "game/camera/ChestCameraPovRotator.h"
#include "game/camera/OrbitCameraController.h"
#include "game/camera/RigDeltaInputProvider.h"
#include "game/input/CameraInputProvider.h"

namespace Content::Visuals {

using engine::SceneObject;
using engine::Vec3;

namespace {

// Position and rotation are in the parent's space, so the child rides along with it.
SceneObject& Child(SceneObject& parent, const char* name, const Vec3& position,
                   const engine::Quat& rotation = engine::Identity()) {
    SceneObject& o = parent.CreateChild(name);
    o.transform.SetLocalPosition(position);
    o.transform.SetLocalRotation(rotation);
    return o;
}

// Each user passes a seed of its own (11 to 13 for the follow rings, 21 for the head, 31 for the
// chest), so their noise does not run in step.
engine::PerlinShakeSettings Shake(uint32_t seed) {
    engine::PerlinShakeSettings s;
    s.profile = engine::NoiseProfile::Handheld();
    // Cameras drives both gains from the speed; standing still is no shake at all.
    s.amplitudeGain = 0.0f;
    s.frequencyGain = 0.0f;
    s.seed = seed;
    return s;
}

}  // namespace

RidingCameraRig BuildRidingCameras(engine::Scene& scene, SceneObject& bike, const BikeVisualObjects& visuals,
                                   const RidingCameraSettings& s) {
    // Stays in scope until the return, so the whole rig is made within one batch; many fields,
    // such as the chest limits and the camera list, are only set after their component has been
    // added.
    engine::ActivationBatch batch(scene.GetRuntime());
    RidingCameraRig rig;
    SceneObject* riderObject = bike.FindChild("Rider");
    // Checked before anything is created, so a bike without a rider leaves the scene unchanged.
    if (!riderObject) throw engine::NotFoundError("The bike has no part 'Rider' for the head and chest cameras");

    // Above every camera and the rider's look logic, which find it by searching upwards.
    if (!bike.GetComponent<Scripts::Input::CameraInputProvider>()) {
        // Added only when missing, so a bike that brings its own provider keeps a single one.
        bike.AddComponent<Scripts::Input::CameraInputProvider>();
    }

    SceneObject& main = scene.CreateObject("Main Camera");
    rig.mainCamera = &main;
    rig.camera = &main.AddComponent<engine::Camera>();
    rig.camera->nearClipPlane = s.nearClip;
    rig.camera->farClipPlane = 1500.0f;
    rig.brain = &main.AddComponent<engine::CameraBrain>();
    auto& lens = main.AddComponent<BrainLens>();
    lens.SpeedBody = bike.GetComponent<engine::RigidBody>();

    // --- follow: an orbit behind the bike ---------------------------------------------------------
    SceneObject& lookPoint = Child(bike, "CameraTarget", Vec3(0.0f, 1.0f, 0.0f));
    SceneObject& followObject = Child(bike, "FollowCamera", Vec3(0.0f, s.followHeight, -s.followRadius));
    auto& follow = followObject.AddComponent<engine::FreeLookCamera>();
    // The same point serves as the centre of the orbit and as the aim, so dragging swings the
    // camera round what it looks at.
    follow.SetFollow(&lookPoint.transform);
    follow.SetLookAt(&lookPoint.transform);
    auto& fs = follow.Settings();
    fs.heading = engine::OrbitHeading::TargetHeading;
    fs.headingDamping = s.followHeadingLag;
    fs.positionDamping = Vec3(0.3f, 0.4f, 0.5f);
    // After 1.5 s without a drag both axes go back by themselves, so the rider need not steer the
    // view back behind the bike.
    fs.headingRecentering.enabled = true;
    fs.headingRecentering.waitTime = 1.5f;
    fs.yAxisRecentering.enabled = true;
    fs.yAxisRecentering.waitTime = 1.5f;
    // Delta input: the drag's movement is a distance, not a rate. Half a screen swings the camera
    // 180 degrees round the bike or from the middle ring to an end.
    follow.XAxis().Settings().speedMode = engine::AxisSpeedMode::InputValueGain;
    follow.YAxis().Settings().speedMode = engine::AxisSpeedMode::InputValueGain;
    // Height and radius of the top, middle and bottom ring. The default settings give 3.2 and
    // 2.52, 1.6 and 4.2, and 0.3 and 3.36 m. The bottom height is fixed, so followHeight has to
    // stay above 0.3 for the rings to keep their order.
    const float rings[3][2] = {{s.followHeight + 1.6f, s.followRadius * 0.6f},
                               {s.followHeight, s.followRadius},
                               {0.3f, s.followRadius * 0.8f}};
    for (int i = 0; i < 3; ++i) {
        engine::OrbitRig& r = follow.GetRig(i);
        // Replaces the whole rig, so the field of view and the stages must be set after it.
        r = engine::OrbitRig(rings[i][0], rings[i][1]);
        r.fovDegrees = s.followFov;
        engine::ScreenComposerSettings aim;
        // Holds the look point a little off the middle of the picture in the vertical.
        aim.screenPosition = engine::Vec2(0.5f, 0.42f);
        aim.horizontalDamping = 0.25f;
        aim.verticalDamping = 0.25f;
        aim.softZoneWidth = 0.6f;
        aim.softZoneHeight = 0.6f;
        r.AddStage<engine::ScreenComposer>(aim);
        r.AddStage<engine::PerlinShake>(Shake(11u + static_cast<uint32_t>(i)));
    }
    auto& delta = followObject.AddComponent<Scripts::Camera::RigDeltaInputProvider>();
    // The horizontal axis counts in degrees and the vertical one in its own short range between
    // the rings, hence the very different scales.
    delta.InputScale = {180.0f, 1.0f, 0.0f};
    // The base provider reads the free-look drag; the delta provider turns it into movement.
    auto* input = scene.GetRuntime().FindService<engine::InputSystem>();
    // Without an input system or this action the provider keeps the sources it has, and the
    // cameras are built all the same. The readers below hold the action by pointer, so it must
    // outlive the provider.
    if (engine::InputAction* movement = input ? input->FindAction(Scripts::Input::GameActions::CameraMovement) : nullptr) {
        delta.SetAxisSource(engine::AxisInputProvider::kAxisX, [movement] { return movement->ReadValue<engine::Vec2>().x; });
        delta.SetAxisSource(engine::AxisInputProvider::kAxisY, [movement] { return movement->ReadValue<engine::Vec2>().y; });
    }
    followObject.AddComponent<Scripts::Camera::OrbitCameraController>();
    rig.follow = &follow;
    // Only the follow camera is handed to the lens; the head and chest cameras keep the field of
    // view set here.
    lens.SpeedCamera = &follow;

    // --- head: the rider's eyes -------------------------------------------------------------------
    SceneObject& headObject = Child(visuals.head ? *visuals.head : *riderObject, "HeadCamera", visuals.eyes,
                                    engine::Euler(s.headPitch, 0.0f, 0.0f));
    // It gets no follow or look-at target: the view comes from the object's own place under the
    // head, or under the rider when the visuals have no head, with the shake on top.
    rig.head = &headObject.AddComponent<engine::VirtualCamera>();
    rig.head->Lens().fovDegrees = s.headFov;
    rig.head->AddStage<engine::PerlinShake>(Shake(21u));

    // --- chest: a point of view the drag turns, followed rigidly, aimed ahead ---------------------
    SceneObject& pov = Child(*riderObject, "ChestPov", visuals.chest);
    auto& rotator = pov.AddComponent<Scripts::Camera::ChestCameraPovRotator>();
    rotator.Limits = s.chestLimits;
    rotator.RecenterSpeed = s.chestRecenterSpeed;
    // A child of the point of view, so turning that swings the aim point round the chest.
    SceneObject& aimPoint = Child(pov, "ChestLookTarget", Vec3(0.0f, -s.chestLookDown, s.chestLookAhead));
    // Placed under the bike and not under the point of view, whose turning should reach the camera
    // only through the damped stages below.
    SceneObject& chestObject = Child(bike, "ChestCamera", Vec3(0.0f));
    auto& chest = chestObject.AddComponent<engine::VirtualCamera>();
    chest.Lens().fovDegrees = s.chestFov;
    chest.SetFollow(&pov.transform);
    chest.SetLookAt(&aimPoint.transform);
    engine::FollowBodySettings body;
    // Locked with no offset and no position damping, the camera sits exactly on the chest point; a
    // lag there would let the view slide off the rider. Only the rotation is smoothed, yaw
    // quickest and roll slowest.
    body.binding = engine::FollowBinding::LockToTarget;
    body.followOffset = Vec3(0.0f);
    body.positionDamping = Vec3(0.0f);
    body.pitchDamping = 0.4f;
    body.yawDamping = 0.25f;
    body.rollDamping = 0.5f;
    chest.AddStage<engine::FollowBody>(body);
    engine::ScreenComposerSettings aim;
    aim.horizontalDamping = 0.2f;
    aim.verticalDamping = 0.3f;
    chest.AddStage<engine::ScreenComposer>(aim);
    chest.AddStage<engine::PerlinShake>(Shake(31u));
    chestObject.AddComponent<Scripts::Camera::ChestCameraController>();
    rig.chest = &chest;

    // The search is by tag, so a canvas that already exists is shared, and a new one is tagged for
    // others to find.
    SceneObject* canvas = scene.GetRuntime().Scenes().FindWithTag("Canvas");
    if (!canvas) {
        canvas = &scene.CreateObject("Canvas");
        canvas->SetTag("Canvas");
    }
    rig.cameras = &canvas->AddComponent<Scripts::Camera::Cameras>();
    // The list and the returned rig point at the same components, which belong to their scene
    // objects, so both are good only as long as those objects live.
    rig.cameras->CameraList = {&follow, rig.head, &chest};
    return rig;
}

}  // namespace Content::Visuals
