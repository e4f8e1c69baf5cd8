// The riding controls without drawing: every control wired, the layout chosen by the stored
// control type.
#include <gtest/gtest.h>

#include <string>

#include "content/ui/RidingHud.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControl.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"
#include "game/controls/FABHold.h"
#include "game/input/InputSetup.h"

namespace {

// Runs the same checks for stored types 0 and 1, each on a Runtime of its own, so no object or
// input state from one layout reaches the other.
TEST(HudLayout, EveryControlIsWiredAndTheStoredTypeChoosesTheLayout) {
    for (int type : {0, 1}) {
        engine::Log::Instance().SetEcho(false);
        // The log is one process-wide instance. Records left by the first pass or an earlier test
        // would fail the emptiness check below.
        engine::Log::Instance().Clear();
        engine::Runtime runtime;
        engine::InputSystem& input = engine::InputSystem::Install(runtime, engine::InputSystem::Clock::GameTime);
        Scripts::Input::InputSetup::Install(input, std::string(LOAMLINE_SOURCE_DIR) + "/assets");
        engine::UiSystem::Of(runtime).SetScreen(2400, 1080, 480.0f);
        Content::Ui::RidingHud hud = Content::Ui::BuildRidingHud(runtime.Scenes().CreateScene("Park"), type);
        runtime.Frame(1.0 / 60.0);
        // The streamed message is evaluated only when the expectation fails, so front() is called
        // only when at least one record exists.
        EXPECT_TRUE(engine::Log::Instance().Records().empty()) << engine::Log::Instance().Records().front().message;
        EXPECT_EQ(hud.touchLayout->ActiveSelf(), type == 0);
        EXPECT_EQ(hud.tiltLayout->ActiveSelf(), type == 1);
        EXPECT_EQ(hud.canvasObject->Tag(), "Canvas");
        // Only the layout that should be showing is searched, so the hidden one's controls are not
        // counted towards the twelve.
        engine::SceneObject* active = type == 0 ? hud.touchLayout : hud.tiltLayout;
        const auto controls = active->GetComponentsInChildren<engine::OnScreenControl>(true);
        EXPECT_GE(controls.size(), 12u);
        for (engine::OnScreenControl* c : controls) {
            EXPECT_TRUE(c->HasValidControlPath()) << c->Object().Name() << ": " << c->ControlPath();
            EXPECT_TRUE(c->Enabled()) << c->Object().Name();
        }
        auto* fab = active->GetComponentInChildren<Scripts::UI::Components::FABHold>();
        // This has to stop the test, because the next lines dereference the pointer.
        ASSERT_NE(fab, nullptr);
        EXPECT_EQ(fab->Actions().size(), 4u);
        EXPECT_TRUE(fab->Enabled());
    }
}

}  // namespace
