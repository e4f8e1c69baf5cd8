#pragma once

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RendererFeature.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/scene/Runtime.h"

namespace engine {

class Camera;
class InstancedRenderer;
class Light;
class LineRenderer;
class Material;
class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;
class Shader;
class TerrainRenderer;

// Defaults are the medium quality preset (RenderQuality.h).
struct RendererSettings {
    float renderScale = 1.0f;  // the 3D scene's resolution as a fraction of the output's
    bool shadows = true;  // with false at construction no full-size shadow map is ever allocated
    int shadowMapSize = 1024;          // texels per side of each cascade
    float shadowDistance = 60.0f;      // radius (m) of the shadowed region, centred ahead of the camera
    float shadowNormalOffset = 0.06f;  // receivers look up the map this far out along their normal (m)
    Color ambientSky{0.46f, 0.54f, 0.66f, 1.0f};     // ambient light from above
    Color ambientGround{0.24f, 0.22f, 0.18f, 1.0f};  // ambient light from below
    Color fogColor{0.64f, 0.74f, 0.88f, 1.0f};
    float fogDensity = 0.0009f;         // exponential fog (1/m)
    float cloudTileSize = 2400.0f;      // metres of cloud layer per repeat of the cloud texture
    float cloudHeight = 600.0f;         // cloud layer height above the world origin (m)
    float cloudCoverage = 0.48f;        // noise value where clouds begin: lower is cloudier
    float cloudSoftness = 0.28f;        // noise range over which a cloud edge fades in
    float cloudSpeed = 8.0f;            // drift speed along the sky's "_Flow_Direction" (m/s)
    float cloudShadowStrength = 0.35f;  // how much a cloud overhead darkens the sunlit ground
    // Anisotropic filtering keeps the ground sharp at grazing angles. Software rasterisers do it
    // at many times the cost of a whole frame (a 1280 x 720 frame went from 0.08 s to 2.8 s on
    // one), so there it stays off whatever this says.
    float anisotropy = 8.0f;
    bool trilinear = true;  // mip-mapped textures blend two levels (else read the nearest one)

    // Level of detail and culling (see RenderQuality.h for the presets).
    int terrainChunkQuads = 32;  // height-field cells per terrain chunk side
    int terrainLevels = 4;       // levels of detail per chunk, each half the resolution of the last
    std::array<float, 3> terrainLodDistances{40.0f, 90.0f, 180.0f};  // far edge of levels 0, 1, 2 (m)
    // Off: the terrain is left out of the shadow map (its gentle slopes are shaded by their normals);
    // on: it casts at its coarsest level.
    bool terrainCastsShadows = false;
    float grassDistance = 30.0f;  // grass is drawn to this distance, dithered out over its last quarter (m)
    float grassDensity = 0.75f;   // share of the terrain's tufts drawn (times its own density)
    float instanceLodDistance = 60.0f;   // instanced models switch to their far mesh beyond this (m)
    float instanceDrawDistance = 900.0f; // and are not drawn beyond this (m)
    int shadowCascades = 2;              // 1 or 2: the near cascade covers shadowSplit of the distance
    bool softShadows = true;             // four filtered taps per lookup (else one)
    float shadowSplit = 0.3f;
    // Anti-aliasing: MSAA with this many samples where the context offers it (0 or 1: none; never
    // on a software rasteriser), else FXAA when fxaa is set.
    int msaaSamples = 4;
    bool fxaa = true;
    float exposure = 0.8f;  // scene light to the tone map's input
};

// Draws the scene's cameras, lights and renderers with OpenGL 3.3 core / ES 3.0. A runtime
// service: the render components find it and register while enabled, so a runtime without one
// (the headless simulator) runs the same scenes without drawing.
//
// A frame for the main camera: shadow map from the sun, opaque geometry into the camera target
// (the output size times the render scale), sky, transparent geometry and lines, then a scaled
// copy into the output (the window, or a target for tests). Render passes queued by renderer
// features run at their events in between.
class Renderer : public Service {
public:
    // Needs a current GL context (compiles the shaders, generates the textures); picks the GLSL
    // version line (desktop 330 core or ES 300) from that context.
    explicit Renderer(RendererSettings settings = {});
    ~Renderer() override;

    // Draws a frame in the "Render" stage of every frame of the runtime, at its game time, and
    // registers the render components already enabled in its scenes.
    void Attach(Runtime& runtime);
    // Draws a frame now; `time` (s) drives the shaders' animation (wind, clouds).
    void Render(double time);
    // Off: frames run without drawing anything (a replay skipping ahead); the window keeps its
    // last picture.
    void SetDrawing(bool drawing) { _drawing = drawing; }
    bool Drawing() const { return _drawing; }

    // Where frames go: the window's framebuffer of the given pixel size, or a target.
    void SetOutputToWindow(int pixelWidth, int pixelHeight);
    void SetOutputTarget(RenderTarget* target);
    int OutputWidth() const;
    int OutputHeight() const;
    // The size the 3D scene is drawn at (the output times the render scale), after a frame.
    int SceneWidth() const;
    int SceneHeight() const;
    float OutputAspect() const;

    RendererSettings& Settings() { return _settings; }
    // True on a CPU rasteriser (llvmpipe, softpipe, swrast): the tests' and CI's GL.
    static bool IsSoftwareRenderer();
    void SetRenderScale(float scale);
    // Takes a quality preset's settings at once (shadow map size and cascades, soft shadows, grass
    // distance and density, anti-aliasing, level-of-detail distances); the render scale, a
    // setting of its own, is left as it is.
    void ApplyQuality(const RendererSettings& preset);
    float RenderScale() const { return _settings.renderScale; }
    // The texture-quality setting (see Texture::SetGlobalMipLimit).
    static void SetTextureMipLimit(int limit);

    ShaderGlobals& Globals() { return _globals; }
    // The sky's material: "_SkyTop", "_SkyHorizon", "_SkyGround", "_CloudColor",
    // "_CloudShadeColor" and "_Flow_Direction" (the clouds' drift direction, xyz).
    const std::shared_ptr<Material>& SkyMaterial() const { return _skyMaterial; }
    // A built-in shader ("Lit", "Unlit", "Terrain", "Grass", "Sky", "ShadowCaster", "Blit",
    // "Blur") with a set of defines, compiled once.
    std::shared_ptr<Shader> GetShader(const std::string& name, const std::vector<std::string>& defines = {});
    // A new material on a built-in shader with "_Color" set.
    std::shared_ptr<Material> CreateMaterial(const std::string& shaderName, const Color& color = {});

    RendererFeature& AddFeature(std::unique_ptr<RendererFeature> feature);
    // The first added feature of that type, or null.
    template <class T>
    T* FindFeature() const {
        for (const auto& f : _features) {
            if (T* t = dynamic_cast<T*>(f.get())) return t;
        }
        return nullptr;
    }
    // Queues a pass for the camera being set up; called from RendererFeature::AddRenderPasses.
    void EnqueuePass(RenderPass& pass);

    const FrameStats& LastFrameStats() const { return _stats; }
    // Times each pass of the frames drawn from now on: the GL work is finished at every change of
    // pass, which costs the overlap of CPU and GPU, so frames timed this way run a little slower.
    void SetTimePasses(bool on) { _timePasses = on; }
    Camera* MainCamera() const;
    // The output's pixels as drawn (rows bottom to top).
    Image ReadOutputPixels() const;
    // Writes the output as a PNG; false (and a warning naming the file) on failure.
    bool SaveScreenshot(const std::string& path) const;

    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Light* l);
    void Remove(Light* l);
    void Add(MeshRenderer* m);
    void Remove(MeshRenderer* m);
    void Add(InstancedRenderer* r);
    void Remove(InstancedRenderer* r);
    void Add(LineRenderer* l);
    void Remove(LineRenderer* l);
    void Add(TerrainRenderer* t);
    void Remove(TerrainRenderer* t);
    void Add(SkinnedMeshRenderer* s);
    void Remove(SkinnedMeshRenderer* s);
    static constexpr int kMaxSkinBones = 32;  // the size of "_Bones" in the skinned shaders
    size_t StaticBatchCount() const { return _staticBatches.size(); }

    // The GPU work the first frame that draws them would do, done ahead piece by piece so that a
    // load can spread it over frames: a terrain's buffers and textures (once), the static
    // renderers merged into their batches and uploaded (when they changed), a mesh uploaded.
    void PrepareTerrainGpu(TerrainRenderer& t);
    void PrepareStaticBatches();
    // Uploads the meshes of the renderers it draws that are not on the GPU yet, one after another
    // until `seconds` have passed; true once none is left.
    bool UploadPendingMeshes(double seconds);

    // Binds the output (the window or the output target) for drawing over the finished frame.
    void BindOutputFramebuffer() const { BindOutput(); }
    // Draws the full-screen triangle with whatever program is bound (for blits and passes).
    void DrawFullscreenTriangle();
    // The camera target onto the output (see Render).
    void Present();
    // `present` (a "Present" material) drawn reading the camera target.
    void DrawPresent(Material& present);
    FrameStats& MutableStats() { return _stats; }
    // Counts one draw of `triangles` into the frame's totals and the pass being drawn.
    void CountDraw(int triangles);
    // MSAA samples the camera target uses (0 without), after the first frame.
    int MsaaSamples() const { return _msaaSamples; }

    static constexpr int kFirstMaterialTextureUnit = 1;  // unit 0 holds a white texture
    const Material& BlitMaterial() const { return *_blitMaterial; }

private:
    bool _drawing = true;
    // The instances an instanced renderer draws this pass, near and far, and where they are.
    struct InstanceGpu {
        struct Set {
            unsigned vao = 0, vbo = 0;
            Mesh* mesh = nullptr;
            size_t capacity = 0;
        };
        Set near, far;
        uint64_t revision = 0;
        Mat4 objectMatrix{0.0f};
        std::vector<float> data;     // 20 floats per instance: world matrix by columns, colour
        std::vector<Vec4> spheres;   // world bounding sphere per instance (xyz centre, w radius)
        std::vector<float> nearData, farData;
    };
    void DrawInstanceSet(InstanceGpu::Set& set, Mesh& mesh, const std::vector<float>& data);
    struct StaticBatch {
        std::shared_ptr<Material> material;
        std::unique_ptr<Mesh> mesh;
        bool castShadows = true;
    };

    void UploadFrameUniforms(const Mat4& viewProj, const Mat4& invViewProj);
    // The clouds' and their shadows' drift on to `time`.
    void DriftClouds(double time);
    void PrepareFrame(Camera& camera);
    void EnsureCameraTarget();
    void RunPassesUpTo(int event);
    // The pass the next draws count into (and, when timing, the end of the last one's clock).
    void SetPass(FramePass pass);
    void ChargePassTime();
    void DrawShadows();
    void DrawOpaque();
    void DrawSky();
    void DrawTransparent();
    void DrawMesh(Mesh& mesh, int instances = 1);
    void DrawInstanced(InstancedRenderer& r, bool shadowPass);
    void DrawTerrain(TerrainRenderer& t, bool shadowPass);
    void DrawGrass(TerrainRenderer& t);
    void GatherGrass(TerrainRenderer& t);
    void DrawLines();
    // The opaque figures, their shadows, or (`transparent`) the translucent ones in the
    // transparent pass.
    void DrawSkinned(bool shadowPass, bool transparent = false);
    void PrepareTerrain(TerrainRenderer& t);
    void RebuildStaticBatches();
    void BindOutput() const;
    void CreateShadowTarget();
    // Where the scene is drawn: the multisampled target until it is resolved into the camera target.
    RenderTarget& DrawTarget() const;
    void Resolve();
    static void FrustumPlanes(const Mat4& viewProj, Vec4 (&planes)[6]);
    // Whether the mesh's bounding sphere reaches into the frustum.
    static bool Visible(const Mesh& mesh, const Mat4& model, const Vec4 (&planes)[6]);
    static bool SphereVisible(const Vec4& sphere, const Vec4 (&planes)[6]);
    static bool BoxVisible(const Bounds& box, const Vec4 (&planes)[6]);
    Light* FirstLight() const;
    // `defines` and those every built-in shader is compiled with for the current settings: choices
    // a uniform could make too, but a software rasteriser pays for both sides of such a branch.
    std::vector<std::string> WithQualityDefines(std::vector<std::string> defines) const;

    RendererSettings _settings;
    ShaderGlobals _globals;
    RenderContext _context;
    std::map<std::string, std::shared_ptr<Shader>> _shaders;
    // What each of _shaders was asked for (its built-in name and defines), to compile it again
    // when the quality's own defines change.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> _shaderRequests;
    std::shared_ptr<Material> _skyMaterial, _blitMaterial, _lineMaterial;
    std::shared_ptr<Texture> _white, _cloudTexture;
    std::array<std::shared_ptr<Texture>, 4> _groundLayers;
    std::unique_ptr<RenderTarget> _cameraTarget, _msaaTarget, _shadowTarget;
    std::unique_ptr<RenderTarget> _fxaaTarget;  // FXAA's output at the scene's size, when scaled up
    std::shared_ptr<Material> _present, _presentFxaa;
    bool _resolved = false, _es = false, _software = false;
    std::array<Mat4, 2> _cascadeViewProj{Mat4(1.0f), Mat4(1.0f)};
    Mat4 _shadowMatrix1{1.0f};
    RenderTarget* _outputTarget = nullptr;
    int _windowWidth = 1, _windowHeight = 1;
    unsigned _frameUbo = 0, _emptyVao = 0;
    std::unique_ptr<Mesh> _lineMesh;

    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    std::vector<MeshRenderer*> _meshRenderers;
    std::vector<InstancedRenderer*> _instanced;
    std::vector<LineRenderer*> _lines;
    std::vector<TerrainRenderer*> _terrains;
    std::vector<SkinnedMeshRenderer*> _skinned;
    std::unordered_map<InstancedRenderer*, InstanceGpu> _instanceGpu;
    std::vector<StaticBatch> _staticBatches;
    bool _staticDirty = false;

    std::vector<std::unique_ptr<RendererFeature>> _features;
    std::vector<RenderPass*> _queued;
    size_t _nextPass = 0;

    FrameStats _stats;
    FramePass _pass = FramePass::Opaque;
    bool _timePasses = false;
    std::chrono::steady_clock::time_point _passStart;
    double _passCpuStart = 0.0;
    int _msaaSamples = 0;
    Mat4 _viewProj{1.0f}, _shadowViewProj{1.0f}, _shadowMatrix{1.0f};
    Vec4 _frustum[6];
    Vec4 _shadowFrustum[6];
    Vec3 _cameraPosition{0.0f};
    Vec2 _cloudOffset{0.0f};
    Vec2 _cloudShadowOffset{0.0f};
    double _lastTime = -1.0, _time = 0.0;
    bool _shadowsThisFrame = false;
    Runtime* _runtime = nullptr;
    std::set<unsigned> _reportedGlErrors;
};

}  // namespace engine
