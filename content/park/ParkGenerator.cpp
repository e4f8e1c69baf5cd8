/*
 * Turns park settings into a complete layout: a trail, a height field shaped around it, ride
 * features, ground paint and grass density, trees and posts. One builder carries the half-made
 * layout through a fixed chain of steps, each reading what earlier ones stored. The trail gets its
 * path, heights and banking first, and the terrain is then raised to meet it. Features stand on
 * the trail's straights, while paint and planting measure the finished terrain. Terrain and paint
 * rows run on several threads, but random numbers are drawn only on the calling thread, so their
 * order stays fixed.
 */
#include "content/park/ParkGenerator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "content/park/FeatureMeshes.h"
#include "content/park/SeededRandom.h"
#include "content/park/TrailIndex.h"
#include "content/park/ValueNoise.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace Content {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kGravity = 9.81f;
// The trail is sampled every metre, so a sample's index is its distance along the trail.
constexpr float kTrailSpacing = 1.0f;

// Gives 0 up to edge0, 1 from edge1 on, and an S-curve with flat ends between them: a quarter of
// the way gives 0.0625 * 2.5 = 0.156. The edges must differ, as their gap is the divisor.
float Smoothstep(float edge0, float edge1, float v) {
    const float t = engine::Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Moving average over +-half samples, the window clamped at the ends.
std::vector<float> MovingAverage(const std::vector<float>& v, int half) {
    std::vector<float> out(v.size());
    const int n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i) {
        // Near an end fewer samples are summed, and the divisor shrinks with them: with half = 2,
        // the first value averages three samples, not five. A half of 0 returns the input
        // unchanged.
        const int a = std::max(0, i - half), b = std::min(n - 1, i + half);
        float sum = 0.0f;
        for (int k = a; k <= b; ++k) sum += v[k];
        out[i] = sum / static_cast<float>(b - a + 1);
    }
    return out;
}

// The hill, rough and forest counts are each used by both a single-point call and a row call.
// Sharing the constant keeps the two in step, so the plateau height and the tree test see the same
// noise as the terrain and the paint.
constexpr int kHillOctaves = 3;
constexpr int kRoughOctaves = 2;
constexpr int kOutcropOctaves = 2;
constexpr int kForestOctaves = 3;

// Calls row(i) for every i in [0, count), the range split into runs over a few threads. Each row
// writes only its own values, so the result does not depend on how the rows are shared out.
template <class Row>
void ParallelRows(int count, Row&& row) {
    // hardware_concurrency may return 0 when the count is unknown; the clamp then leaves one
    // thread, the caller's.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    auto run = [&](int from, int to) {
        for (int i = from; i < to; ++i) row(i);
    };
    std::vector<std::thread> workers;
    std::exception_ptr failure;
    std::mutex failureLock;
    for (int t = 1; t < threads; ++t) {
        // Each run ends where the next begins, so no row is missed or done twice: 10 rows on 4
        // threads split into 0-2, 2-5, 5-7 and 7-10, the upper end excluded.
        const int from = count * t / threads, to = count * (t + 1) / threads;
        // The bounds are captured by value because they go out of scope with each loop pass,
        // perhaps before the worker reads them. Everything else outlives the workers, which are
        // joined below.
        workers.emplace_back([&, from, to] {
            try {
                run(from, to);
            } catch (...) {
                // An exception that leaves a thread's function ends the program, so it is kept
                // here and rethrown by the caller. If several runs fail, the last one stored wins.
                std::lock_guard lock(failureLock);
                failure = std::current_exception();
            }
        });
    }
    // The calling thread does the first run itself. Its exceptions are held back too, because
    // unwinding past a std::thread that is not yet joined would terminate the program.
    try {
        run(0, count / threads);
    } catch (...) {
        std::lock_guard lock(failureLock);
        failure = std::current_exception();
    }
    // After the joins no worker can still write the failure, so it is read without the lock.
    for (std::thread& w : workers) w.join();
    if (failure) std::rethrow_exception(failure);
}

// The generation state; one per Generate call.
class Builder {
public:
    // Keeps a reference to the settings, which must outlive the builder. Each noise field gets the
    // seed mixed with its own constant, so the fields differ from one another yet all follow from
    // the one seed.
    explicit Builder(const ParkSettings& s)
        : _s(s),
          _random(s.seed),
          _hills(s.seed ^ 0x1111ull),
          _rough(s.seed ^ 0x2222ull),
          _outcrops(s.seed ^ 0x3333ull),
          _forest(s.seed ^ 0x4444ull),
          _grassVariation(s.seed ^ 0x5555ull) {
        if (s.resolution < 3) throw engine::ArgumentError("The park's height field needs at least 3 x 3 samples");
        _layout.seed = s.seed;
        _layout.resolution = s.resolution;
        _layout.size = Vec3(s.size, s.heightScale, s.size);
        // Centres the park on x = z = 0, so both axes run from -size/2 to size/2, with heights
        // counted up from y = 0.
        _layout.origin = Vec3(-0.5f * s.size, 0.0f, -0.5f * s.size);
        _layout.edgeWallHeight = s.edgeWallHeight;
        _layout.plateauCentre = s.plateauCentre;
        _layout.plateauRadius = s.plateauRadius;
        _halfWidth = 0.5f * s.trailWidth;
        // Has to come after the origin is set, because Hillside measures its climb from the
        // origin's z. The centre is a Vec2 whose y holds the world z, as do the waypoints.
        _plateauHeight = Hillside(s.plateauCentre.x, s.plateauCentre.y);
    }

    // The order matters: RaiseTerrain needs the trail's heights and banks, PlaceFeatures needs the
    // heights, and Paint and PlantObstacles sample the raised terrain. LayTrail and PlantObstacles
    // draw from the same random sequence, so another number of waypoints also changes the trees.
    ParkLayout Run() {
        LayTrail();
        ShapeTrailHeights();
        BankTurns();
        RaiseTerrain();
        PlaceFeatures();
        Paint();
        PlantObstacles();
        const TrailPoint& first = _layout.trail.front();
        _layout.start.position = Vec3(_s.plateauCentre.x, _plateauHeight, _s.plateauCentre.y);
        // Yaw is measured from +z towards +x: a trail leaving along +z gives 0 degrees, along +x
        // gives 90.
        _layout.start.yawDegrees = std::atan2(first.tangent.x, first.tangent.z) * engine::kRad2Deg;
        // A member is not moved implicitly on return, so the move avoids copying the large arrays.
        // It also empties the builder, which therefore serves a single run.
        return std::move(_layout);
    }

private:
    // The untouched hillside: a tilted plane falling towards -z with rolling hills and small bumps,
    // turned up along the border.
    float Hillside(float x, float z) const {
        return Hillside(x, z, _hills.Fractal(x / _s.hillWavelength, z / _s.hillWavelength, kHillOctaves),
                        _rough.Fractal(x / _s.roughWavelength, z / _s.roughWavelength, kRoughOctaves));
    }
    // With the two noises at (x, z) given (a row of them is made at once).
    float Hillside(float x, float z, float hills, float rough) const {
        const float fromLowEdge = z - _layout.origin.z;
        const float half = 0.5f * _s.size;
        // Taking the larger of |x| and |z| makes the rim follow the square border rather than a
        // circle. With a size of 400 and a rim width of 20 it starts to climb 180 m from the
        // centre and is full at 200 m.
        const float rim = _s.rimHeight * Smoothstep(half - _s.rimWidth, half, std::max(std::fabs(x), std::fabs(z)));
        return _s.floorHeight + _s.fall * fromLowEdge + rim + _s.hillAmplitude * hills + _s.roughAmplitude * rough;
    }
    // 1 within the plateau's radius, fading to 0 over plateauBlend beyond it. Ground uses it to
    // pull the hillside towards the plateau's height.
    float PlateauWeight(float x, float z) const {
        const float d = glm::length(Vec2(x, z) - _s.plateauCentre);
        return 1.0f - Smoothstep(_s.plateauRadius, _s.plateauRadius + _s.plateauBlend, d);
    }
    float Ground(float x, float z) const {
        return engine::LerpUnclamped(Hillside(x, z), _plateauHeight, PlateauWeight(x, z));
    }
    float Ground(float x, float z, float hills, float rough) const {
        return engine::LerpUnclamped(Hillside(x, z, hills, rough), _plateauHeight, PlateauWeight(x, z));
    }
    // A hard test on the radius that ignores height and the blend ring. The trail steps share it,
    // so they agree on which samples belong to the plateau.
    bool OnPlateau(const Vec3& p) const {
        return glm::length(Vec2(p.x, p.z) - _s.plateauCentre) <= _s.plateauRadius;
    }

    void LayTrail() {
        std::vector<Vec2> waypoints = _s.waypoints;
        // Starts at the third waypoint, so the first two stay exactly where the settings put them.
        // The list is a copy, and the settings are not altered.
        for (size_t i = 2; i < waypoints.size(); ++i) {
            waypoints[i].x += _random.Range(-_s.waypointJitter, _s.waypointJitter);
            waypoints[i].y += _random.Range(-_s.waypointJitter, _s.waypointJitter);
        }
        TrailPath path(waypoints, _s.turnRadius, kTrailSpacing);
        _layout.trail = path.Points();
        _layout.straights = path.Straights();
    }

    // Heights along the centre line: the ground under it, smoothed, level on the plateau, falling
    // at least minGrade after it, and at a constant grade along each straight so the features
    // stand on planes.
    void ShapeTrailHeights() {
        auto& trail = _layout.trail;
        std::vector<float> h(trail.size());
        for (size_t i = 0; i < trail.size(); ++i) h[i] = Ground(trail[i].position.x, trail[i].position.z);
        // The window is given in samples, and the division truncates: smoothing over 7.5 m takes 7
        // samples on each side.
        h = MovingAverage(h, static_cast<int>(_s.heightSmoothing / kTrailSpacing));
        for (size_t i = 0; i < trail.size(); ++i) {
            if (OnPlateau(trail[i].position)) {
                h[i] = _plateauHeight;
            } else if (i > 0) {
                const float ds = trail[i].distance - trail[i - 1].distance;
                // Caps each height at the previous one less the minimum drop, so the trail cannot
                // climb. With minGrade 0.02 and 10.0 m one metre back, ground at 10.5 m becomes
                // 9.98, while 9.5 stays. It runs after the smoothing, which could otherwise
                // flatten the drop again.
                h[i] = std::min(h[i], h[i - 1] - _s.minGrade * ds);
            }
        }
        for (int j = 0; j < static_cast<int>(_layout.straights.size()); ++j) {
            int a = -1, b = -1;
            for (size_t i = 0; i < trail.size(); ++i) {
                // Only samples off the plateau count, so a straight that starts on it is graded
                // from the plateau's edge on and the level start stays level.
                if (trail[i].straight != j || OnPlateau(trail[i].position)) continue;
                if (a < 0) a = static_cast<int>(i);
                b = static_cast<int>(i);
            }
            // With fewer than two usable samples there is no line to draw, and the distance
            // between the ends would be zero.
            if (a < 0 || b <= a) continue;
            // The two end heights stay and those between move onto the line joining them, so the
            // straight still meets the turns at the same height.
            for (int i = a + 1; i < b; ++i) {
                const float t = (trail[i].distance - trail[a].distance) / (trail[b].distance - trail[a].distance);
                h[i] = engine::LerpUnclamped(h[a], h[b], t);
            }
        }
        for (size_t i = 0; i < trail.size(); ++i) trail[i].position.y = h[i];
    }

    // Berms: a turn of radius R ridden at v needs tan(bank) = v^2 / (g R) for the resultant of
    // gravity and the centripetal acceleration to stand straight on the surface.
    void BankTurns() {
        auto& trail = _layout.trail;
        std::vector<float> bank(trail.size());
        for (size_t i = 0; i < trail.size(); ++i) {
            const float k = trail[i].curvature;
            // Curvature is 1 / R. At 8 m/s on a 10 m radius this is atan(64 * 0.1 / 9.81), about
            // 33 degrees, before the cap.
            const float ideal = std::atan(_s.bermSpeed * _s.bermSpeed * std::fabs(k) / kGravity) * engine::kRad2Deg;
            bank[i] = (k > 0.0f ? 1.0f : (k < 0.0f ? -1.0f : 0.0f)) * std::min(ideal, _s.maxBank);
        }
        // Curvature can jump where a straight meets a turn, and averaging spreads that step into a
        // gradual roll. The cap was applied before, so the average cannot exceed it.
        bank = MovingAverage(bank, static_cast<int>(_s.bankBlend / kTrailSpacing));
        for (size_t i = 0; i < trail.size(); ++i) trail[i].bankDegrees = bank[i];
    }

    // The riding surface across the trail at a ground point: centre height and bank interpolated
    // between the two samples either side, the cross slope lifted so the inner edge of a berm
    // sinks a quarter of what the outer edge rises.
    bool TrailSurface(const TrailIndex& index, float x, float z, float& height, float& lateral) const {
        const int j = index.Nearest(x, z);
        // A negative index means there is no trail sample to use here; height and lateral are then
        // left as the caller set them.
        if (j < 0) return false;
        const auto& trail = _layout.trail;
        const TrailPoint& c = trail[j];
        const Vec3 offset(x - c.position.x, 0.0f, z - c.position.z);
        const float along = engine::Dot(offset, c.tangent);
        // The neighbour is the next or previous sample, whichever side the point lies on. At
        // either end of the trail it clamps to the sample itself; the span is then 0 and the end's
        // own height and bank hold.
        const int k = along >= 0.0f ? std::min(j + 1, static_cast<int>(trail.size()) - 1) : std::max(j - 1, 0);
        const float span = std::fabs(trail[k].distance - c.distance);
        const float f = span > 0.0f ? engine::Clamp01(std::fabs(along) / span) : 0.0f;
        const float centre = engine::LerpUnclamped(c.position.y, trail[k].position.y, f);
        const float bank = engine::LerpUnclamped(c.bankDegrees, trail[k].bankDegrees, f) * engine::kDeg2Rad;
        lateral = engine::Dot(offset, c.Right());
        const float tanBank = std::tan(bank);
        // With a half width of 2 and tan(bank) 0.5, the edge at lateral +2 lies 0.4 below the
        // centre height and the edge at -2 lies 1.6 above. The centre line itself rises by 0.6, so
        // in a banked turn the terrain there stands above the trail sample's y.
        height = centre - lateral * tanBank + 0.6f * _halfWidth * std::fabs(tanBank);
        return true;
    }

    void RaiseTerrain() {
        const int n = _s.resolution;
        const TrailIndex index(_layout.trail, _halfWidth + _s.shoulder + 1.0f);
        // Sized before the threads start, so the workers write into fixed slots and nothing is
        // reallocated under them.
        _layout.heights.resize(static_cast<size_t>(n) * n);
        // n samples span n - 1 gaps, so the first and last lie exactly on the borders: 101 samples
        // over 100 m are 1 m apart.
        const float step = _s.size / static_cast<float>(n - 1);
        std::vector<float> xs(static_cast<size_t>(n)), hillX(xs.size()), roughX(xs.size());
        for (int ix = 0; ix < n; ++ix) {
            xs[ix] = _layout.origin.x + step * static_cast<float>(ix);
            hillX[ix] = xs[ix] / _s.hillWavelength;
            roughX[ix] = xs[ix] / _s.roughWavelength;
        }
        // Rows are independent: they are shared out among worker threads.
        ParallelRows(n, [&](int iz) {
            // The buffers belong to this row, since several rows run at once; the scaled x values
            // above are shared but only read.
            std::vector<float> hills(xs.size()), rough(xs.size());
            const float z = _layout.origin.z + step * static_cast<float>(iz);
            _hills.FractalRow(hillX.data(), n, z / _s.hillWavelength, kHillOctaves, hills.data());
            _rough.FractalRow(roughX.data(), n, z / _s.roughWavelength, kRoughOctaves, rough.data());
            for (int ix = 0; ix < n; ++ix) {
                const float x = xs[ix];
                float h = Ground(x, z, hills[ix], rough[ix]);
                float trailHeight = 0.0f, lateral = 0.0f;
                if (TrailSurface(index, x, z, trailHeight, lateral)) {
                    // The trail's surface holds fully to 0.3 m past its edge, then fades into the
                    // hillside by the end of the shoulder. The shoulder must be wider than 0.3 m,
                    // or the fade's edges would meet or swap.
                    const float w = 1.0f - Smoothstep(_halfWidth + 0.3f, _halfWidth + _s.shoulder, std::fabs(lateral));
                    h = engine::LerpUnclamped(h, trailHeight, w);
                }
                // Rows run along x, one per z. Heights are stored as fractions of heightScale, so
                // 30 m at a scale of 120 becomes 0.25; ground below 0 or above the scale is cut
                // flat.
                _layout.heights[static_cast<size_t>(iz) * n + ix] =
                    engine::Clamp01((h - _layout.origin.y) / _s.heightScale);
            }
        });
    }

    // Takes the distance along the whole trail, not along the straight. The straight needs two
    // samples off the plateau, since both ends are dereferenced and their distance is a divisor;
    // PlaceFeatures calls this only after checking that the feature fits between such samples. The
    // counter rises before it is used, so names start at 1.
    void AddFeature(FeatureKind kind, const char* label, const char* tag, std::shared_ptr<const engine::TriangleMesh> mesh,
                    int straight, float distance, int& counter) {
        // On a straight the trail is a plane: position and grade follow from its two ends.
        const auto& trail = _layout.trail;
        const TrailPoint* a = nullptr;
        const TrailPoint* b = nullptr;
        for (const TrailPoint& p : trail) {
            if (p.straight != straight || OnPlateau(p.position)) continue;
            if (!a) a = &p;
            b = &p;
        }
        const float run = b->distance - a->distance;
        const float grade = (b->position.y - a->position.y) / run;
        const float t = distance - a->distance;
        ParkFeature f;
        f.name = engine::Format("{0} {1}", label, ++counter);
        f.kind = kind;
        f.tag = tag;
        f.mesh = std::move(mesh);
        // With the ends at 20 m and 17 m over 60 m the grade is -0.05, so a feature 20 m along
        // sits at 19 m, less featureSink.
        f.position = a->position + a->tangent * t + Vec3(0.0f, grade * t - _s.featureSink, 0.0f);
        // Tilts the feature's +z down the trail's grade, so its base lies parallel to the plane it
        // stands on.
        f.rotation = engine::LookRotation(glm::normalize(a->tangent + Vec3(0.0f, grade, 0.0f)), engine::kUp);
        _layout.features.push_back(std::move(f));
    }

    void PlaceFeatures() {
        float lipZ = 0.0f, knuckleZ = 0.0f;
        const Profile kicker = FeatureMeshes::KickerProfile(_s.kicker, &lipZ);
        const Profile landing = FeatureMeshes::LandingProfile(_s.landing, &knuckleZ);
        // Features of a kind share one mesh through the shared pointer; only rock gardens build
        // their own.
        const auto kickerMesh = std::make_shared<const engine::TriangleMesh>(FeatureMeshes::Extrude(kicker, _s.kicker.width));
        const auto landingMesh = std::make_shared<const engine::TriangleMesh>(FeatureMeshes::Extrude(landing, _s.landing.width));
        const Profile ramp = FeatureMeshes::WoodenRampProfile(_s.woodenRamp);
        const Profile deck = FeatureMeshes::DropDeckProfile(_s.dropDeck);
        const Profile bridge = FeatureMeshes::BridgeProfile(_s.bridge);
        const auto rampMesh = std::make_shared<const engine::TriangleMesh>(FeatureMeshes::Extrude(ramp, _s.woodenRamp.width));
        const auto deckMesh = std::make_shared<const engine::TriangleMesh>(FeatureMeshes::Extrude(deck, _s.dropDeck.width));
        const auto bridgeMesh = std::make_shared<const engine::TriangleMesh>(FeatureMeshes::Extrude(bridge, _s.bridge.width));
        // The landing's origin sits so that its knuckle is `gap` beyond the kicker's lip.
        const float landingOffset = lipZ + _s.landing.gap - knuckleZ;
        // A profile point's x holds its distance along the feature, so this is the length from the
        // kicker's foot to the landing's far end, and a jump is fitted as one piece.
        const float jumpLength = landingOffset + landing.back().x;

        int kickers = 0, landings = 0, ramps = 0, decks = 0, bridges = 0, gardens = 0;
        const int runs = std::min(static_cast<int>(_s.straightFeatures.size()), static_cast<int>(_layout.straights.size()));
        for (int j = 0; j < runs; ++j) {
            // -1 marks that no sample has been found yet; a straight lying wholly on the plateau
            // keeps it and is skipped.
            float cursor = -1.0f, end = 0.0f;
            for (const TrailPoint& p : _layout.trail) {
                if (p.straight != j || OnPlateau(p.position)) continue;
                if (cursor < 0.0f) cursor = p.distance;
                end = p.distance;
            }
            if (cursor < 0.0f) continue;
            cursor += _s.featureMargin;
            end -= _s.featureMargin;
            for (StraightFeature feature : _s.straightFeatures[j]) {
                float length = 0.0f;
                switch (feature) {
                    case StraightFeature::Jump: length = jumpLength; break;
                    case StraightFeature::WoodenRamp: length = ramp.back().x; break;
                    case StraightFeature::DropDeck: length = deck.back().x; break;
                    case StraightFeature::Bridge: length = bridge.back().x; break;
                    case StraightFeature::RockGarden: length = _s.rockGarden.length; break;
                }
                // The first feature that does not fit ends the straight, even if a shorter one
                // follows in the list. With room from 40 to 100, a 25 m feature and 10 m spacing
                // move the cursor to 75, where a 30 m one would end at 105 and stops the loop.
                if (cursor + length > end) break;
                switch (feature) {
                    case StraightFeature::Jump:
                        AddFeature(FeatureKind::Kicker, "Kicker", "Dirt", kickerMesh, j, cursor, kickers);
                        AddFeature(FeatureKind::Landing, "Landing", "Dirt", landingMesh, j, cursor + landingOffset, landings);
                        break;
                    case StraightFeature::WoodenRamp:
                        AddFeature(FeatureKind::WoodenRamp, "Wooden ramp", "Wood", rampMesh, j, cursor, ramps);
                        break;
                    case StraightFeature::DropDeck:
                        AddFeature(FeatureKind::DropDeck, "Drop deck", "Wood", deckMesh, j, cursor, decks);
                        break;
                    case StraightFeature::Bridge:
                        AddFeature(FeatureKind::Bridge, "Bridge", "Wood", bridgeMesh, j, cursor, bridges);
                        break;
                    case StraightFeature::RockGarden: {
                        // The mesh is built before AddFeature raises the counter, so the first
                        // garden mixes in 0x6000, the next 0x6001, and each gets its own rocks.
                        auto mesh = std::make_shared<const engine::TriangleMesh>(
                            FeatureMeshes::RockGarden(_s.rockGarden, _s.seed ^ (0x6000ull + static_cast<uint64_t>(gardens))));
                        // The patch is centred across the trail already; its origin is its near edge.
                        AddFeature(FeatureKind::RockGarden, "Rock garden", "Rock", std::move(mesh), j, cursor, gardens);
                        break;
                    }
                }
                cursor += length + _s.featureSpacing;
            }
        }
    }

    // The single-point form of the forest noise that Paint computes by rows. The 70 m scale and
    // the octaves must match there, or trees would stop following the painted forest floor.
    float ForestAt(float x, float z) const { return ForestFrom(_forest.Fractal(x / 70.0f, z / 70.0f, kForestOctaves)); }
    float ForestFrom(float noise) const { return Smoothstep(_s.forestThreshold, _s.forestThreshold + 0.15f, noise); }
    // Measures the stored terrain 1 m to each side, so it is valid only after RaiseTerrain.
    // Gradients of 0.3 and 0.4 combine to 0.5, about 26.6 degrees.
    float SlopeDegrees(float x, float z) const {
        const float e = 1.0f;
        const float gx = (_layout.TerrainHeight(x + e, z) - _layout.TerrainHeight(x - e, z)) / (2.0f * e);
        const float gz = (_layout.TerrainHeight(x, z + e) - _layout.TerrainHeight(x, z - e)) / (2.0f * e);
        return std::atan(std::sqrt(gx * gx + gz * gz)) * engine::kRad2Deg;
    }

    // Paint: dirt on the trail and the start, rock on steep ground and outcrops, forest floor
    // where the trees grow, grass elsewhere; the four weights of a texel always sum to 1.
    void Paint() {
        const int n = _s.splatResolution;
        const TrailIndex index(_layout.trail, _halfWidth + 2.0f);
        _layout.splatResolution = n;
        _layout.splat.resize(static_cast<size_t>(n) * n);
        const float texel = _s.size / static_cast<float>(n);
        std::vector<float> xs(static_cast<size_t>(n)), outcropX(xs.size()), forestX(xs.size());
        for (int u = 0; u < n; ++u) {
            // Texels are sampled at their centres, unlike the height samples, which lie on the
            // borders: 100 texels over 100 m start at -49.5.
            xs[u] = _layout.origin.x + texel * (static_cast<float>(u) + 0.5f);
            outcropX[u] = xs[u] / 25.0f;
            forestX[u] = xs[u] / 70.0f;
        }
        ParallelRows(n, [&](int v) {
            std::vector<float> outcrops(xs.size()), forests(xs.size());
            const float z = _layout.origin.z + texel * (static_cast<float>(v) + 0.5f);
            _outcrops.FractalRow(outcropX.data(), n, z / 25.0f, kOutcropOctaves, outcrops.data());
            _forest.FractalRow(forestX.data(), n, z / 70.0f, kForestOctaves, forests.data());
            for (int u = 0; u < n; ++u) {
                const float x = xs[u];
                float dirt = 0.0f;
                float trailHeight = 0.0f, lateral = 0.0f;
                if (TrailSurface(index, x, z, trailHeight, lateral)) {
                    dirt = 1.0f - Smoothstep(_halfWidth + 0.3f, _halfWidth + 1.5f, std::fabs(lateral));
                }
                const float fromStart = glm::length(Vec2(x, z) - _s.plateauCentre);
                dirt = std::max(dirt, 1.0f - Smoothstep(0.6f * _s.plateauRadius, _s.plateauRadius, fromStart));
                const float outcrop = Smoothstep(0.45f, 0.6f, outcrops[u]);
                const float steep = Smoothstep(_s.rockSlope - 4.0f, _s.rockSlope + 4.0f, SlopeDegrees(x, z));
                // Each paint takes its share of what the one before left. Dirt 0.2 leaves 0.8; a
                // rock factor of 0.5 takes 0.4, a forest factor of 0.5 takes 0.2, and grass keeps
                // the last 0.2.
                const float rest = 1.0f - dirt;
                const float rock = rest * std::max(outcrop, steep);
                const float forest = (rest - rock) * ForestFrom(forests[u]);
                const float grass = rest - rock - forest;
                // The channel order must match ParkPaint, which the grass density below uses to
                // pick its channel.
                _layout.splat[static_cast<size_t>(v) * n + u] = Vec4(dirt, grass, rock, forest);
            }
        });
        const int d = _s.detailResolution;
        _layout.detailResolution = d;
        _layout.grassDensity.resize(static_cast<size_t>(d) * d);
        const float cell = _s.size / static_cast<float>(d);
        // Runs only once all splat rows are finished, because it reads the painted grass weight
        // back through SplatAt.
        for (int v = 0; v < d; ++v) {
            for (int u = 0; u < d; ++u) {
                const float x = _layout.origin.x + cell * (static_cast<float>(u) + 0.5f);
                const float z = _layout.origin.z + cell * (static_cast<float>(v) + 0.5f);
                const float variation = 0.7f + 0.3f * _grassVariation.Sample(x / 6.0f, z / 6.0f);
                _layout.grassDensity[static_cast<size_t>(v) * d + u] =
                    engine::Clamp01(_layout.SplatAt(x, z)[static_cast<int>(ParkPaint::Grass)] * variation);
            }
        }
    }

    void PlantObstacles() {
        const TrailIndex clear(_layout.trail, _halfWidth + _s.treeClearance);
        const float margin = 6.0f;
        // Each cell holds one candidate at a random spot inside it, so trees in neighbouring cells
        // may stand closer than treeSpacing. Part cells are dropped: 88 m at a spacing of 5 gives
        // 17 cells.
        const int cells = static_cast<int>((_s.size - 2.0f * margin) / _s.treeSpacing);
        for (int gz = 0; gz < cells; ++gz) {
            for (int gx = 0; gx < cells; ++gx) {
                // Every candidate draws the same five numbers, accepted or not, so changing a rule
                // for one tree does not reshuffle the rest of the forest.
                const float ox = _random.Next01(), oz = _random.Next01(), chance = _random.Next01();
                const float radius = _random.Range(0.18f, 0.4f), height = _random.Range(7.0f, 14.0f);
                const float x = _layout.origin.x + margin + _s.treeSpacing * (static_cast<float>(gx) + ox);
                const float z = _layout.origin.z + margin + _s.treeSpacing * (static_cast<float>(gz) + oz);
                const float forest = ForestAt(x, z);
                // Inside the forest the chance climbs from 25 to 85 percent with its density;
                // where the density is zero, the meadow chance applies.
                const bool grows = forest > 0.0f ? chance < 0.25f + 0.6f * forest : chance < _s.meadowTreeChance;
                // The index serves purely as a distance filter here: a trail sample found near the
                // spot rejects the tree.
                if (!grows || clear.Nearest(x, z) >= 0) continue;
                if (glm::length(Vec2(x, z) - _s.plateauCentre) < _s.plateauRadius + _s.plateauBlend) continue;
                if (SlopeDegrees(x, z) > _s.rockSlope) continue;
                // Trunks stand a little into the ground so a slope never shows a gap under them.
                _layout.obstacles.push_back({ObstacleKind::Tree, Vec3(x, _layout.TerrainHeight(x, z) - 0.3f, z), radius,
                                             height});
            }
        }
        float side = 1.0f;
        const float offset = _halfWidth + _s.postOffset;
        // Posts alternate sides, the first one standing towards Right(). postSpacing must be
        // positive for the loop to end. The cast rounds down to a sample, which relies on the
        // one-metre spacing: s = 17.5 uses sample 17.
        for (float s = _s.plateauRadius + _s.postSpacing; s < _layout.trail.back().distance; s += _s.postSpacing) {
            const TrailPoint& p = _layout.trail[static_cast<size_t>(s / kTrailSpacing)];
            const Vec3 at = p.position + p.Right() * (side * offset);
            // The base height comes from the terrain at the post itself, since the ground beside
            // the trail can differ from the centre line. The post is sunk 0.2 m into it.
            _layout.obstacles.push_back({ObstacleKind::Post, Vec3(at.x, _layout.TerrainHeight(at.x, at.z) - 0.2f, at.z),
                                         0.05f, 1.4f});
            side = -side;
        }
    }

    const ParkSettings& _s;
    ParkLayout _layout;
    SeededRandom _random;
    ValueNoise _hills, _rough, _outcrops, _forest, _grassVariation;
    float _halfWidth = 2.0f;
    float _plateauHeight = 0.0f;
};

}  // namespace

// The temporary builder lives until the end of this statement, so its reference to the settings is
// used only during the call.
ParkLayout ParkGenerator::Generate(const ParkSettings& settings) { return Builder(settings).Run(); }

}  // namespace Content
