#pragma once

#include <memory>
#include <string>

#include "engine/render/RenderPass.h"
#include "engine/render/RendererFeature.h"

namespace engine {

class Material;
class Runtime;
class RenderTarget;

// The blur's values for this frame. A menu that opens over the ride fades Strenght from 0 to 1 and
// back while it closes; at 0 the pass does no work at all.
class BlurVolumeComponent {
public:
    float Strenght() const { return _strength; }
    int Passes() const { return _passes; }
    // Clamped to 0..1 and 3..32.
    void SetStrenght(float strength);
    void SetPasses(int passes);

private:
    float _strength = 0.0f;  // not overridden until a menu asks for the blur
    int _passes = 5;
};

// Copies the camera's colour target through the blur material `Passes` times, ping-ponging
// between two temporary targets a `downsample`-th of the camera's size, and publishes the last
// result as the global texture "_BlurTexture". The menus' background samples that texture; on the
// small targets the chain costs a fraction of the terrain's pass.
class BlurPass : public RenderPass {
public:
    struct Settings {
        float Strength = 0.0f;
        int Passes = 5;
    };

    static constexpr const char* kTargetName = "_BlurTexture";
    static constexpr const char* kOffsetName = "_blurOffset";
    static constexpr const char* kStrengthName = "_strength";

    BlurPass(std::shared_ptr<Material> material, BlurVolumeComponent& volume, int downsample);

    void OnCameraSetup(RenderContext& context) override;
    void Configure(RenderContext& context, const TargetDescriptor& cameraTarget) override;
    void Execute(RenderContext& context) override;

    const Settings& CurrentSettings() const { return _settings; }
    // Blits drawn by the last Execute (0 when the strength was 0).
    int LastDrawCount() const { return _lastDraws; }

private:
    std::string _tag = "UiBlur";
    std::shared_ptr<Material> _material;
    Settings _settings;
    BlurVolumeComponent& _volumeComponent;
    int _downsample = 1;
    RenderTarget* _tempRt1 = nullptr;
    RenderTarget* _tempRt2 = nullptr;
    RenderTarget* _srcRt = nullptr;
    int _lastDraws = 0;
};

// Puts the blur pass in every camera's frame after the sky. Without a material it makes no pass.
class BlurRenderFeature : public RendererFeature {
public:
    static constexpr int kDefaultDownsample = 4;

    explicit BlurRenderFeature(std::shared_ptr<engine::Material> material, int downsample = kDefaultDownsample);
    // Adds the feature on the renderer's built-in "Blur" material and returns it.
    static BlurRenderFeature& Install(Renderer& renderer, int downsample = kDefaultDownsample);
    // What a menu screen fades to show the blurred scene behind it: the volume of the blur on the
    // runtime's renderer, or null without a renderer or a blur (headless runs).
    //     if (auto* blur = engine::BlurRenderFeature::VolumeOf(GetRuntime())) blur->SetStrenght(t);
    static BlurVolumeComponent* VolumeOf(const Runtime& runtime);

    void Create() override;
    void AddRenderPasses(Renderer& renderer, RenderContext& context) override;

    // What the menus set: the strength (0 switches the pass off) and the number of passes.
    BlurVolumeComponent& Volume() { return _volume; }
    BlurPass* Pass() const { return _blurRenderPass.get(); }

    std::shared_ptr<engine::Material> Material;

private:
    int _downsample;
    BlurVolumeComponent _volume;
    std::unique_ptr<BlurPass> _blurRenderPass;
};

}  // namespace engine
