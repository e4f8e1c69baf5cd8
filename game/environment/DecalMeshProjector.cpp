/*
 * Reshapes a private copy of the renderer's mesh and tints a private copy of its material, all
 * within the start call. The copies come first, so other objects sharing the originals keep their
 * shape and look. Later changes to the fields, or to the ground, reach neither copy.
 */
#include "game/environment/DecalMeshProjector.h"

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace Scripts::MeshManipulation {

void DecalMeshProjector::OnStart() {
    auto* renderer = Object().GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->mesh) {
        throw engine::NotFoundError(
            engine::Format("A {0} component must be attached to the object of {1}", "MeshRenderer", "DecalMeshProjector"));
    }
    _mesh = std::make_shared<engine::Mesh>(renderer->mesh->Data(), renderer->mesh->Name());
    renderer->mesh = _mesh;
    if (renderer->material) {
        _instanceMaterial = renderer->material->Clone();
        renderer->material = _instanceMaterial;
    }

    const engine::Transform& t = GetTransform();
    const engine::Vec3 down = -t.Forward();
    const engine::PhysicsWorld& world = engine::PhysicsWorld::Of(GetRuntime());
    engine::MeshData& data = _mesh->EditData();
    // Each vertex goes to world space for the ray and back to local space for storage. One with no
    // hit within kMaxProjection keeps its place, without the offset.
    for (engine::Vec3& v : data.positions) {
        engine::RaycastHit hit;
        if (world.Raycast(t.TransformPoint(v), down, hit, kMaxProjection)) {
            v = t.InverseTransformPoint(hit.point) + engine::Vec3(0.0f, 0.0f, VerticalOffset);
        }
    }
    // The old normals belong to the undraped shape, so they are rebuilt once all vertices have
    // moved.
    data.normals.clear();
    data.RecalculateNormals();
    _mesh->MarkDirty();

    if (_instanceMaterial) {
        _instanceMaterial->SetFloat("_Tracks_Falloff", TracksFalloff);
        _instanceMaterial->SetFloat("_Decal_Falloff", DecalFalloff);
        _instanceMaterial->SetVector("_Tiling", engine::Vec4(Tiling.x, Tiling.y, 0.0f, 0.0f));
        _instanceMaterial->SetColor("_Tracks_Color", TracksColor);
    }
}

void DecalMeshProjector::OnDestroy() {
    _instanceMaterial.reset();
}

}  // namespace Scripts::MeshManipulation
