/*
 * Tests the ordered list of loop stages and the runtime that walks it, from the bare schedule up
 * to hooks and components attached to stages. A frame runs its opening stages, repeats the
 * fixed-step block once per physics step that has come due, then runs the remaining frame stages.
 * The schedule tests insert stages and check that the fixed block stays in one piece. The fixture
 * tests attach hooks that write to a shared log, call Frame with a chosen duration and compare the
 * log, so the expected lists depend on the fixture's step of 0.02 seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

using namespace engine;

namespace {

std::vector<std::string> StageNames(const LoopSchedule& schedule) {
    std::vector<std::string> names;
    for (const LoopStage& s : schedule.Stages()) names.push_back(s.name);
    return names;
}

TEST(LoopSchedule, DeclaresTheEngineStagesInOrderWithTheirClocks) {
    LoopSchedule schedule;
    EXPECT_EQ(StageNames(schedule),
              (std::vector<std::string>{"PointerInput", "Devices", "Actions", "StepInput", "Gameplay", "Wheels",
                                        "StepAnimation", "PhysicsWorld", "StepRoutines", "StepLate", "StepEnd",
                                        "FrameUpdate", "Animation", "InverseKinematics", "Routines", "Visuals",
                                        "Cameras", "Audio", "UI", "Render", "SceneLoads"}));
    for (const LoopStage& s : schedule.Stages()) {
        const bool fixed = s.clock == StageClock::FixedStep;
        // Fixed stages must fill the range from FirstFixed to LastFixed without a gap, since that
        // range repeats as a unit. Here it runs from StepInput at index 3 to StepEnd at index 10.
        EXPECT_EQ(fixed, schedule.Find(s.name) >= schedule.FirstFixed() && schedule.Find(s.name) <= schedule.LastFixed())
            << s.name;
        EXPECT_EQ(s.runsAtTimeScaleZero, !fixed) << s.name;
    }
    EXPECT_EQ(schedule.At(schedule.Require("Render")).clock, StageClock::UnscaledFrame);
    EXPECT_EQ(schedule.At(schedule.Require("Visuals")).clock, StageClock::ScaledFrame);
}

TEST(LoopSchedule, AddedStagesKeepTheFixedBlockWhole) {
    struct Case {
        const char* anchor;
        bool before;
        StageClock clock;
        bool ok;
    };
    const Case cases[] = {
        {"Wheels", false, StageClock::FixedStep, true},       // inside the block
        {"StepInput", true, StageClock::FixedStep, true},     // at its start
        {"StepEnd", false, StageClock::FixedStep, true},      // at its end
        {"Actions", true, StageClock::FixedStep, false},      // among the frame-start stages
        {"Render", false, StageClock::FixedStep, false},      // among the frame stages
        {"Wheels", false, StageClock::ScaledFrame, false},    // a frame stage inside the block
        {"StepInput", true, StageClock::UnscaledFrame, true}, // just before the block
        {"Render", true, StageClock::UnscaledFrame, true},
    };
    for (const Case& c : cases) {
        // A new schedule for each case, so that an "Extra" left by an earlier case cannot clash by
        // name or shift the indexes.
        LoopSchedule schedule;
        const LoopStage stage{"Extra", c.clock, true};
        if (!c.ok) {
            EXPECT_THROW(c.before ? schedule.InsertBefore(c.anchor, stage) : schedule.InsertAfter(c.anchor, stage),
                         ArgumentError)
                << c.anchor;
            continue;
        }
        const int index = c.before ? schedule.InsertBefore(c.anchor, stage) : schedule.InsertAfter(c.anchor, stage);
        EXPECT_EQ(schedule.Find("Extra"), index);
        // The returned index is the new stage's own place. After Wheels (index 5) it is 6 and
        // Wheels stays put; before StepInput it is 3 and StepInput moves to 4.
        EXPECT_EQ(schedule.Find(c.anchor), c.before ? index + 1 : index - 1);
    }
    LoopSchedule schedule;
    // A name already in the schedule is refused even though the position is valid, because stages
    // are looked up by name.
    EXPECT_THROW(schedule.InsertAfter("Wheels", {"Gameplay", StageClock::FixedStep, false}), ArgumentError);
    EXPECT_THROW(schedule.InsertAfter("Nowhere", {"Extra", StageClock::FixedStep, false}), NotFoundError);
    EXPECT_THROW(schedule.Require("Nowhere"), NotFoundError);
}

// Records the stage of every hook and component call into one log.
struct LoopFixture : ::testing::Test {
    // Declared ahead of the runtime so that it is destroyed after it; the hooks hold on to this
    // fixture and write here.
    std::vector<std::string> log;
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Test");

    void Note(const std::string& stage) {
        // The returned handle is dropped on purpose: the hook stays attached without it, and
        // detaching takes an explicit Remove.
        runtime.Attach(stage, [this, stage] { log.push_back(stage); });
    }
};

class Stepper : public Component {
public:
    // Must be set before the first frame, since the hooks use it without a null check.
    std::vector<std::string>* log = nullptr;
    LoopPlacement Placement() const override {
        // Moves two of the three hooks away from their default stages. The after-frame hook keeps
        // its default, which is why it is logged ahead of the frame hook that now waits for
        // Cameras.
        LoopPlacement p;
        p.physicsStep = stages::kWheels;
        p.frame = stages::kCameras;
        return p;
    }

protected:
    void OnPhysicsStep() override { log->push_back("stepper.step"); }
    void OnFrame() override { log->push_back("stepper.frame"); }
    void OnAfterFrame() override { log->push_back("stepper.after"); }
};

TEST_F(LoopFixture, StagesRunInOrderFixedOnesOncePerStepAndComponentsBeforeHooks) {
    // Attached in a jumbled order, so the order in the log can only come from the schedule.
    for (const char* stage : {"SceneLoads", "Actions", "Wheels", "StepEnd", "Cameras", "Visuals", "StepInput"}) {
        Note(stage);
    }
    scene.CreateObject("o").AddComponent<Stepper>().log = &log;
    runtime.Frame(0.04);  // two steps
    EXPECT_EQ(log, (std::vector<std::string>{"Actions", "StepInput", "stepper.step", "Wheels", "StepEnd",
                                             "StepInput", "stepper.step", "Wheels", "StepEnd", "stepper.after",
                                             "Visuals", "stepper.frame", "Cameras", "SceneLoads"}));
}

// A step knows whether the frame runs another straight after it: what the frame stages bring up
// to date has to be by then.
TEST_F(LoopFixture, EachStepButTheFramesLastKnowsAnotherFollowsBeforeTheFrameStages) {
    std::vector<bool> follows;
    runtime.Attach(stages::kStepEnd, [this, &follows] { follows.push_back(runtime.GetTime().StepFollowsInFrame()); });
    runtime.Attach(stages::kFrameUpdate, [this, &follows] { EXPECT_FALSE(runtime.GetTime().StepFollowsInFrame()); });
    // 0.1 s gives five steps. The next 0.01 s is too short for one and is carried over, so 0.035 s
    // becomes 0.045 s: two steps, with 0.005 s left.
    runtime.Frame(0.1);    // five steps
    runtime.Frame(0.01);   // none
    runtime.Frame(0.035);  // two, with the time left over
    EXPECT_EQ(follows, (std::vector<bool>{true, true, true, true, false, true, false}));
}

TEST_F(LoopFixture, AtTimeScaleZeroOnlyTheStagesThatRunPausedRun) {
    Note("Gameplay");
    Note("FrameUpdate");
    Note("Render");
    runtime.GetTime().SetTimeScale(0.0f);
    runtime.Frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"FrameUpdate", "Render"}));
}

TEST_F(LoopFixture, ARemovedHookStopsAtOnceEvenFromInsideItsStage) {
    // Declared before the first hook because its lambda captures both by reference, while they are
    // filled in only later.
    LoopHookHandle second, late;
    LoopHookHandle first = runtime.Attach("Visuals", [&] {
        log.push_back("first");
        second.Remove();  // removed while its stage runs: it does not run this frame either
        // Attached while its stage runs: from the next frame on.
        if (!late.IsAttached()) late = runtime.Attach("Visuals", [&] { log.push_back("late"); });
    });
    second = runtime.Attach("Visuals", [&] { log.push_back("second"); });
    LoopHookHandle self;
    const std::string name = "self";
    // The handle is captured by reference, as it is assigned only once Attach returns. The name is
    // captured by value, so reading it after Remove shows that the running callback has not been
    // destroyed yet.
    self = runtime.Attach("Render", [&, name] {
        self.Remove();
        log.push_back(name);  // what it holds lives on until it returns
    });
    EXPECT_TRUE(second.IsAttached());
    runtime.Frame(0.02);
    EXPECT_FALSE(second.IsAttached());
    EXPECT_FALSE(self.IsAttached());
    EXPECT_TRUE(first.IsAttached());
    EXPECT_TRUE(late.IsAttached());
    first.Remove();
    first.Remove();                 // twice: nothing
    LoopHookHandle().Remove();      // empty: nothing
    runtime.Frame(0.02);
    // The first frame logs "first" and "self". By the second frame those two and "second" are
    // detached, which leaves only "late".
    EXPECT_EQ(log, (std::vector<std::string>{"first", "self", "late"}));
    EXPECT_THROW(runtime.Attach("Nowhere", [] {}), NotFoundError);
}

TEST_F(LoopFixture, AStageAddedOnARunningLoopRunsInItsPlace) {
    Note("Gameplay");
    Note("Wheels");
    runtime.AddStageAfter("Gameplay", {"Between", StageClock::FixedStep, false});
    // Unlike inserting a duplicate into the schedule directly, repeating the same stage through
    // the runtime is accepted and changes nothing.
    runtime.AddStageAfter("Gameplay", {"Between", StageClock::FixedStep, false});  // again: nothing
    Note("Between");
    runtime.Frame(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"Gameplay", "Between", "Wheels"}));
}

class Misplaced : public Component {
public:
    // Asks for a physics step hook in a frame stage, which AddComponent has to refuse.
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.physicsStep = stages::kRender;
        return p;
    }
};

class Loop1 : public Component {
public:
    // Naming a type that is not present is no error, so this component can be added alone. The
    // cycle closes only when Loop2 arrives, and that is the call that throws.
    LoopPlacement Placement() const override { return {.name = "One", .after = {"Two"}}; }
};
class Loop2 : public Component {
public:
    LoopPlacement Placement() const override { return {.name = "Two", .after = {"One"}}; }
};

TEST_F(LoopFixture, APlacementOnTheWrongClockOrInACycleIsAnError) {
    SceneObject& o = scene.CreateObject("o");
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked for the
    // offending stage.
    try {
        o.AddComponent<Misplaced>();
        FAIL() << "placed a step hook in a frame stage";
    } catch (const ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("'Render', which is not a fixed-step stage"), std::string::npos) << e.what();
    }
    EXPECT_EQ(o.GetComponent<Misplaced>(), nullptr) << "a refused component is not added";
    o.AddComponent<Loop1>();
    EXPECT_THROW(o.AddComponent<Loop2>(), ArgumentError);
    EXPECT_EQ(o.GetComponent<Loop2>(), nullptr);
    runtime.Frame(0.02);  // the loop goes on with the order it had
    EXPECT_NE(o.GetComponent<Loop1>(), nullptr);
}

}  // namespace
