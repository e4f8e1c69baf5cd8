/*
 * Builds a small physics world for a test and steps it by hand. The builders create an object in
 * the one scene, attach its collider and, for dynamic ones, a body, and return a reference for the
 * test to adjust. A test sets up first, then calls Step, then reads poses and velocities.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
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
    // Must stay first: scene and world are references initialised from it, and members are
    // initialised in declaration order.
    Runtime runtime{0.02};
    Scene& scene = runtime.Scenes().CreateScene("Physics");
    PhysicsWorld& world = PhysicsWorld::Of(runtime);

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) runtime.Frame(0.02);
    }

    // Without a RigidBody the box stays fixed. The size is the full extent: centre y -0.5 and
    // height 1 put the top at y = 0.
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

    // A small, thin convex hull: a tyre's three sixteen-sided rings, 0.35 m across its rim and 6 cm
    // wide, bevelled to 0.32 m on its sides, about the x axis.
    static std::shared_ptr<TriangleMesh> TyreHull() {
        auto mesh = std::make_shared<TriangleMesh>();
        // Each entry is x, then the ring's radius twice, for y and z.
        const Vec3 rings[3] = {{-0.03f, 0.32f, 0.32f}, {0.0f, 0.35f, 0.35f}, {0.03f, 0.32f, 0.32f}};
        for (const Vec3& ring : rings) {
            for (int i = 0; i < 16; ++i) {
                const float a = static_cast<float>(i) * 2.0f * kPi / 16.0f;
                // Point 0 is at the bottom and point 4 at +z: (0, -0.35, 0) and (0, 0, 0.35) on
                // the middle ring.
                mesh->vertices.push_back(Vec3(1.0f, -std::cos(a), std::sin(a)) * ring);
            }
        }
        // Closes the two sides with fans of 14 triangles from vertices 0 and 32, wound in opposite
        // orders because the sides face opposite ways.
        for (int i = 1; i + 1 < 16; ++i) mesh->triangles.insert(mesh->triangles.end(), {0, i + 1, i, 32, 32 + i, 32 + i + 1});
        for (int ring = 0; ring < 2; ++ring) {
            for (int i = 0; i < 16; ++i) {
                // The modulo joins the last point to the first: in ring 1, i = 15 gives a = 31 and
                // b = 16.
                const int a = ring * 16 + i, b = ring * 16 + (i + 1) % 16;
                mesh->triangles.insert(mesh->triangles.end(), {a, b, b + 16, a, b + 16, a + 16});
            }
        }
        mesh->RecalculateNormals();
        return mesh;
    }

    // A flat grid of quads at height y (see TriangleMesh::Grid for its triangle order).
    static std::shared_ptr<TriangleMesh> Grid(int cells, float step, float y) {
        return TriangleMesh::Grid(cells, step, [y](float, float) { return y; });
    }

    // The object keeps its default transform, so a grid made at y = 0.75 has its surface there in
    // the world.
    MeshCollider& StaticMesh(std::shared_ptr<TriangleMesh> mesh, const std::string& name = "Mesh") {
        SceneObject& o = scene.CreateObject(name);
        MeshCollider& collider = o.AddComponent<MeshCollider>();
        collider.SetSharedMesh(std::move(mesh));
        return collider;
    }

    // The position is the terrain's corner, not its centre: 8 m wide data put at x = z = -4 has
    // the origin in its middle.
    TerrainCollider& Terrain(std::shared_ptr<TerrainData> data, const Vec3& position, const std::string& name = "Terrain") {
        SceneObject& o = scene.CreateObject(name);
        o.transform.SetPosition(position);
        TerrainCollider& collider = o.AddComponent<TerrainCollider>();
        collider.SetTerrainData(std::move(data));
        return collider;
    }
};

}  // namespace physics_test
