#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMath.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// std140 image of the FrameData block in BuiltinShaders.cpp: mat4s and vec4s only, so the C++
// layout has no padding to get wrong.
struct FrameUniforms {
    Mat4 viewProj;
    Mat4 invViewProj;
    Mat4 shadowMatrix;
    Vec4 cameraPos;
    Vec4 sunDirection;
    Vec4 sunColor;
    Vec4 ambientSky;
    Vec4 ambientGround;
    Vec4 fogColor;
    Vec4 cloudParams;
    Vec4 cloudShape;
    Vec4 shadowParams;
    Vec4 cloudShadowDrift;
    Vec4 shadowCascades;
    Mat4 shadowMatrix1;
};
static_assert(sizeof(FrameUniforms) == 4 * 64 + 11 * 16);

Vec4 ToVec4(const Color& c) {
    return Vec4(c.r, c.g, c.b, c.a);
}

// CPU time of every thread of the process (a software rasteriser's too): what a pass cost, however
// busy the machine is with other work.
double ProcessCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

template <class T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

bool Renderer::IsSoftwareRenderer() {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string r = name ? name : "";
    return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
           r.find("swrast") != std::string::npos || r.find("SwiftShader") != std::string::npos;
}

Renderer::Renderer(RendererSettings settings) : _settings(settings), _context(*this) {
    // The context decides the shading language: ES contexts report "OpenGL ES 3.x ...".
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    bool es = version && std::string(version).rfind("OpenGL ES", 0) == 0;
    _es = es;
    _software = IsSoftwareRenderer();
    Shader::SetVersionLine(es ? "#version 300 es" : "#version 330 core");
    Texture::SetGlobalAnisotropy(IsSoftwareRenderer() ? 1.0f : _settings.anisotropy);
    Texture::SetGlobalMipBlend(_settings.trilinear);
    glGenBuffers(1, &_frameUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, _frameUbo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
    glGenVertexArrays(1, &_emptyVao);

    _white = Texture::Solid("white", 255, 255, 255);
    _cloudTexture = ProceduralTextures::Upload("clouds", ProceduralTextures::Clouds(256));
    _globals.SetTexture("_CloudTex", _cloudTexture);
    _globals.SetTexture("_GrassMacroVariation",
                        ProceduralTextures::Upload("grass macro", ProceduralTextures::MacroVariation()));
    _globals.SetFloat("_GrassMacroPower", 0.4f);
    _globals.SetFloat("_GrassMacroSmall", 0.11f);
    _globals.SetFloat("_GrassMacroMedium", 0.037f);
    _globals.SetFloat("_GrassMacroLarge", 0.009f);
    const GroundLayer kinds[4] = {GroundLayer::Grass, GroundLayer::Dirt, GroundLayer::Rock,
                                  GroundLayer::Forest};
    for (int i = 0; i < 4; ++i) {
        _groundLayers[static_cast<size_t>(i)] = ProceduralTextures::Upload(
            "ground layer", ProceduralTextures::Ground(kinds[i], 256, 1u + static_cast<uint32_t>(i)));
    }

    _skyMaterial = CreateMaterial("Sky");
    _skyMaterial->SetColor("_SkyTop", {0.16f, 0.36f, 0.76f, 1.0f});
    _skyMaterial->SetColor("_SkyHorizon", {0.58f, 0.72f, 0.90f, 1.0f});
    _skyMaterial->SetColor("_SkyGround", {0.42f, 0.44f, 0.42f, 1.0f});
    _skyMaterial->SetColor("_CloudColor", {0.97f, 0.97f, 0.98f, 1.0f});
    _skyMaterial->SetColor("_CloudShadeColor", {0.62f, 0.66f, 0.72f, 1.0f});
    _skyMaterial->SetVector("_Flow_Direction", Vec4(0.0f, 0.0f, 1.0f, 0.0f));
    _skyMaterial->depthWrite = false;
    _skyMaterial->cull = CullMode::Off;

    _blitMaterial = CreateMaterial("Blit");
    _blitMaterial->depthTest = false;
    _blitMaterial->depthWrite = false;
    _blitMaterial->cull = CullMode::Off;
    for (bool fxaa : {false, true}) {
        auto& m = fxaa ? _presentFxaa : _present;
        m = std::make_shared<Material>(GetShader("Present", fxaa ? std::vector<std::string>{"FXAA"}
                                                                  : std::vector<std::string>{}),
                                       "Present");
        m->depthTest = false;
        m->depthWrite = false;
        m->cull = CullMode::Off;
    }

    _lineMaterial = CreateMaterial("Unlit");
    _lineMaterial->cull = CullMode::Off;
    _lineMaterial->blend = BlendMode::Alpha;
    _lineMaterial->queue = RenderQueue::Transparent;
    _lineMesh = std::make_unique<Mesh>(MeshData{}, "lines");

    CreateShadowTarget();
}

void Renderer::CreateShadowTarget() {
    // The shadow map always exists, so programs that declare it always have a depth texture bound.
    // Two cascades share one map side by side.
    _settings.shadowCascades = std::clamp(_settings.shadowCascades, 1, 2);
    int size = _settings.shadows ? std::max(_settings.shadowMapSize, 16) : 16;
    int width = _settings.shadows ? size * _settings.shadowCascades : 16;
    _shadowTarget =
        std::make_unique<RenderTarget>("shadow map", TargetDescriptor{width, size, false, true, true});
    _globals.SetTexture("_ShadowMap", _shadowTarget->DepthTexture());
}

void Renderer::ApplyQuality(const RendererSettings& preset) {
    RendererSettings& s = _settings;
    const bool shadowMap = s.shadowMapSize != preset.shadowMapSize || s.shadowCascades != preset.shadowCascades;
    const bool samples = s.msaaSamples != preset.msaaSamples;
    const std::vector<std::string> defines = WithQualityDefines({});
    s.shadowMapSize = preset.shadowMapSize;
    s.shadowCascades = preset.shadowCascades;
    s.softShadows = preset.softShadows;
    s.trilinear = preset.trilinear;
    Texture::SetGlobalMipBlend(s.trilinear);
    s.shadowDistance = preset.shadowDistance;
    s.grassDistance = preset.grassDistance;
    s.grassDensity = preset.grassDensity;
    s.msaaSamples = preset.msaaSamples;
    s.fxaa = preset.fxaa;
    s.terrainLodDistances = preset.terrainLodDistances;
    s.instanceLodDistance = preset.instanceLodDistance;
    s.instanceDrawDistance = preset.instanceDrawDistance;
    if (shadowMap) CreateShadowTarget();
    if (samples) _cameraTarget.reset();  // made again, with the new samples, by the next frame
    if (WithQualityDefines({}) != defines) {
        // In place: the materials holding these shaders keep them.
        for (auto& [key, shader] : _shaders) {
            const auto& [name, own] = _shaderRequests.at(key);
            const BuiltinShader* src = BuiltinShaders::Find(name);
            shader->Rebuild(src->vertex, src->fragment, WithQualityDefines(own));
        }
    }
}

Renderer::~Renderer() {
    for (auto& [r, gpu] : _instanceGpu) {
        for (InstanceGpu::Set* set : {&gpu.near, &gpu.far}) {
            glDeleteVertexArrays(1, &set->vao);
            glDeleteBuffers(1, &set->vbo);
        }
    }
    if (_emptyVao) glDeleteVertexArrays(1, &_emptyVao);
    if (_frameUbo) glDeleteBuffers(1, &_frameUbo);
}

void Renderer::Attach(Runtime& runtime) {
    _runtime = &runtime;
    runtime.Attach(stages::kRender, [this] { Render(_runtime->GetTime().GameTime()); });
    // Components enabled before the renderer existed found no service to register with.
    std::vector<Scene*> scenes = runtime.Scenes().LoadedScenes();
    scenes.push_back(&runtime.Scenes().PersistentScene());
    for (Scene* scene : scenes) {
        for (SceneObject* o : scene->AllObjects()) {
            for (const auto& c : o->Components()) {
                if (!c->IsActiveAndEnabled()) continue;
                Component* p = c.get();
                if (auto* x = dynamic_cast<Camera*>(p)) Add(x);
                if (auto* x = dynamic_cast<Light*>(p)) Add(x);
                if (auto* x = dynamic_cast<MeshRenderer*>(p)) Add(x);
                if (auto* x = dynamic_cast<InstancedRenderer*>(p)) Add(x);
                if (auto* x = dynamic_cast<LineRenderer*>(p)) Add(x);
                if (auto* x = dynamic_cast<TerrainRenderer*>(p)) Add(x);
            }
        }
    }
}

std::shared_ptr<Shader> Renderer::GetShader(const std::string& name,
                                            const std::vector<std::string>& defines) {
    std::string key = name;
    for (const std::string& d : defines) key += "|" + d;
    auto it = _shaders.find(key);
    if (it != _shaders.end()) return it->second;
    const BuiltinShader* src = BuiltinShaders::Find(name);
    if (!src) throw NotFoundError(Format("No shader named \"{0}\"", name));
    auto shader = std::make_shared<Shader>(key, src->vertex, src->fragment, WithQualityDefines(defines));
    _shaders.emplace(key, shader);
    _shaderRequests.emplace(key, std::make_pair(name, defines));
    return shader;
}

std::vector<std::string> Renderer::WithQualityDefines(std::vector<std::string> defines) const {
    if (!_settings.softShadows) defines.emplace_back("SHADOW_SINGLE_TAP");
    return defines;
}

std::shared_ptr<Material> Renderer::CreateMaterial(const std::string& shaderName, const Color& color) {
    auto m = std::make_shared<Material>(GetShader(shaderName), shaderName);
    m->SetColor("_Color", color);
    return m;
}

void Renderer::SetOutputToWindow(int pixelWidth, int pixelHeight) {
    _outputTarget = nullptr;
    _windowWidth = std::max(pixelWidth, 1);
    _windowHeight = std::max(pixelHeight, 1);
}

void Renderer::SetOutputTarget(RenderTarget* target) {
    _outputTarget = target;
}
int Renderer::OutputWidth() const {
    return _outputTarget ? _outputTarget->Width() : _windowWidth;
}
int Renderer::OutputHeight() const {
    return _outputTarget ? _outputTarget->Height() : _windowHeight;
}
int Renderer::SceneWidth() const {
    return _cameraTarget ? _cameraTarget->Width() : 0;
}
int Renderer::SceneHeight() const {
    return _cameraTarget ? _cameraTarget->Height() : 0;
}
float Renderer::OutputAspect() const {
    return static_cast<float>(OutputWidth()) / static_cast<float>(std::max(OutputHeight(), 1));
}

void Renderer::BindOutput() const {
    if (_outputTarget) {
        _outputTarget->Bind();
    } else {
        RenderTarget::BindDefault(_windowWidth, _windowHeight);
    }
}

void Renderer::SetRenderScale(float scale) {
    _settings.renderScale = std::clamp(scale, 0.1f, 1.0f);
}
void Renderer::SetTextureMipLimit(int limit) {
    Texture::SetGlobalMipLimit(limit);
}

RendererFeature& Renderer::AddFeature(std::unique_ptr<RendererFeature> feature) {
    feature->Create();
    _features.push_back(std::move(feature));
    return *_features.back();
}

void Renderer::EnqueuePass(RenderPass& pass) {
    _queued.push_back(&pass);
}

Camera* Renderer::MainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : _cameras) {
        if (!c->IsActiveAndEnabled()) continue;
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

void Renderer::Add(Camera* c) {
    AddOnce(_cameras, c);
}
void Renderer::Remove(Camera* c) {
    Erase(_cameras, c);
}
void Renderer::Add(Light* l) {
    AddOnce(_lights, l);
    // The cookie is only a carrier of the cloud-shadow values the game writes; any program will do.
    if (!l->cookieMaterial) l->cookieMaterial = CreateMaterial("Unlit");
}

Light* Renderer::FirstLight() const {
    for (Light* l : _lights) {
        if (l->IsActiveAndEnabled()) return l;
    }
    return nullptr;
}
void Renderer::Remove(Light* l) {
    Erase(_lights, l);
}
void Renderer::Add(MeshRenderer* m) {
    AddOnce(_meshRenderers, m);
    if (m->isStatic) _staticDirty = true;
}
void Renderer::Remove(MeshRenderer* m) {
    Erase(_meshRenderers, m);
    if (m->isStatic) _staticDirty = true;
}
void Renderer::Add(InstancedRenderer* r) {
    AddOnce(_instanced, r);
}
void Renderer::Remove(InstancedRenderer* r) {
    Erase(_instanced, r);
    auto it = _instanceGpu.find(r);
    if (it != _instanceGpu.end()) {
        for (InstanceGpu::Set* set : {&it->second.near, &it->second.far}) {
            glDeleteVertexArrays(1, &set->vao);
            glDeleteBuffers(1, &set->vbo);
        }
        _instanceGpu.erase(it);
    }
}
void Renderer::Add(LineRenderer* l) {
    AddOnce(_lines, l);
}
void Renderer::Remove(LineRenderer* l) {
    Erase(_lines, l);
}
void Renderer::Add(TerrainRenderer* t) {
    AddOnce(_terrains, t);
}
void Renderer::Remove(TerrainRenderer* t) {
    Erase(_terrains, t);
}
void Renderer::Add(SkinnedMeshRenderer* s) {
    AddOnce(_skinned, s);
}
void Renderer::Remove(SkinnedMeshRenderer* s) {
    Erase(_skinned, s);
}

void Renderer::EnsureCameraTarget() {
    int w =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(OutputWidth()) * _settings.renderScale)));
    int h = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(OutputHeight()) * _settings.renderScale)));
    if (!_cameraTarget || _cameraTarget->Width() != w || _cameraTarget->Height() != h) {
        int samples = 0;
        // Software rasterisers shade every sample (4x MSAA cost several times a frame on one);
        // there FXAA stands in, as on any context without multisampling.
        if (_settings.msaaSamples > 1 && !_software) {
            int most = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &most);
            samples = std::min(_settings.msaaSamples, most);
            if (samples < 2) samples = 0;
        }
        _msaaSamples = samples;
        TargetDescriptor camera{w, h, true, true, false};
        camera.srgb = true;
        _cameraTarget = std::make_unique<RenderTarget>("camera", camera);
        _msaaTarget.reset();
        if (samples > 1) {
            TargetDescriptor msaa = camera;
            msaa.samples = samples;
            _msaaTarget = std::make_unique<RenderTarget>("camera samples", msaa);
        }
    }
}

void Renderer::UploadFrameUniforms(const Mat4& viewProj, const Mat4& invViewProj) {
    FrameUniforms u{};
    u.viewProj = viewProj;
    u.invViewProj = invViewProj;
    u.shadowMatrix = _shadowMatrix;
    u.cameraPos = Vec4(_cameraPosition, static_cast<float>(std::fmod(_time, 3600.0)));
    Light* sun = FirstLight();
    if (sun) {
        u.sunDirection = Vec4(-sun->Direction(), sun->shadows ? sun->shadowStrength : 0.0f);
        u.sunColor = ToVec4(sun->color) * sun->intensity;
    } else {
        u.sunDirection = Vec4(0.0f, 1.0f, 0.0f, 0.0f);
        u.sunColor = Vec4(0.0f);
    }
    u.ambientSky = ToVec4(_settings.ambientSky);
    u.ambientGround = ToVec4(_settings.ambientGround);
    // In linear light, as the shaders blend it (converted here once instead of per pixel).
    auto linear = [](float c) { return std::pow(std::max(c, 0.0f), 2.2f); };
    u.fogColor = Vec4(linear(_settings.fogColor.r), linear(_settings.fogColor.g), linear(_settings.fogColor.b),
                      _settings.fogDensity);
    u.cloudParams =
        Vec4(_cloudOffset, 1.0f / std::max(_settings.cloudTileSize, 1.0f), _settings.cloudShadowStrength);
    u.cloudShape =
        Vec4(_settings.cloudCoverage, std::max(_settings.cloudSoftness, 1e-3f), _settings.cloudHeight, 0.0f);
    float texel = 1.0f / static_cast<float>(_shadowTarget->Width());
    u.shadowParams = Vec4(texel, _shadowsThisFrame ? 1.0f : 0.0f, _settings.shadowNormalOffset, _settings.exposure);
    u.cloudShadowDrift = Vec4(_cloudShadowOffset, 0.0f, 0.0f);
    u.shadowCascades = Vec4(static_cast<float>(_settings.shadowCascades), 1.0f / static_cast<float>(_shadowTarget->Height()),
                            _settings.softShadows ? 0.0f : 1.0f, 0.0f);
    u.shadowMatrix1 = _shadowMatrix1;
    glBindBuffer(GL_UNIFORM_BUFFER, _frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameUniforms), &u);
    glBindBufferBase(GL_UNIFORM_BUFFER, Shader::kFrameBlockBinding, _frameUbo);
}

void Renderer::DriftClouds(double time) {
    double dt = _lastTime < 0.0 ? 0.0 : std::max(0.0, time - _lastTime);
    _lastTime = time;
    _time = time;
    // The clouds drift by integrating the flow: turning the wind turns the drift from where the
    // clouds are, instead of jumping them to where the new direction would have taken them.
    Vec4 flow = _skyMaterial->GetVector("_Flow_Direction", Vec4(0, 0, 1, 0));
    Vec2 dir(flow.x, flow.z);
    // The cloud shadows drift the way the sun's cookie material says: its "_Direction" is the
    // drift expressed in the light's own frame and negated (the cookie is projected from the
    // light). Without one they follow the sky.
    Vec2 shadowDir = dir;
    if (Light* sun = FirstLight();
        sun && sun->cookieMaterial && sun->cookieMaterial->HasVector("_Direction")) {
        Vec3 world = -(sun->GetTransform().Rotation() * Vec3(sun->cookieMaterial->GetVector("_Direction")));
        shadowDir = Vec2(world.x, world.z);
    }
    float rate = static_cast<float>(dt) * _settings.cloudSpeed / std::max(_settings.cloudTileSize, 1.0f);
    auto wrap = [](Vec2 v) { return Vec2(std::fmod(v.x, 1.0f), std::fmod(v.y, 1.0f)); };
    _cloudOffset = wrap(_cloudOffset + dir * rate);
    _cloudShadowOffset = wrap(_cloudShadowOffset + shadowDir * rate);
}

void Renderer::PrepareFrame(Camera& camera) {
    const Transform& t = camera.GetTransform();
    _cameraPosition = t.Position();
    float aspect = static_cast<float>(_cameraTarget->Width()) / static_cast<float>(_cameraTarget->Height());
    _viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();

    FrustumPlanes(_viewProj, _frustum);

    Light* sun = FirstLight();
    _shadowsThisFrame = _settings.shadows && sun && sun->shadows && _shadowTarget->Width() > 16;
    if (_shadowsThisFrame) {
        // Each cascade is a square ahead of the camera: the near one a share of the distance, in
        // the map's left half when there are two.
        int cascades = _settings.shadowCascades;
        for (int c = 0; c < cascades; ++c) {
            float radius = _settings.shadowDistance * (c == 0 && cascades > 1 ? _settings.shadowSplit : 1.0f);
            Vec3 focus = _cameraPosition + t.Forward() * (radius * 0.5f);
            Mat4 vp = CameraMath::ShadowViewProjection(focus, radius, sun->Direction(), _shadowTarget->Height());
            // Into this cascade's part of the map: x from 0..1 to its half.
            Mat4 atlas(1.0f);
            atlas[0][0] = 1.0f / static_cast<float>(cascades);
            atlas[3][0] = static_cast<float>(c) / static_cast<float>(cascades);
            _cascadeViewProj[static_cast<size_t>(c)] = vp;
            (c == 0 ? _shadowMatrix : _shadowMatrix1) = atlas * CameraMath::ClipToTexture() * vp;
        }
        _shadowViewProj = _cascadeViewProj[0];
        FrustumPlanes(_shadowViewProj, _shadowFrustum);
    }
}

void Renderer::FrustumPlanes(const Mat4& viewProj, Vec4 (&planes)[6]) {
    // ax + by + cz + d >= 0 inside, from the rows of the view-projection.
    Mat4 m = glm::transpose(viewProj);
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
}

bool Renderer::SphereVisible(const Vec4& sphere, const Vec4 (&planes)[6]) {
    for (const Vec4& p : planes) {
        if (glm::dot(Vec3(p), Vec3(sphere)) + p.w < -sphere.w) return false;
    }
    return true;
}

bool Renderer::BoxVisible(const Bounds& box, const Vec4 (&planes)[6]) {
    if (box.empty) return false;
    for (const Vec4& p : planes) {
        // The box's corner furthest along the plane's normal.
        Vec3 corner(p.x >= 0.0f ? box.max.x : box.min.x, p.y >= 0.0f ? box.max.y : box.min.y,
                    p.z >= 0.0f ? box.max.z : box.min.z);
        if (glm::dot(Vec3(p), corner) + p.w < 0.0f) return false;
    }
    return true;
}

bool Renderer::Visible(const Mesh& mesh, const Mat4& model, const Vec4 (&planes)[6]) {
    const Bounds& b = mesh.LocalBounds();
    if (b.empty) return false;
    Vec3 centre = Vec3(model * Vec4(b.Center(), 1.0f));
    float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    float radius = glm::length(b.Extents()) * scale;
    for (const Vec4& p : planes) {
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
}

void Renderer::RunPassesUpTo(int event) {
    bool ran = false;
    if (_nextPass < _queued.size() && _queued[_nextPass]->renderPassEvent <= event && _msaaTarget && !_resolved) {
        _msaaTarget->ResolveInto(*_cameraTarget);
    }
    FramePass drawing = _pass;
    SetPass(FramePass::Post);
    while (_nextPass < _queued.size() && _queued[_nextPass]->renderPassEvent <= event) {
        _queued[_nextPass]->Execute(_context);
        ++_stats.passesExecuted;
        ++_nextPass;
        ran = true;
    }
    SetPass(drawing);
    if (ran) {
        // A pass may leave any target bound; the frame goes on where it was drawing. (With MSAA,
        // what a pass before the end writes into the camera target is drawn over by the
        // samples' resolve.)
        DrawTarget().Bind();
        glBindBufferBase(GL_UNIFORM_BUFFER, Shader::kFrameBlockBinding, _frameUbo);
    }
}

void Renderer::SetPass(FramePass pass) {
    if (_timePasses && pass != _pass) ChargePassTime();
    _pass = pass;
}

void Renderer::ChargePassTime() {
    // What the pass queued is finished before its clock stops.
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuMilliseconds();
    _stats.passes[static_cast<size_t>(_pass)].milliseconds +=
        std::chrono::duration<double, std::milli>(now - _passStart).count();
    _stats.passes[static_cast<size_t>(_pass)].cpuMilliseconds += cpu - _passCpuStart;
    _passStart = now;
    _passCpuStart = cpu;
}

void Renderer::Render(double time) {
    // Frame by frame whether drawn or not (a replay running ahead unseen), so that the sky after
    // a seek is the one straight playback shows.
    DriftClouds(time);
    if (!_drawing) return;
    _stats = FrameStats{};
    _stats.timed = _timePasses;
    if (_timePasses) {
        glFinish();
        _passStart = std::chrono::steady_clock::now();
        _passCpuStart = ProcessCpuMilliseconds();
    }
    Camera* camera = MainCamera();
    if (!camera) {
        BindOutput();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    if (_staticDirty) RebuildStaticBatches();
    EnsureCameraTarget();
    PrepareFrame(*camera);

    _context.BeginCamera(camera, *_cameraTarget);
    _queued.clear();
    _nextPass = 0;
    for (auto& f : _features) f->AddRenderPasses(*this, _context);
    std::stable_sort(_queued.begin(), _queued.end(), [](const RenderPass* a, const RenderPass* b) {
        return a->renderPassEvent < b->renderPassEvent;
    });
    for (RenderPass* p : _queued) p->OnCameraSetup(_context);
    for (RenderPass* p : _queued) p->Configure(_context, _cameraTarget->Descriptor());

    RunPassesUpTo(static_cast<int>(RenderPassEvent::BeforeRenderingShadows));
    if (_shadowsThisFrame) DrawShadows();
    UploadFrameUniforms(_viewProj, glm::inverse(_viewProj));
    _resolved = false;
    SetPass(FramePass::Terrain);
    DrawTarget().Bind();
    // Desktop GL encodes into sRGB buffers only when asked; ES always does.
    if (!_es) glEnable(GL_FRAMEBUFFER_SRGB);
    glClearColor(camera->backgroundColor.r, camera->backgroundColor.g, camera->backgroundColor.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RunPassesUpTo(static_cast<int>(RenderPassEvent::BeforeRenderingOpaques));
    // Clockwise fronts: the left-handed world keeps its winding through the projection.
    glFrontFace(GL_CW);
    DrawOpaque();
    RunPassesUpTo(static_cast<int>(RenderPassEvent::BeforeRenderingSkybox));
    DrawSky();
    RunPassesUpTo(static_cast<int>(RenderPassEvent::BeforeRenderingTransparents));
    DrawTransparent();
    Resolve();
    RunPassesUpTo(std::numeric_limits<int>::max());

    Present();

    for (RenderPass* p : _queued) p->OnCameraCleanup(_context);
    _context.EndCamera();
    if (_timePasses) ChargePassTime();
    _queued.clear();

    // One report per kind of GL error, so a broken pass or material shows in the log without
    // flooding it every frame.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (_reportedGlErrors.insert(e).second) {
            Log::Warning(Format("OpenGL error {0} during a frame", e));
        }
    }
}

RenderTarget& Renderer::DrawTarget() const {
    return (_msaaTarget && !_resolved) ? *_msaaTarget : *_cameraTarget;
}

void Renderer::Resolve() {
    if (_msaaTarget && !_resolved) _msaaTarget->ResolveInto(*_cameraTarget);
    _resolved = true;
    _cameraTarget->Bind();
}

void Renderer::Present() {
    // Scale the camera target to the output (bilinear when the render scale is below 1), encoded
    // for the display, through FXAA when there is no MSAA.
    SetPass(FramePass::Post);
    if (!_es) glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_DEPTH_TEST);
    const bool fxaa = _msaaSamples == 0 && _settings.fxaa;
    const bool scaled = _cameraTarget->Width() != OutputWidth() || _cameraTarget->Height() != OutputHeight();
    const RenderTarget* source = _cameraTarget.get();
    if (fxaa) {
        // FXAA on the scene's own pixels; when the output is larger, into a target of the scene's
        // size that the blit below scales (a third of the pixels to smooth at the default scale).
        if (scaled) {
            if (!_fxaaTarget || _fxaaTarget->Width() != source->Width() || _fxaaTarget->Height() != source->Height()) {
                _fxaaTarget = std::make_unique<RenderTarget>(
                    "anti-aliased", TargetDescriptor{source->Width(), source->Height(), true, false, false});
            }
            _fxaaTarget->Bind();
        } else {
            BindOutput();
        }
        DrawPresent(*_presentFxaa);
        if (!scaled) return;
        source = _fxaaTarget.get();
    }
    if (_es && source == _cameraTarget.get()) {
        // ES decodes an sRGB source in a blit; the shader encodes it.
        BindOutput();
        DrawPresent(*_present);
        return;
    }
    // The source's bytes are already encoded for the display (the camera target's as sRGB, with
    // sRGB writes off desktop GL copies them as they are; FXAA's by its shader), so a scaling blit
    // is the rest of the present: a software rasteriser copies far faster than it shades a pixel.
    BindOutput();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->Framebuffer());
    glBlitFramebuffer(0, 0, source->Width(), source->Height(), 0, 0, OutputWidth(), OutputHeight(),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    BindOutput();  // what is drawn and read after the frame (the UI, a screenshot) is the output
}

void Renderer::DrawPresent(Material& present) {
    const Texture& color = *_cameraTarget->ColorTexture();
    present.SetTexture("_MainTex", _cameraTarget->ColorTexture());
    present.SetVector("_MainTex_TexelSize",
                      Vec4(1.0f / static_cast<float>(color.Width()), 1.0f / static_cast<float>(color.Height()),
                           static_cast<float>(color.Width()), static_cast<float>(color.Height())));
    present.Apply(_globals, kFirstMaterialTextureUnit);
    DrawFullscreenTriangle();
}

void Renderer::DrawFullscreenTriangle() {
    glBindVertexArray(_emptyVao);
    _white->Bind(0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw(1);
}

void Renderer::CountDraw(int triangles) {
    ++_stats.drawCalls;
    _stats.triangles += triangles;
    PassStats& p = _stats.passes[static_cast<size_t>(_pass)];
    ++p.drawCalls;
    p.triangles += triangles;
}

Image Renderer::ReadOutputPixels() const {
    Image img{OutputWidth(), OutputHeight(), {}};
    img.rgba.resize(static_cast<size_t>(img.width * img.height * 4));
    if (_outputTarget) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _outputTarget->Framebuffer());
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return img;
}

bool Renderer::SaveScreenshot(const std::string& path) const {
    return Screenshot::WritePng(path, ReadOutputPixels());
}

}  // namespace engine
