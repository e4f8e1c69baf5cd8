#pragma once

#include <vector>

#include "content/park/TrailPath.h"

namespace Content {

// Nearest trail sample to a ground point, through a coarse grid of buckets.
class TrailIndex {
public:
    TrailIndex(const std::vector<TrailPoint>& points, float reach);
    // Index of the nearest sample within `reach` of (x, z) in plan view; -1 when none is.
    int Nearest(float x, float z) const;

private:
    const std::vector<TrailPoint>& _points;
    float _cell;
    float _reach;
    int _minX = 0, _minZ = 0, _countX = 0, _countZ = 0;
    std::vector<std::vector<int>> _buckets;
};

}  // namespace Content
