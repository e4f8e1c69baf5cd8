#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "tests/game/vehicle/BikeRig.h"

namespace crashscenes {

// A tree beside the way `ahead` metres in front of the bike, with a branch across the way at
// chest height: the bike rolls under it, the rider does not.
inline engine::SceneObject& TreeWithABranchAcross(bikerig::BikeRig& rig, float ahead) {
    engine::SceneObject& tree = rig.scene->CreateObject("Tree");
    tree.transform.SetPosition(rig.root->transform.Position() + engine::Vec3(1.2f, 2.0f, ahead));
    tree.AddComponent<engine::BoxCollider>().SetSize(engine::Vec3(0.4f, 4.0f, 0.4f));
    engine::SceneObject& branch = tree.CreateChild("Branch");
    branch.transform.SetLocalPosition(engine::Vec3(-1.2f, -0.6f, 0.0f));
    branch.AddComponent<engine::BoxCollider>().SetSize(engine::Vec3(2.4f, 0.15f, 0.15f));
    return tree;
}

}  // namespace crashscenes
