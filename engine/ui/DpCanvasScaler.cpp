/*
 * Works out a root canvas's scale factor and reference pixels per unit, from the screen density
 * or, in world space, from fixed settings. Apply runs on enable and again each frame. Both setters
 * remember the last value written and skip equal ones, and disabling puts 1 and 100 back through
 * them.
 */
#include "engine/ui/DpCanvasScaler.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// Density-independent pixels are defined against a 160 dpi screen.
constexpr float kDpReference = 160.0f;
}  // namespace

void DpCanvasScaler::OnEnable() {
    m_Canvas = Object().GetComponent<Canvas>();
    Apply();
}

void DpCanvasScaler::Apply() {
    if (!m_Canvas || !m_Canvas->IsRootCanvas()) return;
    if (m_Canvas->renderMode == RenderMode::WorldSpace) {
        SetScaleFactor(m_DynamicPixelsPerUnit);
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        return;
    }
    const UiSystem* system = UiSystem::Find(GetRuntime());
    const float reported = system ? system->ScreenDpi() : 0.0f;
    // A 320 dpi screen gives 320 / 160 = 2 pixels per unit. With no UI system the density counts
    // as 0, so the default fallback of 96 gives 0.6.
    const float dpi = reported == 0.0f ? m_FallbackScreenDPI : reported;
    SetScaleFactor(dpi / kDpReference);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * kDpReference / m_DefaultSpriteDPI);
}

void DpCanvasScaler::SetScaleFactor(float scaleFactor) {
    if (scaleFactor == m_PrevScaleFactor) return;
    m_Canvas->scaleFactor = scaleFactor;
    m_PrevScaleFactor = scaleFactor;
}

void DpCanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit) {
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit) return;
    m_Canvas->referencePixelsPerUnit = referencePixelsPerUnit;
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}

void DpCanvasScaler::OnDisable() {
    if (!m_Canvas) return;
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
}

}  // namespace engine
