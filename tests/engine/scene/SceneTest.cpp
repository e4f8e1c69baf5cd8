/*
 * Tests scene objects, component lifecycles, transforms, scene loading, the clock and runtime
 * services through a live Runtime. Most component tests attach a Recorder, advance whole frames
 * and compare the logged hook names with the expected order. Creating and enabling happen while a
 * component is being added to an active object, starting waits for the next frame, and destruction
 * waits for the end of a frame. Asynchronous scene operations likewise progress only while frames
 * run, so the number of Frame calls between checks is part of what those tests assert.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

// Records every hook it receives, into a log shared by a test.
class Recorder : public CopyableComponent<Recorder> {
public:
    // Both arguments have defaults so that a test interested only in counts or lookups can add a
    // Recorder without a log.
    Recorder(std::vector<std::string>* log = nullptr, std::string name = "r") : log(log), name(std::move(name)) {}
    std::vector<std::string>* log;
    std::string name;
    int frames = 0, steps = 0;

protected:
    void Note(const char* what) {
        // Entries have the form name.hook; tests split them at the dot. Without a log nothing is
        // written, but the counters still advance.
        if (log) log->push_back(name + "." + what);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnStart() override { Note("start"); }
    void OnPhysicsStep() override {
        ++steps;
        Note("step");
    }
    void OnFrame() override {
        ++frames;
        Note("frame");
    }
    void OnAfterFrame() override { Note("after"); }
    void OnDestroy() override { Note("destroy"); }
};

// Names itself for others to order against.
class Named : public Recorder {
public:
    using Recorder::Recorder;
    LoopPlacement Placement() const override {
        LoopPlacement p;
        // Matched by other placements as a string, so it must agree with the name that AfterNamed
        // lists.
        p.name = "Named";
        return p;
    }
};

// Runs after "Named" in every stage it shares with it.
class AfterNamed : public Recorder {
public:
    using Recorder::Recorder;
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.after = {"Named"};
        return p;
    }
};

// Finds its sibling by tag when it is created.
class Seeker : public Component {
public:
    SceneObject* found = nullptr;

protected:
    // Runs while the object is being created, so it finds only objects that already exist and are
    // tagged at that moment.
    void OnCreate() override { found = GetRuntime().Scenes().FindWithTag("Target"); }
};

struct SceneFixture : ::testing::Test {
    // Declared first so it outlives the runtime: components still log while the runtime tears down.
    std::vector<std::string> log;
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Test");
};

TEST_F(SceneFixture, LifecycleOrderWithinOneFrame) {
    SceneObject& o = scene.CreateObject("a");
    o.AddComponent<Recorder>(&log, "a");
    // Both hooks run inside AddComponent, before any frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.create", "a.enable"}));
    log.clear();
    runtime.Frame(0.02);
    // Start comes before the first physics step and frame; the step before the frame updates.
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.step", "a.frame", "a.after"}));
}

TEST_F(SceneFixture, CreationOrderExceptWhereATypeRunsAfterANamedOne) {
    SceneObject& o = scene.CreateObject("a");
    // Added first on purpose: creation order alone would put it at the front, so ending up last
    // can only come from its placement.
    o.AddComponent<AfterNamed>(&log, "after");
    o.AddComponent<Recorder>(&log, "first");
    o.AddComponent<Named>(&log, "named");
    o.AddComponent<Recorder>(&log, "second");
    runtime.Frame(0.02);
    for (const char* hook : {".step", ".frame", ".after"}) {
        std::vector<std::string> seen;
        for (auto& e : log) {
            // The hook text includes the dot, so the component named "after" is not mistaken for
            // the hook of that name: "after.step" does not end in ".after".
            if (e.ends_with(hook)) seen.push_back(e.substr(0, e.find('.')));
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"first", "named", "second", "after"})) << hook;
    }
}

// Declares that it only takes the frame hook; the loop must not call the others.
class FrameOnly : public Recorder {
public:
    using Recorder::Recorder;
    // The result is a set of hook flags that the loop consults. It covers the per-step and
    // per-frame calls only; create, enable, start and destroy come regardless.
    uint8_t LoopHooks() const override { return kFrameHook; }
};

TEST_F(SceneFixture, TheLoopCallsOnlyTheHooksATypeDeclares) {
    SceneObject& o = scene.CreateObject("a");
    FrameOnly& onlyFrame = o.AddComponent<FrameOnly>(&log, "f");
    Recorder& all = o.AddComponent<Recorder>(&log, "all");
    // Two steps in one frame, so the unrestricted Recorder counts two steps while the other one
    // counts none.
    runtime.Frame(0.04);
    EXPECT_EQ(onlyFrame.frames, 1);
    EXPECT_EQ(onlyFrame.steps, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "f.after"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "f.start"), 1);  // the lifecycle is unaffected
    EXPECT_EQ(all.steps, 2);
    runtime.Destroy(o);
    runtime.Frame(0.02);
    // Also shows that a component with a reduced set of hooks is taken out of the runtime's lists
    // like any other.
    EXPECT_EQ(runtime.ComponentCount(), 0u);
}

TEST_F(SceneFixture, DisabledComponentStartsOnlyWhenEnabled) {
    SceneObject& o = scene.CreateObject("a");
    Recorder& r = o.AddComponent<Recorder>(&log, "a");
    // The component has already been created and enabled by now. Disabling it before the first
    // frame only holds back its start, which then comes once, in the first frame where it is
    // enabled.
    r.SetEnabled(false);
    runtime.Frame(0.02);
    EXPECT_EQ(r.frames, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.start"), 0);
    r.SetEnabled(true);
    runtime.Frame(0.02);
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.start"), 1);
}

TEST_F(SceneFixture, InactiveObjectDefersCreationAndHidesFromFind) {
    SceneObject& parent = scene.CreateObject("parent");
    parent.SetActive(false);
    SceneObject& child = parent.CreateChild("child");
    child.SetTag("T");
    // The object's own flag is on but its parent is inactive, so the component is attached without
    // any hook being called.
    child.AddComponent<Recorder>(&log, "c");
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_EQ(runtime.Scenes().FindWithTag("T"), nullptr);
    // Activating the parent reaches down to the child at once: the postponed create and enable run
    // inside this call, without a frame.
    parent.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c.create", "c.enable"}));
    EXPECT_EQ(runtime.Scenes().FindWithTag("T"), &child);
    parent.SetActive(false);
    EXPECT_EQ(log.back(), "c.disable");
}

TEST_F(SceneFixture, BatchLetsCreationSeeEveryObject) {
    Seeker* seeker;
    {
        // Holds back activation until the end of this scope. Without it the seeker would search
        // inside AddComponent, before the target exists, and find nothing.
        ActivationBatch batch(runtime);
        seeker = &scene.CreateObject("seeker").AddComponent<Seeker>();
        scene.CreateObject("target").SetTag("Target");
    }
    ASSERT_NE(seeker->found, nullptr);
    EXPECT_EQ(seeker->found->Name(), "target");
}

TEST_F(SceneFixture, FindAllByTagInSceneOrder) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    SceneObject& a1 = a.CreateChild("a1");
    for (SceneObject* o : {&a, &b, &a1}) o->SetTag("Wheel");
    auto found = runtime.Scenes().FindAllWithTag("Wheel");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], &a);
    EXPECT_EQ(found[1], &a1);  // depth-first: a's child before the next root
    EXPECT_EQ(found[2], &b);
}

TEST_F(SceneFixture, ComponentLookupsOnChildrenAndAncestors) {
    SceneObject& root = scene.CreateObject("root");
    SceneObject& mid = root.CreateChild("mid");
    SceneObject& leaf = mid.CreateChild("leaf");
    Recorder& onRoot = root.AddComponent<Recorder>();
    Named& onLeaf = leaf.AddComponent<Named>();
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &onLeaf);  // itself first (Named is a Recorder)
    EXPECT_EQ(mid.GetComponentInParent<Recorder>(), &onRoot);
    EXPECT_EQ(root.GetComponentInChildren<Named>(), &onLeaf);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 2u);
    // Lookups below an inactive object skip its components unless the optional argument asks for
    // them.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Named>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Named>(true), &onLeaf);
}

TEST_F(SceneFixture, TransformHierarchyAndReparenting) {
    SceneObject& parent = scene.CreateObject("parent");
    parent.transform.SetPosition({10, 0, 0});
    // A quarter turn about the up axis takes local +z to world +x, so the child one metre ahead
    // stands at 10 + 1 = 11.
    parent.transform.SetRotation(AngleAxis(90, kUp));
    SceneObject& child = parent.CreateChild("child");
    child.transform.SetLocalPosition({0, 0, 1});  // one metre along the parent's forward (= world +x)
    Vec3 p = child.transform.Position();
    EXPECT_NEAR(p.x, 11.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    child.SetParent(nullptr);  // keeps the world pose
    EXPECT_NEAR(child.transform.Position().x, 11.0f, 1e-5f);
    EXPECT_NEAR(Angle(child.transform.Rotation(), AngleAxis(90, kUp)), 0.0f, 1e-3f);
    // An object cannot be its own parent, as the walk up the ancestors would never end.
    EXPECT_THROW(parent.SetParent(&parent), ArgumentError);
}

TEST_F(SceneFixture, HierarchyVersionChangesWhenAnyAncestorIsWritten) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = a.CreateChild("b");
    SceneObject& other = scene.CreateObject("other");
    // Something that caches a world pose can compare this number instead of the whole chain. It
    // must change for a write to the object or to an ancestor, and for a new parent.
    uint64_t v = b.transform.HierarchyVersion();
    other.transform.SetPosition({1, 0, 0});
    EXPECT_EQ(b.transform.HierarchyVersion(), v);  // unrelated objects leave it alone
    a.transform.SetLocalRotation(AngleAxis(10, kUp));
    EXPECT_NE(b.transform.HierarchyVersion(), v);
    v = b.transform.HierarchyVersion();
    b.SetParent(&other);  // a new chain, even with the world pose kept
    EXPECT_NE(b.transform.HierarchyVersion(), v);
    v = b.transform.HierarchyVersion();
    other.transform.SetLocalScale({2, 2, 2});
    EXPECT_NE(b.transform.HierarchyVersion(), v);
}

// The one-walk reads give the very values of the per-property reads (the ride's telemetry relies
// on it), down a deep chain of turned, moved and scaled links.
TEST_F(SceneFixture, PosesReadInOneWalkMatchTheTransformsOwnReads) {
    std::vector<SceneObject*> chain{&scene.CreateObject("link0")};
    // Twelve links in all. Links 4 and 8 also get uneven scales, so that rotation and scale
    // interact further down the chain.
    for (int i = 1; i < 12; ++i) {
        SceneObject& o = chain.back()->CreateChild("link" + std::to_string(i));
        o.transform.SetLocalPosition({0.3f * i, 1.0f / i, -0.7f});
        o.transform.SetLocalRotation(AngleAxis(17.0f * i, Normalized(Vec3(1.0f, i, 0.5f))));
        if (i % 4 == 0) o.transform.SetLocalScale({1.1f, 0.9f, 1.3f});
        chain.push_back(&o);
    }
    chain[0]->transform.SetPosition({5.0f, 2.0f, -3.0f});
    WorldPoses poses;
    // Passes that forget everything and passes that keep what the last ones worked out, with links
    // written, reparented or left alone in between: the same values either way.
    SceneObject& side = scene.CreateObject("side");
    side.transform.SetPosition({-1.0f, 4.0f, 0.5f});
    // One edit after each of the first six passes; the second is empty so that one pass meets an
    // untouched chain. The false given to SetParent keeps the local values instead of the world
    // pose, so the link really moves.
    const std::function<void()> between[] = {
        [&] { chain[5]->transform.SetLocalRotation(AngleAxis(40.0f, kUp)); },
        [&] {},
        [&] { chain[0]->transform.SetPosition({5.0f, 2.5f, -3.0f}); },
        [&] { chain[11]->SetParent(&side, false); },
        [&] { side.transform.SetLocalScale({1.0f, 2.0f, 1.0f}); },
        [&] {
            chain[11]->SetParent(chain[10], false);
            chain[11]->transform.SetLocalPosition({0.1f, 0.2f, 0.3f});
        },
    };
    for (int pass = 0; pass < 8; ++pass) {
        // The first two passes start from nothing. From the third on, earlier results are kept, so
        // the pose reader has to notice by itself which links have changed.
        if (pass < 2) {
            poses.Clear();
        } else {
            poses.NextPass();
        }
        for (size_t i = 0; i < chain.size(); ++i) {
            // Down the chain, or up it (each read working out the links above first).
            const SceneObject* o = chain[pass % 2 ? chain.size() - 1 - i : i];
            const Transform& t = o->transform;
            const WorldPose walked = t.Pose(), shared = poses.Of(t);
            // Compared for exact equality and not within a tolerance: all three ways of reading
            // must give identical floats.
            EXPECT_EQ(walked.position, t.Position()) << o->Name();
            EXPECT_EQ(walked.rotation, t.Rotation()) << o->Name();
            EXPECT_EQ(walked.scale, t.LossyScale()) << o->Name();
            EXPECT_EQ(shared.position, walked.position) << o->Name();
            EXPECT_EQ(shared.rotation, walked.rotation) << o->Name();
            EXPECT_EQ(shared.scale, walked.scale) << o->Name();
        }
        // There are six edits for eight passes. The last two passes read the same state, first
        // down the chain and then up it.
        if (pass < 6) between[pass]();
    }
    // The version below an ancestor leaves the ancestor's own writes out.
    const uint64_t below = chain[11]->transform.HierarchyVersionBelow(chain[3]->transform);
    // Writes to link 3 itself and to link 2 above it must not count, while the later write to link
    // 7, which lies between link 3 and link 11, must.
    chain[2]->transform.SetLocalPosition({1.0f, 0.0f, 0.0f});
    chain[3]->transform.SetLocalPosition({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(chain[11]->transform.HierarchyVersionBelow(chain[3]->transform), below);
    chain[7]->transform.SetLocalPosition({1.0f, 0.0f, 0.0f});
    EXPECT_NE(chain[11]->transform.HierarchyVersionBelow(chain[3]->transform), below);
}

TEST_F(SceneFixture, DestroyIsDeferredToTheEndOfTheFrame) {
    SceneObject& o = scene.CreateObject("doomed");
    o.AddComponent<Recorder>(&log, "d");
    o.CreateChild("kid").AddComponent<Recorder>(&log, "k");
    runtime.Frame(0.02);
    log.clear();
    runtime.Destroy(o);
    // Destroy only marks the object. It and its child still count until the frame has run, so
    // references to them stay usable until then.
    EXPECT_EQ(scene.ObjectCount(), 2u);
    runtime.Frame(0.02);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    // Both are disabled before either is destroyed.
    std::vector<std::string> tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"d.disable", "k.disable", "d.destroy", "k.destroy"}));
    EXPECT_EQ(runtime.ComponentCount(), 0u);
}

TEST_F(SceneFixture, InstantiateCopiesChildrenAndComponents) {
    SceneObject& tpl = scene.CreateObject("Bike");
    tpl.SetTag("Bike");
    tpl.AddComponent<Recorder>(&log, "tpl");
    SceneObject& wheel = tpl.CreateChild("Wheel");
    wheel.transform.SetLocalPosition({0, 0, 0.6f});
    // Drops the template's own create and enable, so whatever is logged from here on comes from
    // the copy.
    log.clear();
    SceneObject& copy = runtime.Scenes().Instantiate(tpl, scene);
    EXPECT_EQ(copy.Tag(), "Bike");
    ASSERT_EQ(copy.Children().size(), 1u);
    EXPECT_EQ(copy.Children()[0]->transform.LocalPosition().z, 0.6f);
    ASSERT_NE(copy.GetComponent<Recorder>(), nullptr);
    EXPECT_NE(copy.GetComponent<Recorder>(), tpl.GetComponent<Recorder>());
    // The copy logs under the name "tpl" because the component's fields, log pointer included,
    // were copied along with it.
    EXPECT_EQ(log, (std::vector<std::string>{"tpl.create", "tpl.enable"}));
    SceneObject& other = scene.CreateObject("plain");
    other.AddComponent<Seeker>();  // not copyable
    // Seeker derives directly from Component and not from CopyableComponent, so the object cannot
    // be duplicated, and the call reports this instead of leaving the component out.
    EXPECT_THROW(runtime.Scenes().Instantiate(other, scene), ArgumentError);
}

TEST(SceneManagerTest, AsyncLoadCompletesOverLaterFramesAndUnloadSwitchesActive) {
    Runtime runtime;
    int built = 0;
    runtime.Scenes().Register("Init", [](Scene& s) { s.CreateObject("init"); });
    runtime.Scenes().Register("Loading", [&](Scene& s) {
        ++built;
        s.CreateObject("spinner").SetTag("Spinner");
    });
    // Build indexes follow the order of registration from 0: "Init" is 0 and "Loading" is 1.
    EXPECT_EQ(runtime.Scenes().BuildIndexOf("Loading"), 1);
    Scene& init = runtime.Scenes().LoadScene("Init");
    EXPECT_EQ(runtime.Scenes().ActiveScene(), &init);

    // The call only queues the load. The first frame builds the scene, and the operation reports
    // done one frame later, so code that waits on it never sees a half-built scene.
    SceneOperation op = runtime.Scenes().LoadSceneAsync("Loading");
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(op.IsDone());
    runtime.Frame(0.016);
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(op.IsDone());
    runtime.Frame(0.016);
    EXPECT_TRUE(op.IsDone());
    EXPECT_EQ(op.Progress(), 1.0f);

    SceneObject& keeper = runtime.Scenes().CreateObject("keeper");
    // Marks the object to survive scene changes, so it must still be found after the first scene
    // has been unloaded.
    runtime.Scenes().KeepAcrossLoads(keeper);
    SceneOperation unload = runtime.Scenes().UnloadSceneAsync(init);
    runtime.Frame(0.016);
    EXPECT_TRUE(unload.IsDone());
    ASSERT_NE(runtime.Scenes().ActiveScene(), nullptr);
    // Unloading the active scene makes a remaining one active, so the active scene does not stay
    // null or refer to the removed one.
    EXPECT_EQ(runtime.Scenes().ActiveScene()->Name(), "Loading");
    EXPECT_NE(runtime.Scenes().FindByName("keeper"), nullptr);
    EXPECT_THROW(runtime.Scenes().LoadSceneAsync("Nowhere"), NotFoundError);
}

TEST(TimeTest, FixedStepsFollowScaledTimeAndAreCapped) {
    Runtime runtime(0.02);
    Scene& scene = runtime.Scenes().CreateScene("T");
    Recorder& r = scene.CreateObject("r").AddComponent<Recorder>();
    for (int i = 0; i < 50; ++i) runtime.Frame(0.02);
    EXPECT_EQ(r.steps, 50);
    EXPECT_NEAR(runtime.GetTime().GameTime(), 1.0, 1e-9);

    runtime.GetTime().SetTimeScale(0);
    for (int i = 0; i < 10; ++i) runtime.Frame(0.02);
    EXPECT_EQ(r.steps, 50);
    EXPECT_NEAR(runtime.GetTime().GameTime(), 1.0, 1e-9);
    // 50 frames plus 10 paused ones, at 0.02 s each, make 1.2 s of real time while game time stays
    // at 1.0.
    EXPECT_NEAR(runtime.GetTime().RealTime(), 1.2, 1e-9);
    EXPECT_EQ(runtime.GetTime().DeltaTime(), 0.0f);

    runtime.GetTime().SetTimeScale(1);
    runtime.Frame(2.0);  // a stalled frame simulates at most the maximum frame time
    // The 2 s are cut to 0.1 s, which is five steps on top of 50. Without the cap one stall would
    // ask for 100 steps.
    EXPECT_EQ(r.steps, 55);

    runtime.GetTime().SetTimeScale(0.5f);
    for (int i = 0; i < 4; ++i) runtime.Frame(0.02);
    // At half speed each 0.02 s frame adds 0.01 s of game time, so four frames make two steps.
    EXPECT_EQ(r.steps, 57);
}

TEST(SceneManagerTest, StagedLoadRunsItsStepsOverLaterFramesAndHoldsBackLaterLoads) {
    Runtime runtime;
    runtime.Scenes().SetStepBudgetSeconds(0.0);  // one step a frame
    std::vector<std::string> log;
    bool workerDone = false;
    runtime.Scenes().RegisterStaged("Heavy", [&](Scene& s) {
        s.CreateObject("root");
        SceneLoadPlan plan;
        // A step returns true when it is finished and false to be called again in a later frame.
        // Returning false is how a plan waits without blocking the loop.
        plan.Then([&] { return workerDone; });  // waits for a worker
        plan.Then([&] {
            // Runs after the builder has returned. The scene is held by reference, so it has to
            // outlive the plan.
            s.CreateObject("terrain");
            log.push_back("terrain");
            return true;
        });
        plan.Then([&] {
            log.push_back("features");
            return true;
        });
        return plan;
    });
    runtime.Scenes().Register("After", [&](Scene& s) {
        log.push_back("after");
        s.CreateObject("after");
    });
    // Staged and ordinary scenes share one numbering, so "Heavy" took index 0.
    EXPECT_EQ(runtime.Scenes().BuildIndexOf("After"), 1);

    SceneOperation heavy = runtime.Scenes().LoadSceneAsync("Heavy");
    SceneOperation after = runtime.Scenes().LoadSceneAsync("After");
    // This frame runs the builder itself, which creates the root and hands over the plan. The
    // small progress value shows that the scene exists while its steps are still pending.
    runtime.Frame(0.016);
    EXPECT_TRUE(runtime.Scenes().IsStaging());
    EXPECT_FLOAT_EQ(heavy.Progress(), 0.1f);
    for (int i = 0; i < 3; ++i) runtime.Frame(0.016);
    EXPECT_TRUE(log.empty());  // the worker is not done: no step past it, and "After" waits
    workerDone = true;
    // The first of these two frames passes the waiting step and the second builds the terrain, as
    // the zero budget allows one step per frame.
    runtime.Frame(0.016);
    runtime.Frame(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"terrain"}));
    EXPECT_FALSE(heavy.IsDone());
    runtime.Frame(0.016);  // the last step; "After" is built in the same frame
    EXPECT_EQ(log, (std::vector<std::string>{"terrain", "features", "after"}));
    runtime.Frame(0.016);
    EXPECT_TRUE(heavy.IsDone());
    EXPECT_TRUE(after.IsDone());
    EXPECT_NE(runtime.Scenes().FindByName("terrain"), nullptr);

    // Loaded at once, the steps run to the end before LoadScene returns.
    log.clear();
    // The worker flag is still true, so the waiting step passes on its first call. Single mode
    // replaces the scenes loaded so far, which leaves one.
    runtime.Scenes().LoadScene("Heavy", LoadMode::Single);
    EXPECT_EQ(log, (std::vector<std::string>{"terrain", "features"}));
    EXPECT_EQ(runtime.Scenes().SceneCount(), 1u);

    // A scene unloaded while it loads drops its remaining steps.
    log.clear();
    // Keeps the plan stuck at its first step, so the scene is certain to be unloaded while it is
    // still loading.
    workerDone = false;
    SceneOperation again = runtime.Scenes().LoadSceneAsync("Heavy");
    runtime.Frame(0.016);
    Scene* second = runtime.Scenes().LoadedScenes().back();
    runtime.Scenes().UnloadSceneAsync(*second);
    // From now on the steps could run, so an empty log proves that they were dropped and are not
    // merely waiting.
    workerDone = true;
    runtime.Frame(0.016);
    runtime.Frame(0.016);
    runtime.Frame(0.016);
    EXPECT_TRUE(log.empty());
    // An abandoned load still counts as done, so code waiting on the operation is not left
    // hanging.
    EXPECT_TRUE(again.IsDone());
    EXPECT_FALSE(runtime.Scenes().IsStaging());
}

}  // namespace

namespace {

// Services that note, as they go, which of the others can still be found.
struct Log {
    std::vector<std::string> lines;
};
// The number makes each instance a type of its own, which is what the lookup goes by.
template <int N>
struct NumberedService : Service {
    NumberedService(Runtime& r, Log& l, int v) : runtime(r), log(l), value(v) {}
    ~NumberedService() override {
        // Runs while the service is being removed and looks up both types: "1 sees 01" means that
        // service 1 was no longer found but service 2 was. The runtime must therefore still answer
        // lookups during its own teardown.
        log.lines.push_back(std::to_string(N) + " sees " + std::to_string(runtime.FindService<NumberedService<1>>() != nullptr) +
                            std::to_string(runtime.FindService<NumberedService<2>>() != nullptr));
    }
    Runtime& runtime;
    Log& log;
    int value;
};

}  // namespace

TEST(ServicesTest, FoundByTypeReplacedInPlaceAndGoneInReverseOrder) {
    // Lives outside the inner block so that the destructors run by the runtime's teardown can
    // still write to it.
    Log log;
    {
        Runtime runtime(0.02);
        EXPECT_EQ(runtime.FindService<NumberedService<1>>(), nullptr);
        runtime.AddService(std::make_unique<NumberedService<1>>(runtime, log, 10));
        runtime.AddService(std::make_unique<NumberedService<2>>(runtime, log, 20));
        EXPECT_EQ(runtime.FindService<NumberedService<1>>()->value, 10);
        EXPECT_EQ(runtime.FindService<NumberedService<2>>()->value, 20);
        // A second of a type takes the first one's place; the first goes at once.
        runtime.AddService(std::make_unique<NumberedService<1>>(runtime, log, 11));
        EXPECT_EQ(runtime.FindService<NumberedService<1>>()->value, 11);
        // The old service already finds its replacement while it is destroyed, so both digits are
        // 1. For teardown the replacement counts as the newest, not as the holder of the old
        // position.
        EXPECT_EQ(log.lines, std::vector<std::string>{"1 sees 11"});
    }
    // The newest (the second 1) goes first, each seeing only those made before it and not itself.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1 sees 11", "1 sees 01", "2 sees 00"}));
}
