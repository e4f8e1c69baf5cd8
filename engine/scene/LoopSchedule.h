#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The clock a stage runs on.
enum class StageClock {
    FixedStep,      // once per physics step, by the fixed step length (game time)
    ScaledFrame,    // once per frame, by the frame's scaled delta (0 while the game is paused)
    UnscaledFrame,  // once per frame, by real time
};

struct LoopStage {
    std::string name;
    StageClock clock = StageClock::ScaledFrame;
    bool runsAtTimeScaleZero = true;
};

// The stages of the player loop, by name. These are the engine's; the game adds its own between
// them by name, in one place (game/utilities/GameStages.h), and a program may add more (timing
// brackets, for instance).
namespace stages {
inline constexpr std::string_view kPointerInput = "PointerInput";
inline constexpr std::string_view kDevices = "Devices";
inline constexpr std::string_view kActions = "Actions";
inline constexpr std::string_view kStepInput = "StepInput";
inline constexpr std::string_view kGameplay = "Gameplay";
inline constexpr std::string_view kWheels = "Wheels";
inline constexpr std::string_view kStepAnimation = "StepAnimation";
inline constexpr std::string_view kPhysicsWorld = "PhysicsWorld";
inline constexpr std::string_view kStepRoutines = "StepRoutines";
inline constexpr std::string_view kStepLate = "StepLate";
inline constexpr std::string_view kStepEnd = "StepEnd";
inline constexpr std::string_view kFrameUpdate = "FrameUpdate";
inline constexpr std::string_view kAnimation = "Animation";
inline constexpr std::string_view kInverseKinematics = "InverseKinematics";
inline constexpr std::string_view kRoutines = "Routines";
inline constexpr std::string_view kVisuals = "Visuals";
inline constexpr std::string_view kCameras = "Cameras";
inline constexpr std::string_view kAudio = "Audio";
inline constexpr std::string_view kUI = "UI";
inline constexpr std::string_view kRender = "Render";
inline constexpr std::string_view kSceneLoads = "SceneLoads";
}  // namespace stages

// The declared order of the player loop: named stages, each with its clock and whether it runs
// while the time scale is 0. One Runtime::Frame() runs the frame-start stages, then the fixed-step
// stages once per physics step (as many steps as the scaled time allows, none at time scale 0),
// then the frame stages. Within a stage, the components placed there run first (see
// Component::Placement: in creation order, except where one names others it runs after), then the
// hooks attached to the stage, in the order they were attached.
//
// The engine's stages, in order (the game's own, from GameStages.h, are marked +):
//
//  | stage              | clock     | at scale 0 | what runs there                                       |
//  |--------------------|-----------|------------|-------------------------------------------------------|
//  | PointerInput       | unscaled  | yes        | pointer and touch events reach the UI                 |
//  | Devices            | unscaled  | yes        | platform back-ends queue the frame's device events    |
//  | Actions            | unscaled  | yes        | real-time input: events, bindings, action callbacks   |
//  | StepInput          | fixed     | no         | game-time input up to the step's time (scripted rides)|
//  | Gameplay           | fixed     | no         | OnPhysicsStep (default): the bike's loop, centre of   |
//  |                    |           |            | mass, surfaces...                                     |
//  | Wheels             | fixed     | no         | SimWheel: suspension and tyres                        |
//  | + RiderSpring      | fixed     | no         | the rider's body spring                               |
//  | StepAnimation      | fixed     | no         | fixed-step animators (gear and hop events)            |
//  | PhysicsWorld       | fixed     | no         | the world integrates the step; contact callbacks      |
//  | StepRoutines       | fixed     | no         | routines waiting for the next physics step            |
//  | StepLate           | fixed     | no         | OnAfterPhysicsStep (default), fixed-step tweens: what |
//  |                    |           |            | follows the simulated state (input limiters, crank)   |
//  | StepEnd            | fixed     | no         | observers of the finished step (telemetry)            |
//  | FrameUpdate        | scaled    | yes        | OnFrame (default)                                     |
//  | Animation          | scaled    | yes        | frame-time animators                                  |
//  | InverseKinematics  | scaled    | yes        | IK passes that follow the frame's animation           |
//  | Routines           | scaled    | yes        | routines waiting for a frame, then the tweens         |
//  | + RiderPlacement   | scaled    | yes        | the rider's body placed from its spring               |
//  | Visuals            | scaled    | yes        | OnAfterFrame (default): models follow the simulation  |
//  | Cameras            | scaled    | yes        | the camera brain, then what reads its lens            |
//  | Audio              | unscaled  | yes        | sound sources follow the frame                        |
//  | UI                 | unscaled  | yes        | layout and widgets                                    |
//  | Render             | unscaled  | yes        | the frame is drawn                                    |
//  | SceneLoads         | unscaled  | yes        | scene loads and unloads, deferred destruction         |
//
// The fixed-step stages form one block: a stage added between two fixed stages must be fixed too,
// and a fixed stage can only be added inside the block.
class LoopSchedule {
public:
    LoopSchedule();

    const std::vector<LoopStage>& Stages() const { return _stages; }
    // -1 when there is no such stage.
    int Find(std::string_view name) const;
    // NotFoundError naming the stage when there is none.
    int Require(std::string_view name) const;
    const LoopStage& At(int index) const { return _stages[static_cast<size_t>(index)]; }

    // The index range [first, last] of the fixed-step block.
    int FirstFixed() const;
    int LastFixed() const;

    // Adds a stage right after or before a named one and returns its index. ArgumentError for a
    // name already taken or a clock that breaks the fixed-step block; NotFoundError for an
    // unknown anchor. Runtime::AddStageAfter/Before are the forms to use on a running loop.
    int InsertAfter(std::string_view anchor, LoopStage stage);
    int InsertBefore(std::string_view anchor, LoopStage stage);

private:
    int Insert(int index, LoopStage stage);

    std::vector<LoopStage> _stages;
};

}  // namespace engine
