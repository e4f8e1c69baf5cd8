/*
 * Expresses the safe area as anchor fractions of the screen, leaving the rectangle alone while the
 * screen has no size.
 */
#include "engine/ui/SafeAreaFitter.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void SafeAreaFitter::Apply() {
    RectTransform* rect = Object().GetComponent<RectTransform>();
    const UiSystem* ui = UiSystem::Find(GetRuntime());
    if (!rect || !ui) return;
    const Vec2 screen = ui->ScreenSize();
    if (screen.x <= 0.0f || screen.y <= 0.0f) return;
    const Rect safe = ui->SafeArea();
    // A safe area from x = 50, 900 wide on a 1000 px screen, gives anchors 0.05 and 0.95.
    rect->anchorMin = Vec2(safe.x / screen.x, safe.y / screen.y);
    rect->anchorMax = Vec2((safe.x + safe.width) / screen.x, (safe.y + safe.height) / screen.y);
    rect->SetOffsets(Vec2(0.0f), Vec2(0.0f));
}

}  // namespace engine
