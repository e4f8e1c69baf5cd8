#pragma once

#include <cstdint>
#include <vector>

#include "content/park/FeatureSettings.h"
#include "content/park/ParkLayout.h"

namespace Content {

// What goes on one straight run of the trail, in riding order. A jump is a kicker and its landing.
enum class StraightFeature { Jump, WoodenRamp, DropDeck, Bridge, RockGarden };

// Tuning of the generated park. Distances in metres, angles in degrees.
struct ParkSettings {
    static constexpr uint64_t kDefaultSeed = 0x4C6F616D2D506B31ull;

    uint64_t seed = kDefaultSeed;
    int resolution = 513;          // height samples per side (2^k + 1; 0.78 m apart at 400 m)
    float size = 400.0f;           // terrain side (m)
    float heightScale = 80.0f;     // metres of a normalised height of 1
    float floorHeight = 8.0f;      // ground height at the low (-z) edge before the hills (m)
    float fall = 0.11f;            // overall fall of the hillside towards -z (m per m)
    float hillAmplitude = 7.0f;    // rolling hills, peak (m)
    float hillWavelength = 110.0f; // (m)
    float roughAmplitude = 0.35f;  // small bumps off the trail, peak (m)
    float roughWavelength = 9.0f;  // (m)
    float rimHeight = 4.0f;        // the ground rises this much towards the terrain's border, so a
                                   // rider who leaves the trail is turned back before the edge (m)
    float rimWidth = 16.0f;        // over this distance inside the border (m)
    // Above the rim a fence stands on the border: a wall this high over the highest ground, which
    // stops whoever climbs the rim with speed to spare (m).
    float edgeWallHeight = 20.0f;

    engine::Vec2 plateauCentre{0.0f, 168.0f};  // plan (x, z) of the start
    float plateauRadius = 16.0f;   // flat within (m)
    float plateauBlend = 14.0f;    // back to the hillside over (m)

    // The trail: from the plateau down a zig-zag of waypoints (jittered by the seed), its corners
    // rounded into turns.
    // Legs run about 35 degrees off the fall line, so the turns deflect about 100-110 degrees.
    std::vector<engine::Vec2> waypoints{{0.0f, 168.0f},  {0.0f, 142.0f},   {-45.0f, 100.0f}, {50.0f, 32.0f},
                                        {-50.0f, -36.0f}, {50.0f, -104.0f}, {-20.0f, -150.0f}, {10.0f, -176.0f}};
    float waypointJitter = 5.0f;   // largest random shift of the waypoints after the second (m)
    float turnRadius = 15.0f;      // centre-line radius of every turn (m)
    float trailWidth = 4.0f;       // riding surface (m)
    float shoulder = 4.0f;         // blend from the trail's edge back to the hillside (m)
    float heightSmoothing = 18.0f; // half-length of the moving average of the trail's heights (m)
    float minGrade = 0.02f;        // the trail falls at least this much per metre after the plateau
    float bermSpeed = 9.0f;        // speed the berms are banked for: tan(bank) = v^2 / (g R) (m/s)
    float maxBank = 32.0f;         // (degrees)
    float bankBlend = 6.0f;        // half-length over which the bank rises into and out of a turn (m)

    // Features per straight run (index 0 leaves the plateau); runs without an entry stay plain.
    std::vector<std::vector<StraightFeature>> straightFeatures{
        {},
        {StraightFeature::WoodenRamp},
        {StraightFeature::Jump, StraightFeature::Jump},
        {StraightFeature::RockGarden, StraightFeature::Bridge},
        {StraightFeature::DropDeck, StraightFeature::Jump, StraightFeature::WoodenRamp},
        {StraightFeature::Jump},
    };
    float featureMargin = 8.0f;    // clear run before the first and after the last feature of a run (m)
    float featureSpacing = 12.0f;  // clear run between features (m)
    float featureSink = 0.03f;     // features sit this far into the ground so no edge stands proud (m)
    KickerSettings kicker;
    LandingSettings landing;
    WoodenRampSettings woodenRamp;
    DropDeckSettings dropDeck;
    BridgeSettings bridge;
    RockGardenSettings rockGarden;

    int splatResolution = 512;     // texels per side of the splat map
    int detailResolution = 256;    // cells per side of the grass density map
    float rockSlope = 30.0f;       // ground steeper than this turns to rock (degrees)
    float treeSpacing = 7.0f;      // grid of tree candidates (m)
    float treeClearance = 3.5f;    // from the trail's edge to a tree's trunk (m)
    float forestThreshold = 0.15f; // forest where the forest noise exceeds this (-1..1)
    float meadowTreeChance = 0.03f;// chance of a lone tree on a meadow candidate
    float postSpacing = 30.0f;     // marker posts along the trail, alternating sides (m)
    float postOffset = 1.2f;       // beyond the trail's edge (m)
};

}  // namespace Content
