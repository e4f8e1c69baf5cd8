#pragma once

// Contacts of convex shapes against a terrain on Bullet's side. Included only by the sources of
// this folder.

#include <btBulletDynamicsCommon.h>

namespace engine {

// Hands convex shapes against terrains to a collision algorithm that does what Bullet's convex
// against triangle mesh algorithm does (the same manifold, made and released at the same moments,
// the same triangles in the same order, the same points), less the work on triangles whose plane
// lies farther from the shape than the contact threshold: Bullet's own early-out drops those after
// finding the shape's farthest points, while a bound on the shape's reach (exact for boxes, spheres
// and capsules, a cylinder for a tyre's ring hull) rules most of them out at a glance, with a slack
// well above both tests' rounding. A shape whose bounding sphere has no ground under it in reach
// skips the query's set-up as well. Compounds against terrains get Bullet's compound algorithm with
// each child's transform and box found once a step. Other meshes keep Bullet's algorithms.
class TerrainContacts {
public:
    // Registers the algorithm with `dispatcher` for every convex shape type against triangle
    // meshes; the meshes that are not terrains go to what `configuration` made for them. Both
    // must outlive the dispatcher's use of it, and this object must outlive the dispatcher. False
    // (and nothing registered) when the configuration's pool slots are smaller than AlgorithmSize.
    bool Install(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration);
    // The bytes an algorithm takes (for the configuration's pool).
    static int AlgorithmSize();

    struct Maker : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* stock = nullptr;
        bool terrainFirst = false;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    Maker _makers[CONCAVE_SHAPES_START_HERE][2];  // convex first, terrain first
    Maker _compoundMakers[2];
};

}  // namespace engine
