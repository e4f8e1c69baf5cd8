#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/input/InputSetup.h"

// A 1920 x 1080 screen at 160 dpi (one canvas unit per pixel) with the game's input definition,
// a canvas, and a log of every value the on-screen controls write.
struct ControlsFixture : ::testing::Test {
    struct Write {
        std::string device;
        std::string control;
        engine::Vec2 value;
    };

    engine::Runtime runtime;
    engine::InputSystem& input = engine::InputSystem::Install(runtime, engine::InputSystem::Clock::GameTime);
    engine::UiSystem& ui = engine::UiSystem::Of(runtime);
    engine::Scene& scene = runtime.Scenes().CreateScene("Test");
    engine::SceneObject* canvas = nullptr;
    std::vector<Write> writes;

    void SetUp() override {
        engine::Log::Instance().SetEcho(false);
        engine::Log::Instance().Clear();
        Scripts::Input::InputSetup::Install(input, std::string(LOAMLINE_SOURCE_DIR) + "/assets");
        ui.SetScreen(1920, 1080, 160.0f);
        canvas = &scene.CreateObject("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        input.AddObserver([this](const engine::InputControl& c, const engine::InputValue& v, double) {
            writes.push_back({c.Device().LayoutName(), c.Name(), engine::Vec2(v.v.x, v.dims > 1 ? v.v.y : 0.0f)});
        });
    }

    // A UI element under `parent` centred `position` units from the parent's centre.
    engine::SceneObject& Element(engine::SceneObject& parent, const std::string& name, engine::Vec2 position,
                                 engine::Vec2 size, bool target = true) {
        engine::SceneObject& o = parent.CreateChild(name);
        o.AddComponent<engine::RectTransform>().Place(engine::Vec2(0.5f), position, size);
        if (target) o.AddComponent<engine::EmptyGraphic>();
        return o;
    }

    // Pointer events at screen pixels (y up) from the screen's centre, then a frame so the input
    // system delivers what the controls sent.
    void Touch(int id, engine::PointerPhase phase, engine::Vec2 fromCentre) {
        ui.Events().Dispatch(id, phase, engine::Vec2(960.0f, 540.0f) + fromCentre, runtime.GetTime().GameTime());
    }
    // Frames of one physics step each: game-time input is delivered step by step.
    void Frame(double seconds = 0.02) { runtime.Frame(seconds); }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50.0 + 0.5); ++i) Frame();
    }
    std::vector<Write> WritesTo(const std::string& control) const {
        std::vector<Write> out;
        for (const Write& w : writes) {
            if (w.control == control) out.push_back(w);
        }
        return out;
    }
};
