// A bike that falls over or is dropped lies on the ground, on a mesh, a terrain or a box, whatever
// its attitude: the shapes of the tyres, the bar, the frame and the rider carry it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BikeRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/crash/CrashManager.h"

namespace {

using bikerig::BikeRig;
using engine::Vec3;

struct Ground {
    const char* name;
    const char* scene;
    bool box;  // a static box on the "Ground" layer under the drop
};

// Centre of mass over the ground straight below it (m).
float Clearance(BikeRig& rig) {
    const Vec3 centre = rig.body->WorldCenterOfMass();
    engine::RaycastHit hit;
    const bool found = engine::PhysicsWorld::Of(rig.runtime).Raycast(
        centre + Vec3(0.0f, 30.0f, 0.0f), -engine::kUp, hit, 100.0f, engine::LayerMask::GetMask({"Ground"}));
    return found ? centre.y - hit.point.y : -1e9f;
}

TEST(FallenBike, LiesOnTheGroundAtEveryAttitude) {
    const Ground grounds[] = {{"flat mesh", "flat", false}, {"park terrain", "Park", false}, {"box", "flat", true}};
    // Pitch, yaw, roll of the drop (degrees): on its side, upside down, nose or tail first, and
    // skewed attitudes between.
    const Vec3 attitudes[] = {{0, 0, 90}, {0, 0, -90}, {0, 0, 180}, {90, 0, 0}, {-90, 0, 0},
                              {37, 53, 71}, {-60, 20, 130}, {150, -40, 30}};
    for (const Ground& g : grounds) {
        // One ride per ground; every drop starts from rest above the same spot.
        BikeRig rig(g.scene);
        rig.Run(0.2f);
        Vec3 spot = rig.body->Position();
        if (g.scene == std::string("Park")) spot += Vec3(25.0f, 0.0f, -10.0f);  // off the trail
        if (g.box) {
            engine::SceneObject& box = rig.scene->CreateObject("Crate");
            box.SetLayer(engine::PhysicsLayers::kGround);
            box.transform.SetPosition(spot + Vec3(0.0f, 0.5f, 0.0f));
            box.AddComponent<engine::BoxCollider>().SetSize(Vec3(4.0f, 1.0f, 4.0f));
            spot.y += 1.0f;
        }
        rig.bike->Crash();  // the physics alone: no air control turning it
        rig.session->Crash().SetEnabled(false);  // and no crash manager respawning it
        for (float height : {1.5f, 6.0f}) {
            for (const Vec3& a : attitudes) {
                rig.body->MovePosition(spot + Vec3(0.0f, height + 1.0f, 0.0f));
                rig.body->MoveRotation(engine::Euler(a));
                rig.body->SetVelocity(Vec3(0.0f));
                rig.body->SetAngularVelocity(Vec3(0.0f));
                rig.Step(3);
                float lowest = 1e9f;
                for (int i = 0; i < 200; ++i) {
                    rig.Step();
                    lowest = std::min(lowest, Clearance(rig));
                }
                const std::string what = std::string(g.name) + ", from " + std::to_string(height) + " m at (" +
                                         std::to_string(a.x) + ", " + std::to_string(a.y) + ", " +
                                         std::to_string(a.z) + ")";
                EXPECT_GT(lowest, 0.08f) << what << ": never sinks in";
                EXPECT_GT(Clearance(rig), 0.12f) << what;
                EXPECT_LT(Clearance(rig), 1.2f) << what << ": down on the ground";
            }
        }
    }
}

}  // namespace
