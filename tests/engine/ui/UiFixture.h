/*
 * Gives UI tests a fresh runtime, one scene and a canvas, plus helpers to place boxes and send
 * pointer events. The canvas exists only after SetUp, so a fixture that overrides SetUp has to
 * call this one before using Box.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"

// A runtime with a UI on a 1000 x 500 pixel screen and one root canvas.
struct UiFixture : ::testing::Test {
    engine::Runtime runtime;
    // Initialised from runtime, as scene is, so both must stay declared after it.
    engine::UiSystem& ui = engine::UiSystem::Of(runtime);
    engine::Scene& scene = runtime.Scenes().CreateScene("Ui");
    engine::SceneObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;

    void SetUp() override {
        engine::Log::Instance().SetEcho(false);
        ui.SetScreen(1000, 500, 160.0f);
        canvasObject = &scene.CreateObject("Canvas");
        canvasObject->AddComponent<engine::RectTransform>();
        canvas = &canvasObject->AddComponent<engine::Canvas>();
    }

    engine::SceneObject& Box(engine::SceneObject& parent, const std::string& name, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size, bool target = true) {
        engine::SceneObject& o = parent.CreateChild(name);
        // With anchor 0.5, position (-200, 0) and size 100 on the canvas, the box is centred at
        // (300, 250) and spans x 250 to 350.
        o.AddComponent<engine::RectTransform>().Place(anchor, position, size);
        if (target) o.AddComponent<engine::EmptyGraphic>();
        return o;
    }
    bool Press(int id, engine::PointerPhase phase, engine::Vec2 at) { return ui.Events().Dispatch(id, phase, at, 0.0); }
};
