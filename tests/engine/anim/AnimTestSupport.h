/*
 * Shared support for the animator tests: a fixture with a runtime, a scene and one object, a
 * behaviour that logs state changes, and a search through logged warnings. A test calls Make with
 * a controller's JSON text before it calls Count, because Count registers on the animator that
 * Make stores. Warnings are read from the one Log instance, which the fixture clears as it is
 * constructed, so earlier tests don't add to the count.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace animtest {

inline std::string AssetPath(const std::string& relative) { return std::string(LOAMLINE_SOURCE_DIR) + "/" + relative; }

// Records behaviour callbacks as "enter:State", "exit:State" into a shared log.
class RecordingBehaviour : public engine::StateBehaviour {
public:
    explicit RecordingBehaviour(std::vector<std::string>& log, std::string tag = "") : _log(log), _tag(std::move(tag)) {}
    void OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo& s, int) override {
        _log.push_back(_tag + "enter:" + std::string(s.Name()));
    }
    void OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& s, int) override {
        _log.push_back(_tag + "exit:" + std::string(s.Name()));
    }

private:
    // Held by reference, so the vector has to outlive each behaviour that writes to it.
    std::vector<std::string>& _log;
    std::string _tag;
};

// One runtime, one scene, one object with an animator playing the given controller text.
struct AnimatorFixture : ::testing::Test {
    engine::Runtime runtime{0.02};
    // Members are initialised in the order they are declared: the scene needs the runtime and the
    // object needs the scene.
    engine::Scene& scene = runtime.Scenes().CreateScene("Test");
    engine::SceneObject& object = scene.CreateObject("Rig");
    engine::Animator* animator = nullptr;

    AnimatorFixture() {
        engine::Log::Instance().SetEcho(false);
        engine::Log::Instance().Clear();
    }

    engine::Animator& Make(const std::string& json) {
        animator = &object.AddComponent<engine::Animator>(engine::AnimatorControllerLoader::Parse(json, "test.json"));
        return *animator;
    }

    // Counts calls of an event function.
    int& Count(const std::string& function) {
        // The receiver and _counters share the int, so the returned reference stays valid until
        // the fixture ends, even if the receiver is dropped or _counters grows.
        auto counter = std::make_shared<int>(0);
        _counters.push_back(counter);
        animator->AddEventReceiver(function, [counter] { ++*counter; });
        return *counter;
    }

    std::vector<std::shared_ptr<int>> _counters;
};

// An empty fragment is found in every message, so it counts all warnings.
inline size_t WarningsContaining(const std::string& fragment) {
    size_t n = 0;
    for (const engine::LogRecord& r : engine::Log::Instance().Records()) {
        if (r.level == engine::LogLevel::Warning && r.message.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace animtest
