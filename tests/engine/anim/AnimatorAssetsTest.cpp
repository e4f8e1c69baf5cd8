/*
 * Loads the shifter and rider controllers from the asset folder and checks that gear changes,
 * hops, pedalling and a manual play out as the bike needs. The first two tests only read the
 * loaded data; the others add animators to scene objects, set parameters, step frames and then
 * read back states, times or event calls. In the gear test GearRequester ties the two animators
 * together: it writes the parameters of both in each physics step and leaves the gear itself to
 * the shifter's events.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Format.h"
#include "tests/engine/anim/AnimTestSupport.h"

using namespace engine;
using animtest::AssetPath;
using animtest::RecordingBehaviour;
using animtest::WarningsContaining;

namespace {

std::shared_ptr<const AnimatorController> Shifter() {
    return AnimatorControllerLoader::LoadFile(AssetPath("assets/animators/Shifter.json"));
}
std::shared_ptr<const AnimatorController> Rider() {
    return AnimatorControllerLoader::LoadFile(AssetPath("assets/animators/Rider.json"));
}

TEST(AnimatorAssets, TheShifterRestsInShifterStaticAndEachShiftRaisesOneGearEvent) {
    auto c = Shifter();
    ASSERT_EQ(c->layers.size(), 1u);
    const AnimatorLayer& base = c->layers[0];
    EXPECT_EQ(base.states[base.defaultState].name, "ShifterStatic");
    for (const auto& [name, type] : std::vector<std::pair<const char*, AnimatorParameterType>>{
             {"Up", AnimatorParameterType::Bool}, {"Down", AnimatorParameterType::Bool}}) {
        const int p = c->FindParameter(name);
        // A name that isn't found must stop the test here, since p is used as an index on the next
        // line.
        ASSERT_GE(p, 0) << name;
        EXPECT_EQ(c->parameters[p].type, type) << name;
    }
    for (const auto& [state, function] : std::vector<std::pair<const char*, const char*>>{
             {"ShifterUp", "AddGear"}, {"ShifterDown", "SubtGear"}}) {
        const int s = base.FindState(state);
        ASSERT_GE(s, 0) << state;
        const AnimatorState& shift = base.states[s];
        EXPECT_NEAR(shift.length, 0.25f, 0.05f);
        EXPECT_FALSE(shift.loop);  // a loop would raise its event again every pass
        ASSERT_EQ(shift.events.size(), 1u) << state;
        EXPECT_EQ(shift.events[0].function, function);
    }
}

TEST(AnimatorAssets, TheRiderDeclaresEveryParameterItsControllerAndTheBikeWrite) {
    using T = AnimatorParameterType;
    const std::vector<std::pair<const char*, T>> expected = {
        {"FrontBrake", T::Float},     {"RearBrake", T::Float},     {"Horizontal", T::Float},   {"Longitudinal", T::Float},
        {"NoFlipPitch", T::Float},    {"TrickPreloaded", T::Bool}, {"Backflip", T::Bool},      {"Frontflip", T::Bool},
        {"LeftSpin", T::Bool},        {"RightSpin", T::Bool},      {"Manual", T::Bool},        {"Stoppie", T::Bool},
        {"Whip", T::Bool},            {"WhipPerc", T::Float},      {"Speed", T::Float},        {"PedallingOffset", T::Float},
        {"HPedalling", T::Float},     {"PedallingMult", T::Float}, {"Pedalling", T::Bool},     {"BothWheelsAir", T::Bool},
        {"SeatedLeftRight", T::Bool}, {"Hop", T::Bool},            {"PreloadHop", T::Bool},    {"SUp", T::Bool},
        {"SDown", T::Bool},
    };
    auto c = Rider();
    for (const auto& [name, type] : expected) {
        const int p = c->FindParameter(name);
        ASSERT_GE(p, 0) << name;
        EXPECT_EQ(c->parameters[p].type, type) << name;
    }
    // Each expected name was found above, so equal sizes mean that the file declares no parameter
    // beyond these 25.
    EXPECT_EQ(c->parameters.size(), expected.size());
    ASSERT_GE(c->layers.size(), 2u);
    EXPECT_TRUE(c->layers[0].ikPass);
    // GearRequester asks for a shift only while layer 1 is in this state, so the rider has to
    // start there for the first shift to be possible.
    EXPECT_EQ(c->layers[1].states[c->layers[1].defaultState].name, "RightBrakeLever");
}

// The bike's side of a gear change, reduced to what the animators see: every physics step it
// requests a shift only while the shifter rests and the rider's hand is on the brake lever, and the
// shifter's gear events move the gear.
class GearRequester : public Component {
public:
    // Neither animator is owned. Both pointers have to be set before the first physics step, which
    // follows them straight away.
    Animator* shifter = nullptr;
    Animator* rider = nullptr;
    // Counted from zero, so six gears run from 0 to 5.
    int gear = 0;
    int gears = 6;
    bool wantUp = false, wantDown = false;
    std::vector<std::pair<double, int>> changes;  // (game time, new gear)

protected:
    void OnPhysicsStep() override {
        // Once either animator has left its rest state, the next step writes false to all four
        // flags. A held wantUp or wantDown therefore becomes a new request only after both are
        // back at rest.
        const bool ready = shifter->IsInState(0, "ShifterStatic") && rider->IsInState(1, "RightBrakeLever");
        // From gear 4 a shift up to 5 is still allowed; at gear 5 the request stays false however
        // long wantUp is held.
        const bool up = ready && wantUp && gear < gears - 1;
        // Up wins when both are wanted, so the animators never see both requests in one step.
        const bool down = !up && ready && wantDown && gear > 0;
        // Written in each step, false values included, because a bool parameter keeps its value
        // until it is set again.
        rider->SetBool("SUp", up);
        rider->SetBool("SDown", down);
        shifter->SetBool("Up", up);
        shifter->SetBool("Down", down);
    }
};

// The base fixture is constructed first, so its scene is ready for these two. The bike and the
// rider each get their own object, as each carries its own animator.
struct AssetFixture : animtest::AnimatorFixture {
    SceneObject& bike = scene.CreateObject("Bike");
    SceneObject& riderObject = scene.CreateObject("Rider");
};

TEST_F(AssetFixture, HeldShiftRequestsClimbAndDescendTheGearsOneAtATime) {
    Animator& shifter = bike.AddComponent<Animator>(Shifter());
    Animator& rider = riderObject.AddComponent<Animator>(Rider());
    // The rider's controller names this behaviour. A plain StateBehaviour is bound to it because
    // the test ends by checking the log for warnings.
    rider.BindStateBehaviour("StateMachineIKManager", [](Animator&) { return std::make_shared<StateBehaviour>(); });
    GearRequester& bikeLogic = bike.AddComponent<GearRequester>();
    bikeLogic.shifter = &shifter;
    bikeLogic.rider = &rider;
    // The receivers are the only code that moves the gear, so a request that never reached its
    // event would leave the gear unchanged.
    shifter.AddEventReceiver("AddGear", [&] {
        ++bikeLogic.gear;
        bikeLogic.changes.emplace_back(runtime.GetTime().GameTime(), bikeLogic.gear);
    });
    shifter.AddEventReceiver("SubtGear", [&] {
        --bikeLogic.gear;
        bikeLogic.changes.emplace_back(runtime.GetTime().GameTime(), bikeLogic.gear);
    });
    // Gathered over all frames with |=, since both animators may be back at rest by the time the
    // loop ends.
    bool shifterLeftRest = false, riderLeftLever = false;

    bikeLogic.wantUp = true;
    for (int i = 0; i < 240; ++i) {  // 4 s at 60 frames per second
        runtime.Frame(1.0 / 60.0);
        shifterLeftRest |= !shifter.IsInState(0, "ShifterStatic");
        riderLeftLever |= !rider.IsInState(1, "RightBrakeLever");
    }
    EXPECT_TRUE(shifterLeftRest);
    EXPECT_TRUE(riderLeftLever);
    // Five shifts lead from gear 0 to gear 5. The limit in GearRequester then stops a sixth,
    // although wantUp is still true and the 4 s leave 0.8 s for each shift.
    ASSERT_EQ(bikeLogic.changes.size(), 5u);
    for (size_t i = 0; i < bikeLogic.changes.size(); ++i) {
        EXPECT_EQ(bikeLogic.changes[i].second, static_cast<int>(i) + 1);
        // A shift takes its 0.25 s throw and the blends either side before the next can start.
        if (i > 0) {
            EXPECT_GE(bikeLogic.changes[i].first - bikeLogic.changes[i - 1].first, 0.25);
        }
    }
    EXPECT_EQ(bikeLogic.gear, 5);

    // wantUp has to be cleared as well: up has priority, so with both held the gear would drop to
    // 4 and climb back to 5 again and again.
    bikeLogic.wantUp = false;
    bikeLogic.wantDown = true;
    for (int i = 0; i < 240; ++i) runtime.Frame(1.0 / 60.0);
    EXPECT_EQ(bikeLogic.gear, 0);
    // The five changes on the way up plus five on the way down.
    EXPECT_EQ(bikeLogic.changes.size(), 10u);
    EXPECT_TRUE(shifter.IsInState(0, "ShifterStatic"));
    EXPECT_EQ(WarningsContaining(""), 0u);
}

TEST_F(AssetFixture, RestoringTheShifterMidShiftReturnsItToRest) {
    Animator& shifter = bike.AddComponent<Animator>(Shifter());
    int added = 0;
    shifter.AddEventReceiver("AddGear", [&] { ++added; });
    shifter.SetBool("Up", true);
    runtime.Frame(0.05);
    // Cleared while the shift is under way, so that the shifter doesn't start another one after it
    // is put back to rest.
    shifter.SetBool("Up", false);
    runtime.Frame(0.05);
    ASSERT_TRUE(shifter.IsInState(0, "ShifterUp"));
    // The shift has been left before its AddGear event was reached. The 0.6 s of frames that
    // follow give a late call time to show up, and none may come.
    shifter.Play("ShifterStatic", 0, 0.0f);
    for (int i = 0; i < 30; ++i) runtime.Frame(0.02);
    EXPECT_TRUE(shifter.IsInState(0, "ShifterStatic"));
    EXPECT_EQ(added, 0);
}

TEST_F(AssetFixture, AHopPushesDownThenLiftsOnceAndTheRiderBlendsToTheAirPose) {
    Animator& rider = riderObject.AddComponent<Animator>(Rider());
    bool forceDown = false;
    std::vector<std::pair<std::string, double>> calls;
    rider.AddEventReceiver("HopDownForce", [&] {
        // This event toggles the push while HopUpForce only clears it, so a second HopDownForce
        // would switch the push off instead of renewing it.
        forceDown = !forceDown;
        calls.emplace_back("HopDownForce", runtime.GetTime().GameTime());
    });
    rider.AddEventReceiver("HopUpForce", [&] {
        forceDown = false;
        calls.emplace_back("HopUpForce", runtime.GetTime().GameTime());
    });
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    };

    rider.SetBool("PreloadHop", true);  // jump started
    frames(30);
    EXPECT_TRUE(rider.IsInState(0, "Preload"));
    rider.SetBool("PreloadHop", false);  // jump performed
    rider.SetBool("Hop", true);
    // Six frames are 0.1 s: the downward push has begun and the lift has not come yet.
    frames(6);
    EXPECT_TRUE(rider.IsInState(0, "Hop"));
    EXPECT_TRUE(forceDown);
    // 0.5 s after the hop was set, both events must have fired once each, in this order.
    frames(24);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "HopDownForce");
    EXPECT_EQ(calls[1].first, "HopUpForce");
    EXPECT_GT(calls[1].second - calls[0].second, 0.1);  // time for the push to compress the suspension
    EXPECT_FALSE(forceDown);

    rider.SetBool("BothWheelsAir", true);  // the lift took the bike off the ground
    frames(30);
    EXPECT_TRUE(rider.IsInState(0, "Air"));
    rider.SetBool("Backflip", true);
    frames(30);
    EXPECT_TRUE(rider.IsInState(0, "Backflip"));
    // Both are cleared before the next frame runs, so the animator sees the landing as one change.
    rider.SetBool("Backflip", false);  // touch-down clears the flags and the air flag together
    rider.SetBool("BothWheelsAir", false);
    frames(30);
    EXPECT_TRUE(rider.IsInState(0, "Riding"));
    // Hop has stayed set since the jump, so this also shows that neither the flip nor the landing
    // raised the hop events again.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AssetFixture, ACancelledJumpReturnsFromThePreloadWithoutHopping) {
    Animator& rider = riderObject.AddComponent<Animator>(Rider());
    int hops = 0;
    // Both events add to the same counter, so a zero at the end rules out the push as well as the
    // lift.
    rider.AddEventReceiver("HopDownForce", [&] { ++hops; });
    rider.AddEventReceiver("HopUpForce", [&] { ++hops; });
    rider.SetBool("PreloadHop", true);
    for (int i = 0; i < 30; ++i) runtime.Frame(1.0 / 60.0);
    // Hop is never set here; releasing the preload alone has to lead back to Riding.
    rider.SetBool("PreloadHop", false);
    for (int i = 0; i < 30; ++i) runtime.Frame(1.0 / 60.0);
    EXPECT_TRUE(rider.IsInState(0, "Riding"));
    EXPECT_EQ(hops, 0);
}

TEST_F(AssetFixture, ThePedallingCycleKeepsPaceWithTheCrank) {
    Animator& rider = riderObject.AddComponent<Animator>(Rider());
    const float rpm = 75.0f;
    rider.SetFloat("Speed", 5.0f);
    // For 75 rpm the parameter becomes 2.03125, which has to make the state pass 1.25 times a
    // second, the rate of the crank.
    rider.SetFloat("PedallingMult", rpm * 0.027083334f);
    rider.SetBool("Pedalling", true);
    for (int i = 0; i < 30; ++i) runtime.Frame(1.0 / 60.0);
    ASSERT_TRUE(rider.IsInState(0, "Pedalling"));
    // Read once the state is running, so the blend into it isn't part of the measurement. The time
    // keeps counting past 1 at each new pass, which is why a difference of 2.5 can be seen.
    const double before = rider.GetCurrentStateInfo(0).normalizedTime;
    for (int i = 0; i < 120; ++i) runtime.Frame(1.0 / 60.0);
    // Two seconds at 75 rpm are 2.5 crank turns: one pass of the state per turn.
    EXPECT_NEAR(rider.GetCurrentStateInfo(0).normalizedTime - before, 2.5, 1e-4);
}

TEST_F(AssetFixture, TheLookFadingBehaviourIsToldWhenAManualStartsAndEnds) {
    Animator& rider = riderObject.AddComponent<Animator>(Rider());
    std::vector<std::string> log;
    // Each behaviour made here writes to this test's log, so the callbacks arrive in one list in
    // the order they happen.
    rider.BindStateBehaviour("StateMachineIKManager", [&](Animator&) { return std::make_shared<RecordingBehaviour>(log); });
    rider.SetFloat("Speed", 5.0f);
    runtime.Frame(1.0 / 60.0);
    rider.SetBool("Manual", true);
    for (int i = 0; i < 30; ++i) runtime.Frame(1.0 / 60.0);
    rider.SetBool("Manual", false);
    for (int i = 0; i < 30; ++i) runtime.Frame(1.0 / 60.0);
    // The whole list is compared, so the return to Riding must not log an entry of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"enter:Manual", "exit:Manual"}));
    EXPECT_TRUE(rider.IsInState(0, "Riding"));
}

}  // namespace
