#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorLayerPlayer.h"
#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/HumanoidIK.h"
#include "engine/anim/OnceWarnings.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/scene/Component.h"

namespace engine {

enum class AnimatorUpdateMode {
    Normal,        // the frame's scaled delta time: stops while the game is paused
    UnscaledTime,  // real time: menus and fades that play while the game stands still
    // Every physics step, by the fixed step length, before the world integrates the step: for
    // animators whose states or events change the simulation (the shifter's gear events), so they
    // fire at the same step whatever the frame rate. Stops while the game is paused.
    FixedStep,
};

// Plays an AnimatorController on its object: parameters by name, one state machine per layer,
// animation events that call registered receivers, state behaviours, and the humanoid IK goals.
//
// Once per frame, in its OnFrame (late, so that the gameplay components' OnFrame have written this
// frame's parameters): every layer in order runs its state machine (AnimatorLayerPlayer), then the
// pose stage hook, then the IK pass callbacks for each layer that asks for an IK pass. In the
// FixedStep mode the state machines run once per physics step instead (late in the step, after the
// gameplay components wrote the step's parameters); with a pose stage or an IK stage set, the
// stages and the IK pass then run in the frame only, at the frame's positions.
//
// Disabling the component pauses it: states, parameters and IK goals are kept, and Play still takes
// effect (a respawn puts a state in place before enabling the animator again).
//
// Names that do not exist (parameters, states, layers, event functions, behaviours) are warnings,
// written once per name, and the call does nothing; nothing here throws while playing.
class Animator : public CopyableComponent<Animator> {
public:
    using EventReceiver = std::function<void()>;
    using IKPassCallback = std::function<void(int layer)>;
    using BehaviourFactory = std::function<std::shared_ptr<StateBehaviour>(Animator&)>;

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    // A copy takes the controller and the settings; parameters and states start afresh. Receivers,
    // callbacks and behaviour bindings point at the original's collaborators and stay with it.
    Animator(const Animator& other);

    // After the gameplay components of the frame (or, on the fixed step, after the wheels and
    // before the world integrates the step).
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.physicsStep = stages::kStepAnimation;
        p.frame = stages::kAnimation;
        return p;
    }

    // Replaces the controller: parameters to their defaults, each layer to its default state at 0.
    // Behaviours bound by name are instantiated again for the new states. Refused (with a warning)
    // from inside the animator's own update, whose layers it would pull away.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed < 0.0f ? 0.0f : speed; }

    // One update over `seconds` of animation time. OnFrame passes the frame's delta time (scaled or
    // real, by UpdateMode) times Speed(), OnPhysicsStep the fixed step times Speed() in the
    // FixedStep mode; tools and tests may drive it directly instead.
    void Advance(float seconds);
    // The pose stage and the IK pass for the states as they stand, without advancing them.
    void Evaluate();
    // Parameters back to their defaults, layers to their default states, IK goals cleared.
    void ResetToDefaults();

    // --- parameters ----------------------------------------------------------------------------------
    bool HasParameter(const std::string& name) const { return _parameters.Find(name) >= 0; }
    int ParameterIndex(const std::string& name) const { return _parameters.Find(name); }
    void SetFloat(const std::string& name, float value);
    void SetInt(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInt(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    bool GetTrigger(const std::string& name) const;  // set and not yet consumed
    // Index overloads skip the name lookup for code that writes every frame.
    void SetFloat(int index, float value);
    void SetBool(int index, bool value);

    // --- layers and states ---------------------------------------------------------------------------
    int LayerCount() const { return static_cast<int>(_layers.size()); }
    int GetLayerIndex(const std::string& name) const;  // -1 when absent
    std::string_view GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    AnimatorStateInfo GetNextStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    AnimatorTransitionInfo GetTransitionInfo(int layer) const;
    std::string_view GetCurrentStateName(int layer) const { return GetCurrentStateInfo(layer).Name(); }
    bool IsInState(int layer, std::string_view stateName) const { return GetCurrentStateInfo(layer).IsName(stateName); }

    // Cuts to the state at once. A layer of -1 means the first layer that has a state of that name.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0.0f);

    // --- events and behaviours -----------------------------------------------------------------------
    // Receivers of an event function name, called in the order they were added. Returns an id for
    // RemoveEventReceiver.
    int AddEventReceiver(const std::string& function, EventReceiver receiver);
    void RemoveEventReceiver(int id);
    // States that list `name` in their behaviours get an instance from the factory, now and on every
    // later SetController.
    void BindStateBehaviour(const std::string& name, BehaviourFactory factory);
    // Attaches a behaviour instance from code to one state (until the controller is replaced).
    void AddStateBehaviour(int layer, const std::string& stateName, std::shared_ptr<StateBehaviour> behaviour);

    // --- humanoid IK ---------------------------------------------------------------------------------
    int AddIKPassCallback(IKPassCallback callback);
    void RemoveIKPassCallback(int id);
    // Runs after the state machines and before the IK pass: where a pose evaluator samples the states.
    void SetPoseStage(std::function<void(Animator&)> stage) { _poseStage = std::move(stage); }
    // Runs after the IK pass callbacks: where a solver turns the goals into the final pose.
    void SetIKStage(std::function<void(Animator&)> stage) { _ikStage = std::move(stage); }
    // Whether each frame evaluates the stages again at its own positions, in the FixedStep mode
    // (on unless turned off). That pose is what is drawn: a runtime that draws nothing turns it
    // off, and code that needs the pose at a step evaluates it itself (Evaluate).
    bool FramePoses() const { return _framePoses; }
    void SetFramePoses(bool on) { _framePoses = on; }
    const AnimatorParameters& Parameters() const { return _parameters; }

    HumanoidIK& IK() { return _ik; }
    const HumanoidIK& IK() const { return _ik; }
    void SetIKPosition(IKGoal goal, const Vec3& position) { _ik.SetPosition(goal, position); }
    void SetIKRotation(IKGoal goal, const Quat& rotation) { _ik.SetRotation(goal, rotation); }
    void SetIKPositionWeight(IKGoal goal, float weight) { _ik.SetPositionWeight(goal, weight); }
    void SetIKRotationWeight(IKGoal goal, float weight) { _ik.SetRotationWeight(goal, weight); }
    Vec3 GetIKPosition(IKGoal goal) const { return _ik.Goal(goal).position; }
    Quat GetIKRotation(IKGoal goal) const { return _ik.Goal(goal).rotation; }
    float GetIKPositionWeight(IKGoal goal) const { return _ik.Goal(goal).positionWeight; }
    float GetIKRotationWeight(IKGoal goal) const { return _ik.Goal(goal).rotationWeight; }
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f) {
        _ik.SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
    }
    void SetLookAtPosition(const Vec3& position) { _ik.SetLookAtPosition(position); }

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    uint8_t LoopHooks() const override { return kPhysicsStepHook | kFrameHook; }

private:
    friend class AnimatorLayerPlayer;

    // The states' update, then (when `evaluate`) the pose stage and the IK pass.
    void Advance(float seconds, bool evaluate);
    void DispatchEvent(const std::string& function);
    void EvaluateStages();
    void InstantiateBehaviours(const std::string& name, const BehaviourFactory& factory);
    void WarnUnboundBehaviours();
    // The index of a parameter of `type`, or -1 after warning once.
    int Checked(const std::string& name, AnimatorParameterType type, const char* operation) const;
    // The layer and the index of its state, or {null, -1} after warning once.
    std::pair<AnimatorLayerPlayer*, int> FindState(int layer, const std::string& stateName);
    const AnimatorLayerPlayer* Layer(int layer) const;
    AnimatorLayerPlayer* Layer(int layer);
    std::string Label() const;

    std::shared_ptr<const AnimatorController> _controller;
    AnimatorParameters _parameters;
    std::vector<AnimatorLayerPlayer> _layers;
    AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
    float _speed = 1.0f;
    HumanoidIK _ik;

    struct Receiver {
        int id;
        EventReceiver call;
    };
    std::unordered_map<std::string, std::vector<Receiver>> _receivers;
    std::vector<std::pair<int, IKPassCallback>> _ikCallbacks;
    std::vector<std::pair<std::string, BehaviourFactory>> _behaviourFactories;
    std::function<void(Animator&)> _poseStage;
    std::function<void(Animator&)> _ikStage;
    bool _framePoses = true;
    int _nextId = 1;
    bool _bindingsChecked = false;
    bool _updating = false;
    std::string _objectName;
    mutable OnceWarnings _warnings;
};

}  // namespace engine
