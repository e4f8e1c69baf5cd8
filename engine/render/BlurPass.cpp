/*
 * Blurs the camera's colour by blitting it repeatedly between two reduced-size targets, then
 * publishes the result as a global texture. The feature builds the pass in Create and enqueues it
 * in AddRenderPasses. OnCameraSetup supplies the source and Configure the two targets, so both
 * must run before Execute, which reads the volume's strength and pass count afresh.
 */
#include "engine/render/BlurPass.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/scene/Runtime.h"

namespace engine {

void BlurVolumeComponent::SetStrenght(float strength) { _strength = std::clamp(strength, 0.0f, 1.0f); }

void BlurVolumeComponent::SetPasses(int passes) { _passes = std::clamp(passes, 3, 32); }

BlurPass::BlurPass(std::shared_ptr<engine::Material> material, BlurVolumeComponent& volume, int downsample)
    : _material(std::move(material)), _volumeComponent(volume), _downsample(std::max(1, downsample)) {
    renderPassEvent = static_cast<int>(RenderPassEvent::AfterRenderingSkybox);
}

void BlurPass::OnCameraSetup(RenderContext& context) { _srcRt = &context.CameraColorTarget(); }

void BlurPass::Configure(RenderContext& context, const TargetDescriptor& cameraTarget) {
    // Integer division: 1920x1080 with a downsample of 4 gives 480x270. The floor of 1 keeps a
    // tiny camera target from yielding an empty one.
    const int w = std::max(1, cameraTarget.width / _downsample);
    const int h = std::max(1, cameraTarget.height / _downsample);
    _tempRt1 = &context.GetTemporaryTarget("tempBlurRt1", w, h, TextureFilter::Linear);
    _tempRt2 = &context.GetTemporaryTarget("tempBlurRt2", w, h, TextureFilter::Linear);
}

void BlurPass::Execute(RenderContext& context) {
    _settings.Passes = _volumeComponent.Passes();
    _settings.Strength = _volumeComponent.Strenght();
    _lastDraws = 0;
    // At zero strength nothing is drawn and the global texture is not touched.
    if (_settings.Strength <= 0.0f) return;
    _material->SetFloat(kStrengthName, _settings.Strength);

    ShaderGlobals& globals = context.Globals();
    globals.SetFloat(kOffsetName, 0.5f);
    context.Blit(*_srcRt->ColorTexture(), *_tempRt1, _material.get());
    ++_lastDraws;
    // The first blit counts as a pass, so the loop starts at 1: 4 passes use offsets 0.5, 1.5, 2.5
    // and 3.5 and make 4 draws.
    for (int i = 1; i < _settings.Passes; ++i) {
        globals.SetFloat(kOffsetName, static_cast<float>(i) + 0.5f);
        context.Blit(*_tempRt1->ColorTexture(), *_tempRt2, _material.get());
        // Swapping keeps the newest image in _tempRt1, so a blit never reads the target it writes
        // and the result is there after any number of passes.
        std::swap(_tempRt1, _tempRt2);
        ++_lastDraws;
    }
    globals.SetTexture(kTargetName, _tempRt1->ColorTexture());
}

BlurRenderFeature::BlurRenderFeature(std::shared_ptr<engine::Material> material, int downsample)
    : Material(std::move(material)), _downsample(downsample) {}

BlurRenderFeature& BlurRenderFeature::Install(Renderer& renderer, int downsample) {
    return static_cast<BlurRenderFeature&>(
        renderer.AddFeature(std::make_unique<BlurRenderFeature>(renderer.CreateMaterial("Blur"), downsample)));
}

// Null when the runtime has no renderer or the renderer has no blur feature, so callers must
// check.
BlurVolumeComponent* BlurRenderFeature::VolumeOf(const Runtime& runtime) {
    Renderer* renderer = runtime.FindService<Renderer>();
    BlurRenderFeature* feature = renderer ? renderer->FindFeature<BlurRenderFeature>() : nullptr;
    return feature ? &feature->Volume() : nullptr;
}

void BlurRenderFeature::Create() {
    // Without a material no pass exists, and AddRenderPasses then enqueues nothing.
    if (!Material) return;
    _blurRenderPass = std::make_unique<BlurPass>(Material, _volume, _downsample);
}

void BlurRenderFeature::AddRenderPasses(Renderer& renderer, RenderContext&) {
    if (_blurRenderPass) renderer.EnqueuePass(*_blurRenderPass);
}

}  // namespace engine
