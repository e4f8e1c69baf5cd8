#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace physics_test {

using namespace engine;

// A runtime with one scene and helpers that build the usual test bodies. The runtime steps at
// 0.02 s; Step(n) runs n frames of exactly one fixed step each.
struct PhysicsScene {
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Physics");
    PhysicsWorld& world = PhysicsWorld::Of(runtime);

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) runtime.Frame(0.02);
    }

    SceneObject& StaticBox(const Vec3& center, const Vec3& size, const std::string& name = "Box") {
        SceneObject& o = scene.CreateObject(name);
        o.transform.SetPosition(center);
        o.AddComponent<BoxCollider>().SetSize(size);
        return o;
    }

    RigidBody& DynamicSphere(const Vec3& position, float radius, float mass = 1.0f, const std::string& name = "Ball") {
        SceneObject& o = scene.CreateObject(name);
        o.transform.SetPosition(position);
        o.AddComponent<SphereCollider>().SetRadius(radius);
        RigidBody& body = o.AddComponent<RigidBody>();
        body.SetMass(mass);
        return body;
    }

    RigidBody& DynamicBox(const Vec3& position, const Vec3& size, float mass = 1.0f, const std::string& name = "Crate") {
        SceneObject& o = scene.CreateObject(name);
        o.transform.SetPosition(position);
        RigidBody& body = o.AddComponent<RigidBody>();
        body.SetMass(mass);
        o.AddComponent<BoxCollider>().SetSize(size);
        return body;
    }

    // A flat grid of quads at height y (see TriangleMesh::Grid for its triangle order).
    static std::shared_ptr<TriangleMesh> Grid(int cells, float step, float y) {
        return TriangleMesh::Grid(cells, step, [y](float, float) { return y; });
    }

    MeshCollider& StaticMesh(std::shared_ptr<TriangleMesh> mesh, const std::string& name = "Mesh") {
        SceneObject& o = scene.CreateObject(name);
        MeshCollider& collider = o.AddComponent<MeshCollider>();
        collider.SetSharedMesh(std::move(mesh));
        return collider;
    }

    TerrainCollider& Terrain(std::shared_ptr<TerrainData> data, const Vec3& position, const std::string& name = "Terrain") {
        SceneObject& o = scene.CreateObject(name);
        o.transform.SetPosition(position);
        TerrainCollider& collider = o.AddComponent<TerrainCollider>();
        collider.SetTerrainData(std::move(data));
        return collider;
    }
};

}  // namespace physics_test
