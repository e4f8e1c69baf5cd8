#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/UiStage.h"

namespace engine {

class Canvas;

// Sizes a canvas in density-independent pixels: one canvas unit is 1/160 inch whatever the
// screen, so a control keeps its physical size from phone to phone. Sits next to the canvas and
// re-applies every frame, so a new density or a new canvas is picked up in the next frame.
class DpCanvasScaler : public CopyableComponent<DpCanvasScaler> {
public:
    float m_ReferencePixelsPerUnit = 100.0f;  // sprite pixels per UI unit
    float m_FallbackScreenDPI = 96.0f;        // used when the platform reports a density of 0
    float m_DefaultSpriteDPI = 96.0f;         // density sprites are drawn for
    float m_DynamicPixelsPerUnit = 1.0f;      // scale factor of a world-space canvas

    float referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void referencePixelsPerUnit(float v) { m_ReferencePixelsPerUnit = v; }
    float fallbackScreenDPI() const { return m_FallbackScreenDPI; }
    void fallbackScreenDPI(float v) { m_FallbackScreenDPI = v; }
    float defaultSpriteDPI() const { return m_DefaultSpriteDPI; }
    void defaultSpriteDPI(float v) { m_DefaultSpriteDPI = v; }
    float dynamicPixelsPerUnit() const { return m_DynamicPixelsPerUnit; }
    void dynamicPixelsPerUnit(float v) { m_DynamicPixelsPerUnit = v; }

    DpCanvasScaler() = default;
    DpCanvasScaler(const DpCanvasScaler& other)
        : CopyableComponent<DpCanvasScaler>(other),
          m_ReferencePixelsPerUnit(other.m_ReferencePixelsPerUnit),
          m_FallbackScreenDPI(other.m_FallbackScreenDPI),
          m_DefaultSpriteDPI(other.m_DefaultSpriteDPI),
          m_DynamicPixelsPerUnit(other.m_DynamicPixelsPerUnit) {}

    uint8_t LoopHooks() const override { return kFrameHook; }
    LoopPlacement Placement() const override { return UiFramePlacement(); }
    // Reads the density and writes the canvas's scale factor and reference pixels per unit.
    void Apply();

protected:
    void OnEnable() override;
    void OnFrame() override { Apply(); }
    void OnDisable() override;

private:
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

    Canvas* m_Canvas = nullptr;
    float m_PrevScaleFactor = 1.0f;
    float m_PrevReferencePixelsPerUnit = 100.0f;
};

}  // namespace engine
