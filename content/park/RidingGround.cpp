/*
 * Searches only the scene's root objects, not their children, so the component must sit on a root;
 * the first one found is returned.
 */
#include "content/park/RidingGround.h"

#include "engine/core/Errors.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace Content {

RidingGround& RidingGround::Of(const engine::Scene& scene) {
    for (engine::SceneObject* root : scene.Roots()) {
        if (RidingGround* ground = root->GetComponent<RidingGround>()) return *ground;
    }
    throw engine::NotFoundError("The scene " + scene.Name() + " has no riding ground");
}

}  // namespace Content
