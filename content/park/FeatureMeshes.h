#pragma once

#include <cstdint>
#include <vector>

#include "content/park/FeatureSettings.h"
#include "content/park/ProfilePen.h"
#include "engine/physics/TriangleMesh.h"

namespace Content {

// Meshes of the built features and the test grounds, in the collider's local space. Triangles
// wind clockwise seen from outside (the left-handed convention), so the riding surfaces face +y.
// Normals are smooth along curved runs and split at creases sharper than `kCreaseDegrees`, because
// the game interpolates them across a triangle for the bike's lean.
class FeatureMeshes {
public:
    static constexpr float kCreaseDegrees = 20.0f;

    // The profile's surface across the full width, plus the two side walls.
    static engine::TriangleMesh Extrude(const Profile& profile, float width);
    // A flat rectangle on y = 0 centred on the origin, `cellsX` by `cellsZ` quads.
    static engine::TriangleMesh Plane(float sizeX, float sizeZ, int cellsX, int cellsZ);

    // Profiles. The z of the lip (kicker) or the knuckle (landing) is written to `keyZ` when given.
    static Profile KickerProfile(const KickerSettings& s, float* lipZ = nullptr);
    static Profile LandingProfile(const LandingSettings& s, float* knuckleZ = nullptr);
    static Profile WoodenRampProfile(const WoodenRampSettings& s);
    static Profile DropDeckProfile(const DropDeckSettings& s);
    static Profile BridgeProfile(const BridgeSettings& s);

    static engine::TriangleMesh Kicker(const KickerSettings& s) { return Extrude(KickerProfile(s), s.width); }
    static engine::TriangleMesh Landing(const LandingSettings& s) { return Extrude(LandingProfile(s), s.width); }
    static engine::TriangleMesh WoodenRamp(const WoodenRampSettings& s) {
        return Extrude(WoodenRampProfile(s), s.width);
    }
    static engine::TriangleMesh DropDeck(const DropDeckSettings& s) { return Extrude(DropDeckProfile(s), s.width); }
    static engine::TriangleMesh Bridge(const BridgeSettings& s) { return Extrude(BridgeProfile(s), s.width); }
    // A bumpy patch from local z = 0 to s.length, x from -width/2 to width/2; the rocks come from
    // `seed`, and the surface falls to y = 0 at the border.
    static engine::TriangleMesh RockGarden(const RockGardenSettings& s, uint64_t seed);

    // Height of a profile at z (linear between points; 0 outside). For tests and placement.
    static float ProfileHeight(const Profile& profile, float z);
};

}  // namespace Content
