#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class UiSystem;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// The root of a UI tree drawn over the 3D picture. Canvases draw in ascending `sortingOrder`
// (higher on top) and take pointer events in the reverse order. One canvas unit is
// 1 / `scaleFactor` pixels; a root overlay canvas covers the whole screen.
class Canvas : public CopyableComponent<Canvas> {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    float scaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;

    uint8_t LoopHooks() const override { return 0; }

    // No canvas above it in the hierarchy.
    bool IsRootCanvas() const;
    // The screen in canvas units.
    Vec2 CanvasSize() const;
    UiSystem* System() const { return _system; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    UiSystem* _system = nullptr;
};

// Fades and switches off a subtree: its alpha multiplies every graphic below it, a group that is
// not interactable makes the controls below it ignore the user, and one that does not block
// pointers lets them through to what lies behind.
class CanvasGroup : public CopyableComponent<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    uint8_t LoopHooks() const override { return 0; }
};

// Clips the graphics of its children to its own rectangle; with `inverse`, cuts its rectangle
// out of them instead (a highlight hole in a dimming overlay). `cornerRadius` rounds the cut.
class Mask : public CopyableComponent<Mask> {
public:
    bool inverse = false;
    float cornerRadius = 0.0f;  // canvas units, for the inverse cut-out
    // Whether the mask's own graphic is drawn (false: it only clips).
    bool showMaskGraphic = true;

    uint8_t LoopHooks() const override { return 0; }
};

}  // namespace engine
