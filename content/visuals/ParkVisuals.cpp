#include "content/visuals/ParkVisuals.h"

#include "content/park/ParkLayout.h"
#include "content/park/RidingGround.h"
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
// a kicker read as walls, the riding surface as lit ground).
MeshData ColliderMesh(const engine::TriangleMesh& source, const Color& colour) {
    engine::TriangleMesh withNormals = source;
    if (withNormals.normals.size() != withNormals.vertices.size()) withNormals.RecalculateNormals();
    MeshData m;
    m.positions = withNormals.vertices;
    m.normals = withNormals.normals;
    m.indices.assign(withNormals.triangles.begin(), withNormals.triangles.end());
    m.colors.reserve(m.positions.size());
    for (const Vec3& n : m.normals) {
        const float shade = 0.75f + 0.25f * engine::Clamp01(n.y);
        m.colors.push_back(Color{colour.r * shade, colour.g * shade, colour.b * shade, 1.0f});
    }
    return m;
}

void AddColliderMeshes(SceneObject& object, const std::shared_ptr<engine::Material>& material, const ParkLook& look) {
    if (auto* collider = object.GetComponent<engine::MeshCollider>(); collider && collider->SharedMesh()) {
        auto& r = object.AddComponent<engine::MeshRenderer>();
        r.mesh = std::make_shared<engine::Mesh>(ColliderMesh(*collider->SharedMesh(), SurfaceColour(object.Tag(), look)),
                                                object.Name());
        r.material = material;
        // Ground never moves: the static renderers of one material merge into one draw.
        r.isStatic = true;
    }
    for (SceneObject* child : object.Children()) AddColliderMeshes(*child, material, look);
}

}  // namespace

engine::TerrainRenderer* AttachParkVisuals(engine::Scene& scene, std::shared_ptr<engine::Material> material,
                                           const ParkLook& look) {
    engine::ActivationBatch batch(scene.GetRuntime());
    SceneObject& sun = scene.CreateObject("Sun");
    sun.transform.SetRotation(engine::Euler(look.sunPitch, look.sunYaw, 0.0f));
    sun.AddComponent<engine::Light>();

    RidingGround& ground = RidingGround::Of(scene);
    AddColliderMeshes(ground.Object(), material, look);

    const std::shared_ptr<const ParkLayout>& layout = ground.Layout();
    if (!layout) return nullptr;
    const ParkLayout& park = *layout;

    SceneObject& terrainObject = scene.CreateObject("TerrainVisual");
    terrainObject.transform.SetPosition(park.origin);
    auto& terrain = terrainObject.AddComponent<engine::TerrainRenderer>();
    terrain.SetData(TerrainData(park));
    terrain.SetDetailObjectDensity(look.grassDensity);

    // Trees and posts: one instanced draw each, whatever their number.
    constexpr float kTreeModelHeight = 10.0f;
    SceneObject& forest = scene.CreateObject("ForestVisual");
    auto& trees = forest.AddComponent<engine::InstancedRenderer>();
    trees.mesh = std::make_shared<engine::Mesh>(
        engine::MeshBuilder::Conifer(kTreeModelHeight, 2.4f, look.trunk, look.foliage), "Conifer");
    trees.material = material;
    SceneObject& posts = scene.CreateObject("PostsVisual");
    auto& poles = posts.AddComponent<engine::InstancedRenderer>();
    poles.mesh = std::make_shared<engine::Mesh>(engine::MeshBuilder::Cylinder(1.0f, 1.0f, 10, look.post), "Post");
    poles.material = material;
    std::vector<Mat4> treeMatrices, postMatrices;
    std::vector<Color> treeColours;
    for (const ParkObstacle& o : park.obstacles) {
        const Mat4 at = glm::translate(Mat4(1.0f), o.position);
        if (o.kind == ObstacleKind::Tree) {
            const float s = o.height / kTreeModelHeight;
            // A touch of colour variation per tree, from its position so it is the same every run.
            const float v = 0.85f + 0.3f * engine::Repeat(o.position.x * 0.37f + o.position.z * 0.61f, 1.0f);
            treeMatrices.push_back(at * glm::scale(Mat4(1.0f), Vec3(s * (0.8f + 0.4f * (v - 0.85f) / 0.3f), s, s)));
            treeColours.push_back(Color{v, v, v, 1.0f});
        } else {
            postMatrices.push_back(at * glm::scale(Mat4(1.0f), Vec3(o.radius, o.height, o.radius)));
        }
    }
    trees.SetInstances(std::move(treeMatrices), std::move(treeColours));
    poles.SetInstances(std::move(postMatrices));
    return &terrain;
}

}  // namespace Content::Visuals
