/*
 * Checks the generated park as plain data: no scene or physics is built, only the layout's own
 * arrays and its height and paint lookups are read. The first tests compare whole layouts by
 * digest and content, to show that a seed fixes the park. The rest take the default park and walk
 * its trail samples, features or obstacles, holding each against the height field, the paint or
 * the distance to the trail. They read that layout through one accessor and do not change it, so
 * the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "content/park/ParkGenerator.h"
#include "content/park/RidingScenes.h"

namespace {

using namespace Content;
using engine::Vec2;
using engine::Vec3;

// The tests keep this reference beyond the call, so the default layout has to stay alive for the
// whole run.
const ParkLayout& Park() { return *DefaultParkLayout(); }

// Measured in plan, so height differences do not count, and to the nearest sample rather than to
// the line between samples, so the result can be slightly too large but not too small. An empty
// trail gives 1e30, which passes the "greater than" checks and fails the "less than" ones.
float DistanceToTrail(const ParkLayout& park, float x, float z) {
    float best = 1e30f;
    for (const TrailPoint& p : park.trail) best = std::min(best, glm::length(Vec2(p.position.x - x, p.position.z - z)));
    return best;
}

TEST(ParkLayout, SameSeedGivesIdenticalLayout) {
    const ParkLayout again = ParkGenerator::Generate();
    EXPECT_EQ(again.Hash(), Park().Hash());
    EXPECT_EQ(again.heights, Park().heights);
    // Fatal, because the loop below indexes both feature lists with the same i.
    ASSERT_EQ(again.features.size(), Park().features.size());
    for (size_t i = 0; i < again.features.size(); ++i) {
        // Compares the vertices behind the mesh pointers; comparing the pointers would only ask
        // whether both layouts share one object.
        EXPECT_EQ(again.features[i].mesh->vertices, Park().features[i].mesh->vertices) << again.features[i].name;
    }
}

// The default park, pinned: a faster generator must lay out the same park to the bit (the
// recorded rides and their pinned telemetry depend on it). Change the digest only on purpose.
TEST(ParkLayout, TheDefaultParkIsPinned) {
    // Printed in hexadecimal whether or not the check passes, because gtest reports a mismatch in
    // decimal while the constant below is written in hex.
    std::printf("default park digest 0x%016llx\n", static_cast<unsigned long long>(Park().Hash()));
    EXPECT_EQ(Park().Hash(), 0xbea4c66a20e070f5ull);
}

TEST(ParkLayout, AnotherSeedGivesAnotherPark) {
    ParkSettings settings;
    // The smallest possible change of seed must already alter the terrain itself, not just the
    // digest.
    settings.seed = ParkSettings::kDefaultSeed + 1;
    const ParkLayout other = ParkGenerator::Generate(settings);
    EXPECT_NE(other.Hash(), Park().Hash());
    EXPECT_NE(other.heights, Park().heights);
}

TEST(ParkLayout, TerrainIsAboutFourHundredMetresSquareWithAFineHeightField) {
    const ParkLayout& park = Park();
    EXPECT_GE(park.resolution, 257);
    EXPECT_NEAR(park.size.x, 400.0f, 1e-3f);
    EXPECT_NEAR(park.size.z, 400.0f, 1e-3f);
    ASSERT_EQ(park.heights.size(), static_cast<size_t>(park.resolution) * park.resolution);
    for (float h : park.heights) {
        // Fatal on purpose: with at least 257 x 257 = 66049 samples, a broken field would
        // otherwise report tens of thousands of failures.
        ASSERT_GE(h, 0.0f);
        ASSERT_LE(h, 1.0f);
    }
    // Nothing was clipped at the top or the bottom of the height range.
    const auto [lo, hi] = std::minmax_element(park.heights.begin(), park.heights.end());
    // Strict bounds, unlike the loop above: a sample at exactly 0 or 1 is in range but may be a
    // slope cut flat.
    EXPECT_GT(*lo, 0.0f);
    EXPECT_LT(*hi, 1.0f);
}

TEST(ParkLayout, GroundRisesTowardsTheBorder) {
    const ParkLayout& park = Park();
    // Half a metre inside the border: 0.5 * 400 - 0.5 = 199.5, compared with 179.5. The same value
    // serves all four sides because the park is square and centred on the origin.
    const float edge = 0.5f * park.size.x - 0.5f;
    for (float along = -150.0f; along <= 150.0f; along += 50.0f) {
        // Each of the four borders against a point 20 m inside it.
        EXPECT_GT(park.TerrainHeight(along, edge), park.TerrainHeight(along, edge - 20.0f)) << along;
        EXPECT_GT(park.TerrainHeight(along, -edge), park.TerrainHeight(along, -edge + 20.0f)) << along;
        EXPECT_GT(park.TerrainHeight(edge, along), park.TerrainHeight(edge - 20.0f, along)) << along;
        EXPECT_GT(park.TerrainHeight(-edge, along), park.TerrainHeight(-edge + 20.0f, along)) << along;
    }
}

TEST(ParkLayout, SpawnStandsOnAFlatPlateauFacingDownTheTrail) {
    const ParkLayout& park = Park();
    const Vec3 start = park.start.position;
    EXPECT_NEAR(park.TerrainHeight(start.x, start.z), start.y, 1e-3f);
    // Level within a centimetre across most of the plateau.
    for (int i = 0; i < 16; ++i) {
        // Sixteen directions, 22.5 degrees apart, each probed on three rings around the spawn.
        const float a = static_cast<float>(i) * engine::kPi / 8.0f;
        for (float r : {2.0f, 6.0f, 0.8f * park.plateauRadius}) {
            const float x = start.x + r * std::cos(a), z = start.z + r * std::sin(a);
            EXPECT_NEAR(park.TerrainHeight(x, z), start.y, 0.01f) << "at " << x << ", " << z;
        }
    }
    // The twentieth sample stands for the trail's initial direction. Its height is dropped before
    // normalising so that only the heading is compared; a dot product of 0.99 allows about 8
    // degrees.
    const Vec3 ahead = park.trail[20].position - start;
    EXPECT_GT(engine::Dot(park.start.Forward(), glm::normalize(Vec3(ahead.x, 0.0f, ahead.z))), 0.99f);
    // The start is the top of the park: the rider can only go down from here.
    EXPECT_GT(start.y, park.trail.back().position.y + 30.0f);
}

TEST(ParkLayout, TrailNeverClimbsAfterThePlateauAndDescendsOverall) {
    const ParkLayout& park = Park();
    ASSERT_GT(park.trail.size(), 300u);
    EXPECT_GT(park.trail.back().distance, 400.0f);
    for (size_t i = 1; i < park.trail.size(); ++i) {
        // The 0.1 mm of slack absorbs float rounding on level stretches; a real climb between two
        // samples exceeds it.
        EXPECT_LE(park.trail[i].position.y, park.trail[i - 1].position.y + 1e-4f) << "sample " << i;
    }
    const float drop = park.trail.front().position.y - park.trail.back().position.y;
    EXPECT_GT(drop / park.trail.back().distance, 0.04f);  // an average grade of at least 4 %
}

TEST(ParkLayout, TheTerrainFollowsTheTrailCentreLine) {
    const ParkLayout& park = Park();
    for (const TrailPoint& p : park.trail) {
        if (p.straight < 0) continue;  // on straights the trail is a plane the height field holds exactly
        // Samples on a straight can still be banked; they are left out, so the tight tolerance
        // applies to the unbanked centre line only.
        if (std::fabs(p.bankDegrees) > 0.01f) continue;
        EXPECT_NEAR(park.TerrainHeight(p.position.x, p.position.z), p.position.y, 0.02f) << "at " << p.distance;
    }
}

TEST(ParkLayout, TurnsAreBermsRaisedOnTheirOutside) {
    const ParkLayout& park = Park();
    int turns = 0;
    for (size_t i = 1; i + 1 < park.trail.size(); ++i) {
        const TrailPoint& p = park.trail[i];
        // The middle of each turn: where the curvature holds on both sides.
        if (p.curvature == 0.0f || park.trail[i - 1].curvature != p.curvature) continue;
        // Keeps samples whose curvature is the same eight samples before and after, which drops
        // the ends of each turn. Testing i < 8 first matters: the index is unsigned and i - 8
        // would wrap around.
        if (i < 8 || park.trail[i - 8].curvature != p.curvature || park.trail[i + 8].curvature != p.curvature) continue;
        const float right = park.TerrainHeight(p.position.x + p.Right().x * 1.5f, p.position.z + p.Right().z * 1.5f);
        const float left = park.TerrainHeight(p.position.x - p.Right().x * 1.5f, p.position.z - p.Right().z * 1.5f);
        // A right-hand turn (positive curvature) has its outside on the left.
        const float outsideRise = p.curvature > 0.0f ? left - right : right - left;
        // The two probes are 3 m apart across the trail, so a bank of 15 degrees lifts the outer
        // one by 3 * tan(15°), about 0.80 m.
        EXPECT_GT(outsideRise, 3.0f * std::tan(15.0f * engine::kDeg2Rad)) << "at " << p.distance;
        EXPECT_GT(std::fabs(p.bankDegrees), 15.0f);
        EXPECT_LE(std::fabs(p.bankDegrees), 32.0f + 1e-3f);
        ++turns;
    }
    EXPECT_GT(turns, 20);  // samples across the five or six turns
}

TEST(ParkLayout, TrailIsPaintedDirtAndEveryTexelsWeightsSumToOne) {
    const ParkLayout& park = Park();
    for (const TrailPoint& p : park.trail) {
        const engine::Vec4 w = park.SplatAt(p.position.x, p.position.z);
        EXPECT_GT(w[static_cast<int>(ParkPaint::Dirt)], 0.99f) << "at " << p.distance;
    }
    std::set<int> used;
    for (const engine::Vec4& w : park.splat) {
        ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
        for (int c = 0; c < 4; ++c) {
            ASSERT_GE(w[c], 0.0f);
            // Weights sum to one, so at most one layer can exceed a half in a texel. Four entries
            // in the set therefore mean that each layer dominates somewhere.
            if (w[c] > 0.5f) used.insert(c);
        }
    }
    EXPECT_EQ(used.size(), 4u) << "every paint layer leads somewhere";
}

TEST(ParkLayout, GrassGrowsOnMeadowsAndNotOnTheTrail) {
    const ParkLayout& park = Park();
    ASSERT_EQ(park.grassDensity.size(), static_cast<size_t>(park.detailResolution) * park.detailResolution);
    const float cell = park.size.x / static_cast<float>(park.detailResolution);
    for (const TrailPoint& p : park.trail) {
        // Subtracting the origin makes the coordinate non-negative inside the park, so the cast
        // rounds down to the cell that holds the sample. Cells are stored row by row, with v along
        // z.
        const int u = static_cast<int>((p.position.x - park.origin.x) / cell);
        const int v = static_cast<int>((p.position.z - park.origin.z) / cell);
        EXPECT_LT(park.grassDensity[static_cast<size_t>(v) * park.detailResolution + u], 0.35f) << "at " << p.distance;
    }
    int dense = 0;
    for (float d : park.grassDensity) dense += d > 0.5f;
    // More than a fifth of all cells must be dense, so a park without grass cannot pass on the
    // trail check alone.
    EXPECT_GT(dense, static_cast<int>(park.grassDensity.size() / 5));
}

TEST(ParkLayout, EveryKindOfFeatureIsBuiltOnTheTrail) {
    const ParkLayout& park = Park();
    std::set<FeatureKind> kinds;
    int kickers = 0;
    for (const ParkFeature& f : park.features) {
        kinds.insert(f.kind);
        kickers += f.kind == FeatureKind::Kicker;
        // Its origin sits on the trail surface, just into it.
        EXPECT_NEAR(park.TerrainHeight(f.position.x, f.position.z), f.position.y + 0.03f, 0.02f) << f.name;
        EXPECT_LT(DistanceToTrail(park, f.position.x, f.position.z), 0.75f) << f.name;
        // Pitched with the trail, never rolled.
        EXPECT_NEAR((f.rotation * engine::kRight).y, 0.0f, 1e-5f) << f.name;
        // An up component of 0.95 allows a pitch of about 18 degrees.
        EXPECT_GT((f.rotation * engine::kUp).y, 0.95f) << f.name;
    }
    EXPECT_EQ(kinds.size(), 6u);
    EXPECT_GE(kickers, 3) << "a jump line of several kickers";
    const auto landings = std::count_if(park.features.begin(), park.features.end(),
                                        [](const ParkFeature& f) { return f.kind == FeatureKind::Landing; });
    // Compares the counts only; which landing belongs to which kicker is not checked.
    EXPECT_EQ(landings, kickers);
}

TEST(ParkLayout, TreesAndPostsStandClearOfTheTrailAndThePlateau) {
    const ParkLayout& park = Park();
    int trees = 0, posts = 0;
    for (const ParkObstacle& o : park.obstacles) {
        const float d = DistanceToTrail(park, o.position.x, o.position.z);
        if (o.kind == ObstacleKind::Tree) {
            ++trees;
            EXPECT_GT(d, 2.0f + 3.0f) << "tree at " << o.position.x << ", " << o.position.z;
            // The plateau is a separate check because its edge lies much further from the trail
            // than the 5 m above. Posts are exempt from it.
            EXPECT_GT(glm::length(Vec2(o.position.x, o.position.z) - park.plateauCentre), park.plateauRadius);
        } else {
            ++posts;
            EXPECT_GT(d, 2.0f + 0.5f);
            // Posts stand in a band from 2.5 to 4 m off the trail, inside the 5 m that trees keep
            // clear.
            EXPECT_LT(d, 2.0f + 2.0f);
        }
        // Rooted in the ground.
        EXPECT_LT(o.position.y, park.TerrainHeight(o.position.x, o.position.z));
        // The position is the obstacle's foot, below ground; its top must still show by more than
        // a metre.
        EXPECT_GT(o.position.y + o.height, park.TerrainHeight(o.position.x, o.position.z) + 1.0f);
    }
    EXPECT_GT(trees, 100);
    EXPECT_GT(posts, 8);
}

}  // namespace
