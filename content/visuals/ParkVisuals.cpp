#include "content/visuals/ParkVisuals.h"

#include <cmath>
#include <functional>

#include "content/park/ParkLayout.h"
#include "content/park/RidingGround.h"
#include "content/park/RidingScenes.h"
#include "content/park/SeededRandom.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/environment/CloudMovementController.h"
#include "game/environment/DecalMeshProjector.h"
#include "game/environment/GrassShaderManager.h"
#include "game/environment/TrailBand.h"
#include "game/environment/WindClothController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TerrainRenderData.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace Content::Visuals {

using engine::Color;
using engine::Mat4;
using engine::MeshData;
using engine::SceneObject;
using engine::InstancedRenderer;
using engine::Vec3;

namespace {

engine::TerrainRenderData TerrainData(const ParkLayout& park) {
    engine::TerrainRenderData t;
    t.size = park.size;
    t.heightResolution = park.resolution;
    t.heights = park.heights;
    // The renderer's layers are grass, dirt, rock, forest floor; the park paints dirt, grass,
    // rock, forest.
    std::vector<engine::Vec4> weights(park.splat.size());
    for (size_t i = 0; i < park.splat.size(); ++i) {
        const engine::Vec4& w = park.splat[i];
        weights[i] = engine::Vec4(w[static_cast<int>(ParkPaint::Grass)], w[static_cast<int>(ParkPaint::Dirt)],
                                  w[static_cast<int>(ParkPaint::Rock)], w[static_cast<int>(ParkPaint::Forest)]);
    }
    t.SetAlphaWeights(park.splatResolution, weights);
    t.detailResolution = park.detailResolution;
    t.detailDensity = park.grassDensity;
    return t;
}

Color SurfaceColour(const std::string& tag, const ParkLook& look) {
    if (tag == "Wood") return look.wood;
    if (tag == "Rock") return look.rock;
    if (tag == "Dirt") return look.dirt;
    return look.ground;
}

// A collider's triangles as a render mesh, shaded a little darker on the steep faces (the sides of
// a kicker read as walls, the riding surface as lit ground) and darker towards the foot, where a
// feature meets the ground (damp, dirty, in its own shade). Big flat grounds keep one shade.
MeshData ColliderMesh(const engine::TriangleMesh& source, const Color& colour) {
    engine::TriangleMesh withNormals = source;
    if (withNormals.normals.size() != withNormals.vertices.size()) withNormals.RecalculateNormals();
    MeshData m;
    m.positions = withNormals.vertices;
    m.normals = withNormals.normals;
    m.indices.assign(withNormals.triangles.begin(), withNormals.triangles.end());
    m.colors.reserve(m.positions.size());
    float low = 1e30f, high = -1e30f;
    for (const Vec3& p : m.positions) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    const bool feature = high - low > 0.2f;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        float shade = 0.75f + 0.25f * engine::Clamp01(m.normals[i].y);
        if (feature) shade *= 0.55f + 0.45f * engine::Clamp01((m.positions[i].y - low) / 0.7f);
        m.colors.push_back(Color{colour.r * shade, colour.g * shade, colour.b * shade, 1.0f});
    }
    return m;
}

// Per surface, the material a feature of that tag is drawn with: triplanar dirt, wood or rock
// where a renderer can make them, the shared material otherwise.
struct SurfaceMaterials {
    std::shared_ptr<engine::Material> fallback, dirt, wood, rock;
    const std::shared_ptr<engine::Material>& For(const std::string& tag) const {
        if (tag == "Wood" && wood) return wood;
        if (tag == "Rock" && rock) return rock;
        if (tag == "Dirt" && dirt) return dirt;
        return fallback;
    }
};

SurfaceMaterials MakeSurfaceMaterials(engine::Runtime& runtime, const std::shared_ptr<engine::Material>& fallback,
                                      const ParkVisualsData& data) {
    SurfaceMaterials m;
    m.fallback = fallback;
    auto* renderer = runtime.FindService<engine::Renderer>();
    if (!renderer) return m;
    auto make = [&](const ParkVisualsData::Surface& surface, float tilesPerMetre) {
        auto mat = renderer->CreateMaterial("Triplanar", Color{1, 1, 1, 1});
        mat->SetTexture("_MainTex", surface.texture ? surface.texture : engine::ProceduralTextures::Upload(surface.name, surface.image));
        mat->SetFloat("_TriplanarScale", tilesPerMetre);
        return mat;
    };
    // The textures carry the surface's colour; the vertex colours (the tag's tint) are brightened
    // to white so only their shading (slopes, the darker foot) remains.
    m.dirt = make(data.surfaces[0], 0.25f);
    m.wood = make(data.surfaces[1], 0.5f);
    m.rock = make(data.surfaces[2], 0.3f);
    return m;
}

void AddColliderMeshes(SceneObject& object, const SurfaceMaterials& materials, const ParkLook& look) {
    if (auto* collider = object.GetComponent<engine::MeshCollider>(); collider && collider->SharedMesh()) {
        auto& r = object.AddComponent<engine::MeshRenderer>();
        const auto& material = materials.For(object.Tag());
        const Color tint = material == materials.fallback ? SurfaceColour(object.Tag(), look) : Color{1, 1, 1, 1};
        r.mesh = std::make_shared<engine::Mesh>(ColliderMesh(*collider->SharedMesh(), tint), object.Name());
        r.material = material;
        // Ground never moves: the static renderers of one material merge into one draw.
        r.isStatic = true;
    }
    for (SceneObject* child : object.Children()) AddColliderMeshes(*child, materials, look);
}

InstancedRenderer& AddInstanced(engine::Scene& scene, const char* name, MeshData near, MeshData far,
                                const std::shared_ptr<engine::Material>& material, std::vector<Mat4> matrices,
                                std::vector<Color> colours, float drawDistance = 0.0f) {
    SceneObject& o = scene.CreateObject(name);
    auto& r = o.AddComponent<InstancedRenderer>();
    r.mesh = std::make_shared<engine::Mesh>(std::move(near), name);
    if (!far.positions.empty()) r.farMesh = std::make_shared<engine::Mesh>(std::move(far), std::string(name) + " far");
    r.material = material;
    r.drawDistance = drawDistance;
    r.SetInstances(std::move(matrices), std::move(colours));
    return r;
}

// The park's trees in three kinds (conifers, broadleaves, slender birches), chosen and tinted from
// each tree's position so the forest is the same every run; each kind with a far model.
void AddTrees(engine::Scene& scene, const std::shared_ptr<engine::Material>& material, const ParkLook& look,
              const std::vector<ParkObstacle>& trees) {
    constexpr float kTreeModelHeight = 10.0f;
    std::vector<Mat4> m[3];
    std::vector<Color> c[3];
    for (const ParkObstacle& o : trees) {
        const uint64_t h = SeededRandom::Hash(0x7472656573ull, static_cast<int32_t>(std::floor(o.position.x * 4.0f)),
                                              static_cast<int32_t>(std::floor(o.position.z * 4.0f)));
        const float pick = static_cast<float>(h & 0xffff) / 65536.0f;
        // Conifers in most of the forest; broadleaves and birches where the hash falls.
        const int kind = pick < 0.55f ? 0 : pick < 0.82f ? 1 : 2;
        const float v = 0.85f + 0.3f * static_cast<float>((h >> 16) & 0xffff) / 65536.0f;
        const float yaw = static_cast<float>((h >> 32) & 0xffff) / 65536.0f * 6.2831853f;
        const float s = o.height / kTreeModelHeight * (kind == 1 ? 0.8f : 1.0f);
        m[kind].push_back(glm::translate(Mat4(1.0f), o.position) * glm::rotate(Mat4(1.0f), yaw, engine::kUp) *
                          glm::scale(Mat4(1.0f), Vec3(s * (0.8f + 0.4f * (v - 0.85f) / 0.3f), s, s)));
        c[kind].push_back(Color{v, v, v, 1.0f});
    }
    using engine::MeshBuilder;
    const Color broadleaf{look.foliage.r * 1.5f, look.foliage.g * 1.35f, look.foliage.b * 0.8f, 1.0f};
    const Color birchLeaf{look.foliage.r * 2.1f, look.foliage.g * 1.7f, look.foliage.b * 1.0f, 1.0f};
    const Color birchBark{0.82f, 0.80f, 0.74f, 1.0f};
    AddInstanced(scene, "ForestVisual", MeshBuilder::Conifer(kTreeModelHeight, 2.4f, look.trunk, look.foliage),
                 MeshBuilder::Conifer(kTreeModelHeight, 2.4f, look.trunk, look.foliage, 5), material, m[0], c[0]);
    AddInstanced(scene, "ForestVisualBroadleaf", MeshBuilder::Broadleaf(kTreeModelHeight, 3.0f, look.trunk, broadleaf),
                 MeshBuilder::Broadleaf(kTreeModelHeight, 3.0f, look.trunk, broadleaf, true), material, m[1], c[1]);
    AddInstanced(scene, "ForestVisualBirch", MeshBuilder::Slender(kTreeModelHeight, 2.0f, birchBark, birchLeaf),
                 MeshBuilder::Slender(kTreeModelHeight, 2.0f, birchBark, birchLeaf, true), material, m[2], c[2]);
}

// Boulders and bushes scattered from a seed over the ground `accept` allows (kept off the trail),
// standing at `height`: drawn, not collided with (they sit off the riding line).
void ScatterRocksAndShrubs(engine::Scene& scene, const std::shared_ptr<engine::Material>& material,
                           const std::shared_ptr<engine::Material>& rockMaterial, uint64_t seed, Vec3 centre, float half,
                           const std::function<bool(float, float)>& accept, const std::function<float(float, float)>& height) {
    SeededRandom random(seed ^ 0x726f636b73ull);
    std::vector<Mat4> rocks, shrubs;
    std::vector<Color> rockTint, shrubTint;
    for (int i = 0; i < 1400; ++i) {
        const float x = centre.x + random.Range(-half, half), z = centre.z + random.Range(-half, half);
        const bool rock = random.Next01() < 0.3f;
        const float size = rock ? random.Range(0.3f, 1.1f) : random.Range(0.35f, 0.8f);
        const float yaw = random.Range(0.0f, 6.2831853f), v = random.Range(0.8f, 1.15f);
        if (!accept(x, z)) continue;
        Mat4 at = glm::translate(Mat4(1.0f), Vec3(x, height(x, z), z)) * glm::rotate(Mat4(1.0f), yaw, engine::kUp) *
                  glm::scale(Mat4(1.0f), Vec3(size));
        (rock ? rocks : shrubs).push_back(at);
        (rock ? rockTint : shrubTint).push_back(Color{v, v, v, 1.0f});
    }
    using engine::MeshBuilder;
    AddInstanced(scene, "RocksVisual", MeshBuilder::Boulder(1.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 3), {}, rockMaterial,
                 std::move(rocks), std::move(rockTint), 150.0f);
    AddInstanced(scene, "ShrubsVisual", MeshBuilder::Shrub(1.0f, {0.20f, 0.30f, 0.12f, 1.0f}, 5), {}, material,
                 std::move(shrubs), std::move(shrubTint), 80.0f);
}

// A thin pole along local z from `from` to `to`.
MeshData ZPole(float radius, float from, float to, const Color& colour) {
    MeshData m;
    m.Append(engine::MeshBuilder::Cylinder(radius, to - from, 6, colour),
             glm::translate(Mat4(1.0f), Vec3(0.0f, 0.0f, from)) * glm::rotate(Mat4(1.0f), engine::kPi * 0.5f, engine::kRight));
    return m;
}

// A flat grid in the local xy plane facing +z, uv 0..1 (x across, y along).
MeshData DecalGrid(float width, float length, int across, int along) {
    MeshData m;
    for (int j = 0; j <= along; ++j) {
        for (int i = 0; i <= across; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(across), v = static_cast<float>(j) / static_cast<float>(along);
            m.positions.push_back(Vec3((u - 0.5f) * width, (v - 0.5f) * length, 0.0f));
            m.uvs.emplace_back(u, v);
            m.normals.push_back(Vec3(0.0f, 0.0f, 1.0f));
        }
    }
    for (int j = 0; j < along; ++j) {
        for (int i = 0; i < across; ++i) {
            const auto a = static_cast<uint32_t>(j * (across + 1) + i), b = a + static_cast<uint32_t>(across + 1);
            engine::MeshBuilder::AddTriangleFacing(m, a, b, b + 1, Vec3(0, 0, 1));
            engine::MeshBuilder::AddTriangleFacing(m, a, b + 1, a + 1, Vec3(0, 0, 1));
        }
    }
    return m;
}

// The start, dressed: marking tape on poles along both edges of the first run, two banners by the
// start that flutter as the bike passes, tyre tracks and trail signs draped on the trail, and the scene's cloud
// and grass controllers.
void DressStart(engine::Scene& scene, const ParkLayout& park, const std::shared_ptr<engine::Material>& material,
                engine::Renderer* renderer) {
    SceneObject& clouds = scene.CreateObject("CloudMovement");
    clouds.AddComponent<Scripts::Shaders::CloudMovementController>().WindDirection = 60.0f;
    scene.CreateObject("GrassShader").AddComponent<Scripts::Shaders::GrassShaderManager>();
    if (park.trail.size() < 60 || !renderer) return;

    const float halfWidth = 2.0f;  // the trail's riding surface is about 4 m wide
    // The poles themselves (their colliders) are part of the riding scene: here they get their looks
    // and the tape strung between them.
    for (const char* name : {kTapeBandLeft, kTapeBandRight}) {
        SceneObject* band = scene.GetRuntime().Scenes().FindByName(name);
        if (!band) continue;
        auto& line = band->AddComponent<engine::LineRenderer>();
        line.startWidth = line.endWidth = 0.05f;
        line.startColor = line.endColor = Color{0.95f, 0.42f, 0.08f, 1.0f};
        line.sag = 0.025f;
        for (SceneObject* pole : band->Children()) {
            auto& mr = pole->AddComponent<engine::MeshRenderer>();
            mr.mesh = std::make_shared<engine::Mesh>(ZPole(0.025f, 0.9f, 2.0f, {0.85f, 0.85f, 0.82f, 1.0f}), "tape pole");
            mr.material = material;
            mr.isStatic = true;  // the poles stand still: they merge into the static batch
        }
        band->AddComponent<Scripts::Scenes::TrailBand>();
    }

    // Banners: a cloth on a mast either side of the start, its free edge away from the mast.
    SceneObject* bike = scene.GetRuntime().Scenes().FindWithTag("Bike");
    auto cloth = renderer->CreateMaterial("Cloth", Color{1, 1, 1, 1});
    cloth->cull = engine::CullMode::Off;
    const TrailPoint& gate = park.trail[8];
    for (int side = -1; side <= 1; side += 2) {
        const Vec3 at = gate.position + gate.Right() * (static_cast<float>(side) * (halfWidth + 1.0f));
        const float ground = park.TerrainHeight(at.x, at.z);
        SceneObject& mast = scene.CreateObject("BannerMast");
        mast.transform.SetPosition(Vec3(at.x, ground, at.z));
        auto& mastRenderer = mast.AddComponent<engine::MeshRenderer>();
        mastRenderer.mesh = std::make_shared<engine::Mesh>(engine::MeshBuilder::Cylinder(0.04f, 3.2f, 6, {0.3f, 0.3f, 0.32f, 1.0f}), "mast");
        mastRenderer.material = material;
        mastRenderer.isStatic = true;
        SceneObject& flag = scene.CreateObject("Banner");
        flag.transform.SetPosition(Vec3(at.x, ground + 2.0f, at.z));
        flag.transform.SetRotation(engine::LookRotation(gate.Right() * static_cast<float>(side), engine::kUp));
        MeshData quad;
        const int cols = 8, rows = 4;
        const Color colour = side < 0 ? Color{0.85f, 0.15f, 0.10f, 1.0f} : Color{0.95f, 0.75f, 0.10f, 1.0f};
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                const float u = static_cast<float>(i) / cols, v = static_cast<float>(j) / rows;
                // Across the trail from the mast (local z), 1.2 m high.
                quad.positions.push_back(Vec3(0.0f, v * 1.2f, u * 0.7f));
                quad.normals.push_back(engine::kRight);
                quad.uvs.emplace_back(u, v);
                quad.colors.push_back(colour);
            }
        }
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                const auto a = static_cast<uint32_t>(j * (cols + 1) + i), b = a + static_cast<uint32_t>(cols + 1);
                quad.indices.insert(quad.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        }
        auto& flagRenderer = flag.AddComponent<engine::MeshRenderer>();
        flagRenderer.mesh = std::make_shared<engine::Mesh>(std::move(quad), "banner");
        flagRenderer.material = cloth;
        auto& flutter = flag.AddComponent<Scripts::Shaders::WindClothController>();
        flutter.VelocitySource = bike ? &bike->transform : nullptr;
        flutter.VelocityLimits = Scripts::Utilities::Limit(2.0f, 30.0f);
    }

    // A decal material: blended over the ground, writing no depth, casting nothing.
    auto decalMaterial = [renderer](const std::vector<std::string>& defines, const char* name) {
        auto m = std::make_shared<engine::Material>(renderer->GetShader("Decal", defines), name);
        m->SetColor("_Color", Color{1, 1, 1, 1});
        m->queue = engine::RenderQueue::Transparent;
        m->blend = engine::BlendMode::Alpha;
        m->depthWrite = false;
        m->castShadows = false;
        return m;
    };
    // A flat grid 1.5 m over the trail at `at`, its length along the trail, draped on the ground
    // when it starts.
    auto addDecal = [&scene, &park](const char* name, const Vec3& at, const Vec3& along, MeshData grid,
                                    const std::shared_ptr<engine::Material>& material) -> Scripts::MeshManipulation::DecalMeshProjector& {
        SceneObject& decal = scene.CreateObject(name);
        decal.transform.SetPosition(Vec3(at.x, park.TerrainHeight(at.x, at.z) + 1.5f, at.z));
        // Local z up (the projection casts along -z), local y along the trail.
        decal.transform.SetRotation(engine::LookRotation(engine::kUp, along));
        auto& mr = decal.AddComponent<engine::MeshRenderer>();
        mr.mesh = std::make_shared<engine::Mesh>(std::move(grid), name);
        mr.material = material;
        mr.castShadows = false;
        return decal.AddComponent<Scripts::MeshManipulation::DecalMeshProjector>();
    };

    // Tyre tracks: strips along the trail a little way down from the start.
    auto tyres = decalMaterial({}, "Decal");
    for (size_t i : {24u, 34u, 44u}) {
        const TrailPoint& p = park.trail[i];
        auto& projector = addDecal("TyreTracks", p.position + p.Right() * (i == 34u ? -0.5f : 0.4f), p.tangent,
                                   DecalGrid(0.35f, 8.0f, 2, 16), tyres);
        projector.Tiling = engine::Vec2(1.0f, 8.0f);
        projector.TracksColor = Color{40.0f / 255.0f, 28.0f / 255.0f, 20.0f / 255.0f, 0.9f};
    }

    // Trail signs: chevrons painted on the ground pointing the way, on the trail's right where no
    // feature stands.
    auto paint = decalMaterial({"TRAIL_SIGN"}, "Trail sign");
    int signs = 0;
    for (size_t i = 14; i < park.trail.size() && signs < 4; i += 9) {
        const TrailPoint& p = park.trail[i];
        const Vec3 at = p.position + p.Right() * 1.1f;
        bool clear = true;
        for (const ParkFeature& f : park.features) {
            if (glm::length(engine::Vec2(f.position.x - at.x, f.position.z - at.z)) < 12.0f) clear = false;
        }
        if (!clear) continue;
        auto& projector = addDecal("TrailSign", at, p.tangent, DecalGrid(1.2f, 2.2f, 4, 8), paint);
        projector.Tiling = engine::Vec2(1.0f, 2.0f);
        projector.TracksFalloff = 1.0f;
        projector.DecalFalloff = 0.3f;
        projector.TracksColor = Color{0.96f, 0.93f, 0.86f, 0.85f};
        ++signs;
        i += 40;  // the next well down the trail
    }
}

}  // namespace

std::shared_ptr<ParkVisualsData> PrepareParkVisuals(std::shared_ptr<const ParkLayout> layout,
                                                    const engine::RendererSettings* renderer, const ParkLook& look) {
    auto data = std::make_shared<ParkVisualsData>();
    data->surfaces[0] = {"feature dirt", engine::ProceduralTextures::Ground(engine::GroundLayer::Dirt, 256, 21), nullptr};
    data->surfaces[1] = {"feature wood", engine::ProceduralTextures::Planks(256, 13), nullptr};
    data->surfaces[2] = {"feature rock", engine::ProceduralTextures::Ground(engine::GroundLayer::Rock, 256, 25), nullptr};
    data->layout = std::move(layout);
    if (data->layout) {
        data->terrain = TerrainData(*data->layout);
        // With the settings a terrain renderer starts with (AttachParkVisuals keeps them).
        data->grass.Build(data->terrain, engine::GrassSettings{});
        if (renderer) {
            // For the sun AttachParkVisuals puts up (a light that casts shadows, travelling along
            // its forward axis), unless the terrain casts into the shadow map instead.
            const Vec3 towardsSun = -(engine::Euler(look.sunPitch, look.sunYaw, 0.0f) * engine::kForward);
            data->geometry = engine::TerrainRenderer::PrepareGeometry(
                data->terrain, renderer->terrainChunkQuads, renderer->terrainLevels,
                renderer->terrainCastsShadows ? nullptr : &towardsSun);
        }
    }
    return data;
}

bool UploadNextParkTexture(ParkVisualsData& data) {
    for (ParkVisualsData::Surface& surface : data.surfaces) {
        if (surface.texture) continue;
        surface.texture = engine::ProceduralTextures::Upload(surface.name, surface.image);
        return false;
    }
    return true;
}

engine::TerrainRenderer* AttachParkVisuals(engine::Scene& scene, std::shared_ptr<engine::Material> material,
                                           const ParkLook& look, std::shared_ptr<ParkVisualsData> prepared) {
    engine::ActivationBatch batch(scene.GetRuntime());
    SceneObject& sun = scene.CreateObject("Sun");
    sun.transform.SetRotation(engine::Euler(look.sunPitch, look.sunYaw, 0.0f));
    sun.AddComponent<engine::Light>();

    RidingGround& ground = RidingGround::Of(scene);
    if (!prepared || prepared->layout != ground.Layout()) prepared = PrepareParkVisuals(ground.Layout());
    engine::Renderer* renderer = scene.GetRuntime().FindService<engine::Renderer>();
    const SurfaceMaterials materials = MakeSurfaceMaterials(scene.GetRuntime(), material, *prepared);
    AddColliderMeshes(ground.Object(), materials, look);

    const std::shared_ptr<const ParkLayout>& layout = ground.Layout();
    if (!layout) {
        // A test ground (the jump line): trees, rocks and bushes round it, clear of the run along z.
        const Vec3 spawn = ground.Spawn().position;
        auto clear = [spawn](float x, float z) { return std::abs(x - spawn.x) > 14.0f || z < spawn.z - 30.0f; };
        std::vector<ParkObstacle> trees;
        SeededRandom random(0x6a756d70ull);
        for (int i = 0; i < 260; ++i) {
            const float x = spawn.x + random.Range(-150.0f, 150.0f), z = spawn.z + random.Range(-100.0f, 200.0f);
            const float h = random.Range(7.0f, 14.0f);
            if (clear(x, z) && std::abs(x - spawn.x) > 20.0f) trees.push_back({ObstacleKind::Tree, Vec3(x, 0.0f, z), 0.3f, h});
        }
        AddTrees(scene, material, look, trees);
        ScatterRocksAndShrubs(scene, material, materials.For("Rock"), 0x6a756d70ull, spawn + Vec3(0, 0, 60), 120.0f, clear,
                              [](float, float) { return 0.0f; });
        scene.CreateObject("CloudMovement").AddComponent<Scripts::Shaders::CloudMovementController>().WindDirection = 60.0f;
        return nullptr;
    }
    const ParkLayout& park = *layout;

    SceneObject& terrainObject = scene.CreateObject("TerrainVisual");
    terrainObject.transform.SetPosition(park.origin);
    auto& terrain = terrainObject.AddComponent<engine::TerrainRenderer>();
    terrain.SetData(std::move(prepared->terrain), std::move(prepared->grass));
    if (prepared->geometry) terrain.SetPreparedGeometry(std::move(*prepared->geometry));
    terrain.SetDetailObjectDensity(look.grassDensity);

    std::vector<ParkObstacle> trees;
    std::vector<Mat4> postMatrices;
    for (const ParkObstacle& o : park.obstacles) {
        if (o.kind == ObstacleKind::Tree) {
            trees.push_back(o);
        } else {
            postMatrices.push_back(glm::translate(Mat4(1.0f), o.position) * glm::scale(Mat4(1.0f), Vec3(o.radius, o.height, o.radius)));
        }
    }
    AddTrees(scene, material, look, trees);
    AddInstanced(scene, "PostsVisual", engine::MeshBuilder::Cylinder(1.0f, 1.0f, 10, look.post), {}, material,
                 std::move(postMatrices), {});
    // Off the trail (no dirt paint), inside the rim.
    const float margin = 20.0f;
    auto offTrail = [&park, margin](float x, float z) {
        if (x < park.origin.x + margin || z < park.origin.z + margin || x > park.origin.x + park.size.x - margin ||
            z > park.origin.z + park.size.z - margin) {
            return false;
        }
        return park.SplatAt(x, z)[static_cast<int>(ParkPaint::Dirt)] < 0.02f;
    };
    ScatterRocksAndShrubs(scene, material, materials.For("Rock"), park.seed, park.origin + park.size * 0.5f,
                          park.size.x * 0.5f, offTrail, [&park](float x, float z) { return park.TerrainHeight(x, z); });
    DressStart(scene, park, material, renderer);
    return &terrain;
}

}  // namespace Content::Visuals
