#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/RayMath.h"
#include "engine/physics/TerrainShape.h"

namespace engine {

namespace {
std::filesystem::path s_cacheFolder;
}  // namespace

struct TerrainCollider::Collision {
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    bool fromCache = false;
};

bool TerrainCollider::ShapeFromCache() const { return _collision && _collision->fromCache; }

std::vector<int> TerrainCollider::TrianglesMeeting(const Vec3& lo, const Vec3& hi, bool treeOnly) const {
    const auto* shape = dynamic_cast<const TerrainShape*>(Shape());
    return shape ? shape->TrianglesMeeting(ToBt(lo), ToBt(hi), treeOnly) : std::vector<int>{};
}

void TerrainCollider::SetCacheFolder(std::filesystem::path folder) { s_cacheFolder = std::move(folder); }
const std::filesystem::path& TerrainCollider::CacheFolder() { return s_cacheFolder; }

TerrainCollider::TerrainCollider() = default;
TerrainCollider::TerrainCollider(const TerrainCollider& other)
    : CopyableComponent<TerrainCollider, Collider>(other), _data(other._data) {}
TerrainCollider::~TerrainCollider() = default;

void TerrainCollider::SetTerrainData(std::shared_ptr<TerrainData> data) {
    _data = std::move(data);
    ShapeChanged();
}

void TerrainCollider::RefreshHeights() { ShapeChanged(); }

float TerrainCollider::Volume() const { return 0.0f; }

Vec3 TerrainCollider::LocalCenter() const {
    if (!_data) return Vec3(0.0f);
    return Vec3(_data->Size().x * 0.5f, 0.5f * (_minHeight + _maxHeight), _data->Size().z * 0.5f);
}

Vec3 TerrainCollider::ShapeOffset(const Vec3&) const { return Vec3(0.0f); }

void TerrainCollider::PrebuildShape() {
    _prebuilt.reset();
    _prebuilt = CreateShape(Vec3(1.0f));
}

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(const Vec3&) {
    if (_prebuilt) {
        if (_data && _builtRevision == _data->Revision()) return std::move(_prebuilt);
        _prebuilt.reset();
    }
    _collision.reset();
    if (!_data) {
        _metres.clear();
        _indices.clear();
        _minHeight = _maxHeight = 0.0f;
        return std::make_unique<btEmptyShape>();
    }
    const int n = _data->HeightmapResolution();
    const Vec3 spacing = _data->HeightmapScale();
    _metres.resize(static_cast<size_t>(n) * n * 3);
    _minHeight = std::numeric_limits<float>::max();
    _maxHeight = -std::numeric_limits<float>::max();
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            float h = _data->GetHeight(x, z);
            float* v = &_metres[(static_cast<size_t>(z) * n + x) * 3];
            v[0] = static_cast<float>(x) * spacing.x;
            v[1] = h;
            v[2] = static_cast<float>(z) * spacing.z;
            _minHeight = std::min(_minHeight, h);
            _maxHeight = std::max(_maxHeight, h);
        }
    }
    // The triangles in TerrainData's order, so Bullet's triangle index is the terrain's.
    const int cells = n - 1;
    _indices.resize(static_cast<size_t>(cells) * cells * 6);
    size_t k = 0;
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            int a = z * n + x, b = (z + 1) * n + x, c = (z + 1) * n + x + 1, d = z * n + x + 1;
            for (int i : {a, b, c, a, c, d}) _indices[k++] = i;
        }
    }
    _collision = std::make_unique<Collision>();
    _collision->mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(_indices.size() / 3), _indices.data(), static_cast<int>(3 * sizeof(int)), n * n,
        _metres.data(), static_cast<int>(3 * sizeof(float)));
    TerrainGrid grid;
    grid.n = n;
    grid.metres = _metres.data();
    grid.indices = _indices.data();
    grid.spacingX = spacing.x;
    grid.spacingZ = spacing.z;
    // The corner samples bound x and z; the heights bound y.
    const btVector3 lo(0.0f, _minHeight, 0.0f);
    const btVector3 hi(_metres[3 * (static_cast<size_t>(n) - 1)], _maxHeight,
                       _metres[3 * (static_cast<size_t>(n) * (n - 1)) + 2]);
    _builtRevision = _data->Revision();
    auto shape = TerrainShape::Create(_collision->mesh.get(), grid, lo, hi, s_cacheFolder);
    _collision->fromCache = shape->TreeFromCache();
    return shape;
}

bool TerrainCollider::RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3&,
                                   RaycastHit& hit) const {
    if (!_data || _metres.empty()) return false;
    const int n = _data->HeightmapResolution();
    const Vec3 size = _data->Size();
    const Vec3 spacing = _data->HeightmapScale();

    // Clip the ray to the terrain's box; a little slack in y keeps rays grazing a flat field.
    const float slack = 1e-4f * std::max(1.0f, _maxHeight - _minHeight);
    Vec3 lo(0.0f, _minHeight - slack, 0.0f), hi(size.x, _maxHeight + slack, size.z);
    float t0 = 0.0f, t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (direction[i] == 0.0f) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - origin[i]) / direction[i];
        float b = (hi[i] - origin[i]) / direction[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }

    // Walk the cells under the clipped ray in order (a 2D digital differential analyser); the
    // first cell with a hit holds the nearest one, since a cell's triangles lie within its column.
    Vec3 start = origin + direction * t0;
    auto cellOf = [&](float coordinate, float step) {
        return std::clamp(static_cast<int>(std::floor(coordinate / step)), 0, n - 2);
    };
    int cx = cellOf(start.x, spacing.x);
    int cz = cellOf(start.z, spacing.z);
    const int stepX = direction.x > 0.0f ? 1 : (direction.x < 0.0f ? -1 : 0);
    const int stepZ = direction.z > 0.0f ? 1 : (direction.z < 0.0f ? -1 : 0);
    const float inf = std::numeric_limits<float>::infinity();
    auto firstCrossing = [&](int cell, int step, float o, float d, float spacingAxis) {
        if (step == 0) return inf;
        float boundary = static_cast<float>(step > 0 ? cell + 1 : cell) * spacingAxis;
        return (boundary - o) / d;
    };
    float tMaxX = firstCrossing(cx, stepX, origin.x, direction.x, spacing.x);
    float tMaxZ = firstCrossing(cz, stepZ, origin.z, direction.z, spacing.z);
    const float tDeltaX = stepX == 0 ? inf : spacing.x / std::abs(direction.x);
    const float tDeltaZ = stepZ == 0 ? inf : spacing.z / std::abs(direction.z);

    const int cellsPerRow = n - 1;
    // A cell that the cast crosses wholly above its highest corner (or below its lowest) holds no
    // hit: its triangles lie within its column, between its corners' heights. The landing walk's
    // casts pass over most of their cells like that, and a walk that starts under the ground
    // (a stuck bike's) under them. Where the cast crosses a cell is widened well past the rounding of
    // the walk and of the triangle tests, and so is the height; the corners are read from the
    // built heights while they are the terrain's.
    const bool builtHeights = _data->Revision() == _builtRevision;
    const float widen = 1e-2f * (t1 - t0) + 1e-4f * std::max(1.0f, t1);
    const float rise = 1e-3f * std::max({1.0f, _maxHeight - _minHeight, std::fabs(origin.y)});
    float tEnter = t0;
    for (;;) {
        int bestTriangle = -1;
        raymath::RayResult best;
        best.t = inf;
        Vec3 bestBary(0.0f);
        bool clear = false;
        if (builtHeights) {
            const float tExit = std::min(std::min(tMaxX, tMaxZ), t1);
            const float yIn = origin.y + direction.y * (tEnter - widen), yOut = origin.y + direction.y * (tExit + widen);
            const float* corner = &_metres[(static_cast<size_t>(cz) * n + cx) * 3 + 1];
            const float* far = corner + static_cast<size_t>(n) * 3;
            const float top = std::max(std::max(corner[0], corner[3]), std::max(far[0], far[3]));
            const float bottom = std::min(std::min(corner[0], corner[3]), std::min(far[0], far[3]));
            clear = std::min(yIn, yOut) > top + rise || std::max(yIn, yOut) < bottom - rise;
        }
        for (int k = 0; k < 2 && !clear; ++k) {
            int triangle = 2 * (cz * cellsPerRow + cx) + k;
            Vec3 v0, v1, v2;
            if (builtHeights) {
                // TerrainData's triangle, from the built samples: the same x * spacing, the same height.
                auto at = [&](int ix, int iz) {
                    const float* v = &_metres[(static_cast<size_t>(iz) * n + ix) * 3];
                    return Vec3(v[0], v[1], v[2]);
                };
                v0 = at(cx, cz);
                v1 = k == 0 ? at(cx, cz + 1) : at(cx + 1, cz + 1);
                v2 = k == 0 ? at(cx + 1, cz + 1) : at(cx + 1, cz);
            } else {
                _data->TriangleVertices(triangle, v0, v1, v2);
            }
            raymath::RayResult r;
            Vec3 bary;
            if (raymath::RayTriangle(origin, direction, maxDistance, v0, v1, v2, r, bary) && r.t < best.t) {
                best = r;
                bestBary = bary;
                bestTriangle = triangle;
            }
        }
        if (bestTriangle >= 0) {
            hit.distance = best.t;
            hit.point = origin + direction * best.t;
            hit.normal = best.normal;
            hit.triangleIndex = bestTriangle;
            hit.barycentricCoordinate = bestBary;
            return true;
        }
        float next = std::min(tMaxX, tMaxZ);
        if (next > t1) return false;
        tEnter = next;
        if (tMaxX < tMaxZ) {
            cx += stepX;
            tMaxX += tDeltaX;
        } else {
            cz += stepZ;
            tMaxZ += tDeltaZ;
        }
        if (cx < 0 || cz < 0 || cx >= cellsPerRow || cz >= cellsPerRow) return false;
    }
}

}  // namespace engine
