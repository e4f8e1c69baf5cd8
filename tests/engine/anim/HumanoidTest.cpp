// The humanoid body: clips, blends and masks sampled from a library, the two-bone IK with its bend
// hint and the look-at, and the Humanoid on an animator turning states into a solved pose.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Humanoid.h"
#include "engine/anim/HumanoidSolver.h"
#include "engine/core/Errors.h"
#include "tests/engine/anim/AnimTestSupport.h"

namespace {

using engine::AnimationLibrary;
using engine::HumanBone;
using engine::Index;
using engine::Vec3;

// A small upright figure: hips at 1 m, arms and legs hanging straight down.
std::shared_ptr<engine::Skeleton> Figure() {
    // Each rest position is an offset from the parent bone, so heights add up along a chain. For a
    // leg, the hip joint is at 1 - 0.05 = 0.95 m, the knee at 0.50 m and the foot at 0.08 m; the
    // solver test below relies on these lengths.
    auto s = std::make_shared<engine::Skeleton>();
    auto set = [&](HumanBone b, Vec3 p) { (*s)[b].restPosition = p; };
    set(HumanBone::Hips, Vec3(0, 1, 0));
    set(HumanBone::Spine, Vec3(0, 0.1f, 0));
    set(HumanBone::Chest, Vec3(0, 0.2f, 0));
    set(HumanBone::Neck, Vec3(0, 0.2f, 0));
    set(HumanBone::Head, Vec3(0, 0.1f, 0));
    // One pass per side, -1 for left and 1 for right. The sign matters for the bones set out from
    // the middle; those further down a limb hang straight below their parent and have the same
    // offset on both sides.
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0.0f;
        auto b = [left](HumanBone l, HumanBone r) { return left ? l : r; };
        set(b(HumanBone::LeftShoulder, HumanBone::RightShoulder), Vec3(side * 0.05f, 0.15f, 0));
        set(b(HumanBone::LeftUpperArm, HumanBone::RightUpperArm), Vec3(side * 0.12f, 0, 0));
        set(b(HumanBone::LeftLowerArm, HumanBone::RightLowerArm), Vec3(0, -0.3f, 0));
        set(b(HumanBone::LeftHand, HumanBone::RightHand), Vec3(0, -0.28f, 0));
        set(b(HumanBone::LeftFingers, HumanBone::RightFingers), Vec3(0, -0.08f, 0));
        set(b(HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg), Vec3(side * 0.1f, -0.05f, 0));
        set(b(HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg), Vec3(0, -0.45f, 0));
        set(b(HumanBone::LeftFoot, HumanBone::RightFoot), Vec3(0, -0.42f, 0));
        set(b(HumanBone::LeftToes, HumanBone::RightToes), Vec3(0, -0.05f, 0.12f));
    }
    return s;
}

// The numbers are chosen to be easy to check: Bent pitches the spine by 40 degrees and lowers the
// hips by 0.1, so a blend weight reads straight off the result. Rest has a key with no bones and
// gives the rest pose. Fist also bends the spine, though the Hand mask covers only the fingers, so
// that a mask that lets too much through is caught.
constexpr const char* kLibrary = R"({
  "name": "test",
  "poses": {"Bent": {"hips": [0, -0.1, 0], "bones": {"Spine": [40, 0, 0]}}},
  "clips": [
    {"name": "Rest", "keys": [{"t": 0}]},
    {"name": "Bend", "keys": [{"t": 0, "pose": "Bent"}]},
    {"name": "Cycle", "loop": true, "interpolation": "linear",
     "keys": [{"t": 0, "bones": {"Head": [0, 0, 0]}}, {"t": 0.5, "bones": {"Head": [0, 90, 0]}}]},
    {"name": "Fist", "keys": [{"t": 0, "bones": {"RightFingers": [80, 0, 0], "Spine": [-30, 0, 0]}}]}
  ],
  "motions": [
    {"name": "Lean", "blend1d": "Amount", "children": [{"at": 0, "clip": "Rest"}, {"at": 1, "clip": "Bend"}]},
    {"name": "Plane", "blend2d": ["X", "Y"], "children": [{"at": [0, 0], "clip": "Rest"}, {"at": [1, 0], "clip": "Bend"},
                                                          {"at": [0, 1], "clip": "Cycle"}]}
  ],
  "masks": {"Hand": ["RightFingers"]}
})";

// In degrees, like the bone angles in the library text, so results can be compared with it
// directly.
float SpinePitch(const engine::Pose& p) { return engine::EulerAngles(p.rotations[Index(HumanBone::Spine)]).x; }

TEST(AnimationLibrary, ClipsBlendsAndMasksSampleTheirPoses) {
    auto lib = AnimationLibrary::Parse(kLibrary, "test.json");
    float amount = 0.5f, x = 1.0f, y = 0.0f;
    // Stands in for the animator's parameters. It reads the locals by reference, and any name
    // other than Amount and X gets y.
    auto params = [&](const std::string& n) { return n == "Amount" ? amount : n == "X" ? x : y; };
    engine::Pose p;
    // Amount is 0.5, half way between the children at 0 and 1: half of 40 degrees is 20, and half
    // of the -0.1 hips offset is -0.05.
    lib->Sample(lib->FindMotion("Lean"), 0.0, params, p);
    EXPECT_NEAR(SpinePitch(p), 20.0f, 0.5f) << "half way between rest and 40 degrees";
    EXPECT_NEAR(p.hipsOffset.y, -0.05f, 1e-5f);
    // X = 1 and Y = 0 is exactly where Bend sits, so the other two children must get no weight.
    lib->Sample(lib->FindMotion("Plane"), 0.0, params, p);
    EXPECT_NEAR(SpinePitch(p), 40.0f, 0.1f) << "a 2D child at the parameters' point takes it all";
    // A looping clip wraps: 0.25 is half way to the key at 0.5, 0.75 half way back.
    lib->Sample(lib->FindMotion("Cycle"), 1.25, params, p);
    EXPECT_NEAR(engine::EulerAngles(p.rotations[Index(HumanBone::Head)]).y, 45.0f, 0.5f);
    // Past the last key, at 0.5, a loop blends back towards its first key, now at 1.0: 0.75 is
    // half way from 90 degrees to 0, so 45 again.
    lib->Sample(lib->FindMotion("Cycle"), 0.75, params, p);
    EXPECT_NEAR(engine::EulerAngles(p.rotations[Index(HumanBone::Head)]).y, 45.0f, 0.5f);

    // A masked layer moves only its bones.
    engine::Pose base, fist;
    lib->Sample(lib->FindMotion("Fist"), 0.0, params, fist);
    // The base starts at rest and the blend has full weight, so the mask alone decides what moves:
    // the fingers take their 80 degrees and the spine stays at 0 instead of taking Fist's -30.
    base.BlendTowards(fist, 1.0f, lib->FindMask("Hand"));
    EXPECT_NEAR(engine::EulerAngles(base.rotations[Index(HumanBone::RightFingers)]).x, 80.0f, 0.1f);
    EXPECT_NEAR(SpinePitch(base), 0.0f, 1e-4f);
}

TEST(AnimationLibrary, AClipSamplesTheSamePosesToTheBitWithOrWithoutWhatItsKeysKeep) {
    // Sampling skips the blend of the bones that stand still from one key to the next; the poses
    // must be those of the full blend, for the rider's own clips and over every phase.
    auto lib = AnimationLibrary::LoadFile(animtest::AssetPath("assets/animators/RiderClips.json"));
    int moving = 0;
    for (const engine::AnimationClip& clip : lib->clips) {
        engine::AnimationClip full = clip;
        // Clearing the marks on a copy sends its bones through the blend, while the clip in the
        // library keeps its marks and takes the short way. Any difference between the two comes
        // from the skipping alone.
        for (engine::AnimationClip::Key& key : full.keys) key.sameAsNext = 0;
        // The phases run in steps of 0.0065 up to 1.3, past the end of the clip, so what happens
        // beyond the last key is compared as well.
        for (int i = 0; i <= 200; ++i) {
            const double phase = 1.3 * i / 200.0;
            engine::Pose a, b;
            clip.Sample(phase, a);
            full.Sample(phase, b);
            // Compares the bytes, which tells apart values that == would take as equal, such as 0
            // and -0.
            ASSERT_EQ(std::memcmp(a.rotations.data(), b.rotations.data(), sizeof(a.rotations)), 0) << clip.name << " " << phase;
            ASSERT_EQ(a.hipsOffset, b.hipsOffset) << clip.name << " " << phase;
        }
        // A clip with one key has no next key to blend with and proves little. Counting the others
        // keeps the test from passing on a file that holds only still poses.
        if (clip.keys.size() > 1) ++moving;
    }
    EXPECT_GE(moving, 3);  // the pedalling cycles and the hop at least
}

TEST(AnimationLibrary, BadFilesNameTheElementAndTheProblem) {
    // Each text has a single mistake, paired with the part of the message that must name it. A
    // blend child is looked up among the motions, so a missing clip is reported there as an
    // unknown motion.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"clips": [{"name": "A", "keys": [{"t": 0, "bones": {"Tail": [0, 0, 0]}}]}]})", "unknown bone \"Tail\""},
        {R"({"clips": [{"name": "A", "keys": [{"t": 0.5}, {"t": 0.2}]}]})", "increasing time"},
        {R"({"motions": [{"name": "M", "blend1d": "P", "children": [{"at": 0, "clip": "Nope"}]}]})",
         "unknown motion \"Nope\""},
        {R"({"clips": [{"name": "A", "keys": [{"t": 0, "pose": "Missing"}]}]})", "unknown pose \"Missing\""},
        {R"({"clips": [], "extra": 1})", "unknown key \"extra\""},
    };
    for (const auto& [text, problem] : cases) {
        try {
            AnimationLibrary::Parse(text, "bad.json");
            // Reached only when Parse accepts the text. An exception of another type is not caught
            // below and fails the test too.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(problem), std::string::npos) << e.what();
            // The name passed to Parse must be in the message as well, so that a reader can tell
            // which file to open.
            EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
        }
    }
}

TEST(HumanoidSolver, TwoBoneReachesBendsTowardsItsHintAndNeverInverts) {
    auto skeleton = Figure();
    struct Case {
        Vec3 target;
        Vec3 hint;  // ahead of or behind the knee
        bool reachable;
    };
    // The right hip joint is at (0.1, 0.95, 0) and the leg is 0.45 + 0.42 = 0.87 m long. The first
    // two targets are about 0.68 m from the joint and the third about 0.60 m, so they can be met;
    // the last is 1.95 m away and cannot.
    const Case cases[] = {
        {Vec3(0.1f, 0.3f, 0.2f), Vec3(0, 0, 1), true},    // knee forward
        {Vec3(0.1f, 0.3f, 0.2f), Vec3(0, 0, -1), true},   // hint behind: bends backwards as asked
        {Vec3(0.1f, 0.5f, 0.4f), Vec3(0, 0, 1), true},
        {Vec3(0.1f, -1.0f, 0.0f), Vec3(0, 0, 1), false},  // far below: straightens towards it
    };
    for (const Case& c : cases) {
        // TwoBone changes the pose it is given, so each case starts from a newly evaluated rest
        // pose.
        engine::ModelPose pose;
        pose.Evaluate(*skeleton, engine::Pose());
        // The hint is a point, not a direction: 1 m ahead of or behind the knee as it was before
        // solving. It has to be read before the call, which moves the knee.
        const Vec3 knee0 = pose.Position(HumanBone::RightLowerLeg);
        engine::HumanoidSolver::TwoBone(pose, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg,
                                        HumanBone::RightFoot, c.target, knee0 + c.hint, 1.0f);
        const Vec3 hip = pose.Position(HumanBone::RightUpperLeg), knee = pose.Position(HumanBone::RightLowerLeg);
        const Vec3 foot = pose.Position(HumanBone::RightFoot);
        EXPECT_NEAR(engine::Distance(hip, knee), 0.45f, 1e-4f) << "segments keep their lengths";
        EXPECT_NEAR(engine::Distance(knee, foot), 0.42f, 1e-4f);
        if (c.reachable) {
            EXPECT_LT(engine::Distance(foot, c.target), 1e-4f);
            const Vec3 line = engine::Normalized(foot - hip);
            // The part of the hip-to-knee vector at right angles to the line from hip to foot,
            // which is the way the knee sticks out. Without taking the rest away, the slope of the
            // leg itself would count towards the hint.
            const Vec3 bend = (knee - hip) - line * engine::Dot(knee - hip, line);
            EXPECT_GT(engine::Dot(bend, c.hint), 0.0f) << "the joint is on its hint's side";
        } else {
            // Out of reach, only the direction can be met: a dot product above 0.9999 means that
            // the leg points within about 0.8 degrees of the target.
            EXPECT_GT(engine::Dot(engine::Normalized(foot - hip), engine::Normalized(c.target - hip)), 0.9999f);
        }
    }
}

TEST(HumanoidSolver, LookAtTurnsTheHeadOntoTheTargetWithinItsClamp) {
    auto skeleton = Figure();
    engine::LookAtState look;
    look.weight = 1.0f;
    // Half of the turn may go to the body, which the spine check below looks for, and no clamp
    // gets in the way of the 45 degree turn.
    look.bodyWeight = 0.5f;
    look.clampWeight = 0.0f;
    engine::ModelPose pose;
    pose.Evaluate(*skeleton, engine::Pose());
    // Level with the head and as far to the side as ahead, so the turn needed is 45 degrees to one
    // side with no pitch.
    const Vec3 target = pose.Position(HumanBone::Head) + Vec3(5, 0, 5);
    engine::HumanoidSolver::LookAt(pose, look, target);
    const Vec3 forward = engine::Rotate(pose.Rotation(HumanBone::Head), engine::kForward);
    // The head's position is read again after solving, because turning the spine can move it.
    EXPECT_LT(engine::Angle(forward, target - pose.Position(HumanBone::Head)), 0.5f);
    EXPECT_GT(std::fabs(engine::EulerAngles(pose.LocalRotation(HumanBone::Spine)).y), 1.0f) << "the body shares it";

    // Clamped at half: a target behind turns the head 90 degrees at most.
    look.clampWeight = 0.5f;
    // Starts again from rest, as the first look-at left the head and spine turned. The target
    // straight behind asks for 180 degrees, and a clamp of 0.5 allows half of that.
    pose.Evaluate(*skeleton, engine::Pose());
    engine::HumanoidSolver::LookAt(pose, look, pose.Position(HumanBone::Head) + Vec3(0, 0, -5));
    EXPECT_NEAR(engine::Angle(engine::Rotate(pose.Rotation(HumanBone::Head), engine::kForward), engine::kForward), 90.0f,
                1.0f);
}

// The Humanoid on an animator: the state's motion is sampled, the IK goals met, and the skinning
// matrices of a solved pose move the bind pose onto it.
using HumanoidOnAnimator = animtest::AnimatorFixture;

TEST_F(HumanoidOnAnimator, PosesItsBonesFromTheStatesAndTheGoals) {
    // The state's pose names the library's Lean motion, and Amount defaults to 1, so the spine
    // gets Bend's full 40 degrees. The layer needs its IK pass for the callback below to be
    // called.
    Make(R"({"parameters": [{"name": "Amount", "type": "float", "default": 1}],
             "layers": [{"name": "Body", "ikPass": true, "states": [{"name": "Lean", "length": 1, "pose": "Lean", "loop": true}]}]})");
    auto skeleton = Figure();
    engine::Humanoid::CreateBones(object, *skeleton);
    auto& humanoid = object.AddComponent<engine::Humanoid>(skeleton, AnimationLibrary::Parse(kLibrary, "test.json"));
    const Vec3 goal(0.3f, 1.2f, 0.4f);
    // The goals go back to the animated pose before each pass, so the hand's goal and weight have
    // to be set in the callback and not once up front.
    animator->AddIKPassCallback([&](int) {
        animator->SetIKPosition(engine::IKGoal::RightHand, goal);
        animator->SetIKPositionWeight(engine::IKGoal::RightHand, 1.0f);
    });
    runtime.Frame(0.02);
    EXPECT_NEAR(engine::EulerAngles(humanoid.AnimatedPose().LocalRotation(HumanBone::Spine)).x, 40.0f, 0.1f);
    EXPECT_LT(engine::Distance(humanoid.BonePosition(HumanBone::RightHand), goal), 1e-4f);
    EXPECT_LT(engine::Distance(humanoid.BoneObject(HumanBone::RightHand)->transform.Position(), goal), 1e-4f)
        << "the bone objects follow";
    // Skinning: a vertex bound at the rest hand lands on the solved hand.
    engine::ModelPose rest;
    rest.Evaluate(*skeleton, engine::Pose());
    // The matrix undoes the rest pose and applies the solved one, so the rest hand must come out
    // at the solved hand. The 1 in the fourth component makes the translation count.
    const engine::Vec4 skinned = humanoid.SkinMatrices()[Index(HumanBone::RightHand)] *
                                 engine::Vec4(rest.Position(HumanBone::RightHand), 1.0f);
    EXPECT_LT(engine::Distance(Vec3(skinned), humanoid.SolvedPose().Position(HumanBone::RightHand)), 1e-4f);
}

TEST_F(HumanoidOnAnimator, WithoutFramePosesOnlyAnAskedEvaluationPosesTheBones) {
    Make(R"({"parameters": [{"name": "Amount", "type": "float", "default": 1}],
             "layers": [{"name": "Body", "states": [{"name": "Lean", "length": 1, "pose": "Lean", "loop": true}]}]})");
    // The machine is stepped with the fixed step and the frames are told not to pose, so a frame
    // by itself must leave the bone objects untouched.
    animator->SetUpdateMode(engine::AnimatorUpdateMode::FixedStep);
    animator->SetFramePoses(false);
    auto skeleton = Figure();
    engine::Humanoid::CreateBones(object, *skeleton);
    auto& humanoid = object.AddComponent<engine::Humanoid>(skeleton, AnimationLibrary::Parse(kLibrary, "test.json"));
    // Read from the bone's own object, not from a pose kept by the Humanoid, so it shows what was
    // actually written to the scene.
    auto spinePitch = [&] { return engine::EulerAngles(humanoid.BoneObject(HumanBone::Spine)->transform.LocalRotation()).x; };
    runtime.Frame(0.02);
    EXPECT_NEAR(spinePitch(), 0.0f, 0.1f) << "the frames leave the bones alone";
    // Poses the bones during the call from the animator's current state, with no frame in between.
    humanoid.EvaluateNow(*animator);
    EXPECT_NEAR(spinePitch(), 40.0f, 0.1f);
    // Puts the spine back to rest by hand and moves the body. A solve in the next frame would turn
    // the spine to 40 again, so finding it at 0 proves that nothing wrote to it.
    humanoid.BoneObject(HumanBone::Spine)->transform.SetLocalRotation(engine::Identity());
    object.transform.SetPosition(Vec3(1.0f, 0.0f, 0.0f));
    runtime.Frame(0.02);
    EXPECT_NEAR(spinePitch(), 0.0f, 0.1f) << "nor solve them again where the body moved";
    // Turning frame poses back on is enough: the next frame writes the bones again, even though
    // the animator is still in fixed-step mode.
    animator->SetFramePoses(true);
    runtime.Frame(0.02);
    EXPECT_NEAR(spinePitch(), 40.0f, 0.1f);
}

}  // namespace
