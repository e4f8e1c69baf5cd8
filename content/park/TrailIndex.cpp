/*
 * Sorts trail samples into square buckets over their bounding rectangle, then finds the nearest
 * sample by searching only the buckets around a point. The constructor fixes the grid's origin and
 * size, which the search uses to turn a position into a bucket. Buckets hold indices into the
 * caller's vector, so that vector must outlive the index and keep its order and plan positions.
 */
#include "content/park/TrailIndex.h"

#include <algorithm>
#include <cmath>

namespace Content {

TrailIndex::TrailIndex(const std::vector<TrailPoint>& points, float reach)
    : _points(points), _cell(std::max(reach, 1.0f)), _reach(reach) {
    // With no samples both counts stay 0, so a search skips every bucket and returns -1.
    if (points.empty()) return;
    float minX = points[0].position.x, maxX = minX, minZ = points[0].position.z, maxZ = minZ;
    for (const TrailPoint& p : points) {
        minX = std::min(minX, p.position.x);
        maxX = std::max(maxX, p.position.x);
        minZ = std::min(minZ, p.position.z);
        maxZ = std::max(maxZ, p.position.z);
    }
    // Rounding down keeps cells equally wide across zero: with 5 m cells, x = -2 belongs to cell
    // -1, not 0.
    _minX = static_cast<int>(std::floor(minX / _cell));
    _minZ = static_cast<int>(std::floor(minZ / _cell));
    _countX = static_cast<int>(std::floor(maxX / _cell)) - _minX + 1;
    _countZ = static_cast<int>(std::floor(maxZ / _cell)) - _minZ + 1;
    _buckets.resize(static_cast<size_t>(_countX) * static_cast<size_t>(_countZ));
    for (size_t i = 0; i < points.size(); ++i) {
        const int cx = static_cast<int>(std::floor(points[i].position.x / _cell)) - _minX;
        const int cz = static_cast<int>(std::floor(points[i].position.z / _cell)) - _minZ;
        _buckets[static_cast<size_t>(cz) * _countX + cx].push_back(static_cast<int>(i));
    }
}

int TrailIndex::Nearest(float x, float z) const {
    // The bucket is at least `reach` wide, so the 3 x 3 block around the point holds every sample
    // within reach.
    const int cx = static_cast<int>(std::floor(x / _cell)) - _minX;
    const int cz = static_cast<int>(std::floor(z / _cell)) - _minZ;
    int best = -1;
    // Starting from the squared reach leaves out samples at exactly that distance or beyond.
    float bestD2 = _reach * _reach;
    for (int bz = cz - 1; bz <= cz + 1; ++bz) {
        if (bz < 0 || bz >= _countZ) continue;
        for (int bx = cx - 1; bx <= cx + 1; ++bx) {
            if (bx < 0 || bx >= _countX) continue;
            for (int i : _buckets[static_cast<size_t>(bz) * _countX + bx]) {
                const float dx = _points[i].position.x - x, dz = _points[i].position.z - z;
                const float d2 = dx * dx + dz * dz;
                if (d2 < bestD2) {
                    bestD2 = d2;
                    best = i;
                }
            }
        }
    }
    return best;
}

}  // namespace Content
