/*
 * Checks where UI rectangles end up: from anchors, offsets, pivots and scale, from the screen
 * density, and from a group that stacks its children. The fixture supplies the canvas, the UI
 * system and the runtime. The density scaler is applied by running a frame, while the layout group
 * is measured after an explicit layout update. Rectangles are given by their lower-left corner,
 * with y growing upwards.
 */
#include <gtest/gtest.h>

#include "engine/ui/DpCanvasScaler.h"
#include "engine/ui/LayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vec2;

struct Layout : UiFixture {};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST_F(Layout, AnchorsPivotOffsetsAndScalePlaceRectangles) {
    canvas->scaleFactor = 2.0f;  // the canvas is 500 x 250 units
    // A panel stretched over the right half, inset 10 units.
    engine::SceneObject& panel = canvasObject->CreateChild("Panel");
    auto& p = panel.AddComponent<RectTransform>();
    p.anchorMin = Vec2(0.5f, 0.0f);
    p.anchorMax = Vec2(1.0f, 1.0f);
    p.SetOffsets(Vec2(10.0f), Vec2(-10.0f));
    // The right half begins at x = 250, so the inset gives 260 and a width of 250 - 20 = 230.
    // Screen values are twice the canvas values.
    ExpectRect(p.CanvasRect(), 260.0f, 10.0f, 230.0f, 230.0f);
    ExpectRect(p.ScreenRect(), 520.0f, 20.0f, 460.0f, 460.0f);
    // A child pinned to the panel's top-left corner by its own top-left pivot, scaled by half.
    engine::SceneObject& badge = panel.CreateChild("Badge");
    auto& b = badge.AddComponent<RectTransform>();
    // The panel's top-left corner is (260, 240) and the offset moves the pivot to (265, 235). With
    // the pivot at the top, the lower edge is 20 units below, at 215.
    b.Place(Vec2(0.0f, 1.0f), Vec2(5.0f, -5.0f), Vec2(40.0f, 20.0f), Vec2(0.0f, 1.0f));
    ExpectRect(b.CanvasRect(), 265.0f, 215.0f, 40.0f, 20.0f);
    p.scale = 0.5f;  // about the panel's pivot at (375, 125)
    ExpectRect(b.CanvasRect(), 375.0f + (265.0f - 375.0f) * 0.5f, 125.0f + (215.0f - 125.0f) * 0.5f, 20.0f, 10.0f);
    // Screen and local positions convert both ways, relative to the pivot.
    const Vec2 local = b.ScreenToLocal(Vec2(700.0f, 300.0f));
    const Vec2 back = b.LocalToScreen(local);
    EXPECT_NEAR(back.x, 700.0f, 1e-3f);
    EXPECT_NEAR(back.y, 300.0f, 1e-3f);
    // Local points are measured from the top-left pivot, so the inside runs from 0 to 40 in x and
    // from -20 to 0 in y.
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(b, b.LocalToScreen(Vec2(10.0f, -5.0f))));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(b, b.LocalToScreen(Vec2(-1.0f, 0.0f))));
}

TEST_F(Layout, DensityScalerSizesTheCanvasInDensityIndependentPixels) {
    struct Case {
        float dpi, scale;
    };
    // The factor is dpi / 160, so 480 gives 3. A dpi of 0 gets 0.6, the same as 96 / 160.
    const Case cases[] = {{480.0f, 3.0f}, {160.0f, 1.0f}, {320.0f, 2.0f}, {0.0f, 0.6f}};
    auto& scaler = canvasObject->AddComponent<engine::DpCanvasScaler>();
    for (const Case& c : cases) {
        ui.SetScreen(1000, 500, c.dpi);
        runtime.Frame(1.0 / 60.0);  // re-applied every frame
        EXPECT_FLOAT_EQ(canvas->scaleFactor, c.scale) << c.dpi;
        EXPECT_FLOAT_EQ(canvas->referencePixelsPerUnit, 100.0f * 160.0f / 96.0f);
    }
    // A value is written only when it differs from the last one written.
    ui.SetScreen(1000, 500, 480.0f);
    runtime.Frame(1.0 / 60.0);
    // A value set from outside survives the next frame, because the scaler compares with what it
    // last wrote and not with what the canvas holds.
    canvas->scaleFactor = 7.0f;
    runtime.Frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 7.0f);
    // Disabled: back to 1 and 100.
    scaler.SetEnabled(false);
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 1.0f);
    EXPECT_FLOAT_EQ(canvas->referencePixelsPerUnit, 100.0f);
}

TEST_F(Layout, LayoutGroupsLineChildrenUpWithPaddingAndSpacing) {
    engine::SceneObject& list = Box(*canvasObject, "List", Vec2(0.5f), Vec2(0.0f), Vec2(200.0f, 300.0f), false);
    auto& group = list.AddComponent<engine::LayoutGroup>();
    // The last number, 20, pads the top and the second, 5, the bottom; the two tens pad the sides.
    group.padding = engine::Vec4(10.0f, 5.0f, 10.0f, 20.0f);
    group.spacing = 4.0f;
    // Rows made 50 wide are stretched to the list's inner width, 200 - 10 - 10 = 180.
    group.controlChildCrossSize = true;
    group.fitContent = true;
    for (float h : {30.0f, 50.0f, 40.0f}) Box(list, "Row", Vec2(0.5f), Vec2(0.0f), Vec2(50.0f, h), false);
    ui.UpdateLayout();
    const Rect listRect = list.GetComponent<RectTransform>()->CanvasRect();
    // The fitted height is 153 and replaces the 300 the list was created with.
    EXPECT_FLOAT_EQ(listRect.height, 20.0f + 30.0f + 4.0f + 50.0f + 4.0f + 40.0f + 5.0f);
    // The loop walks down from the top padding: the first child is the highest, and each next one
    // starts 4 units below the previous.
    float top = listRect.y + listRect.height - 20.0f;
    for (engine::SceneObject* row : list.Children()) {
        const Rect r = row->GetComponent<RectTransform>()->CanvasRect();
        EXPECT_NEAR(r.y + r.height, top, 1e-3f);
        EXPECT_NEAR(r.x, listRect.x + 10.0f, 1e-3f);
        EXPECT_NEAR(r.width, 180.0f, 1e-3f);
        top = r.y - 4.0f;
    }
}

}  // namespace
