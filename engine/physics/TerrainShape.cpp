#include "engine/physics/TerrainShape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <LinearMath/btAabbUtil2.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>

namespace engine {

namespace {

// Cells a triangle query scans before it leaves the work to the tree (a box wider than this is not
// what moving bodies ask for).
constexpr int kMostCellsScanned = 64;

constexpr char kCacheMagic[8] = {'L', 'M', 'T', 'R', 'E', 'E', '0', '1'};
constexpr uint32_t kCacheVersion = 1;

struct CacheHeader {
    char magic[8];
    uint32_t version;
    uint32_t bulletVersion;
    uint64_t key;
    uint64_t triangles;
    uint64_t treeBytes;
    uint64_t treeHash;
};

// A 64-bit hash of a byte run, eight bytes at a time (the tail zero-padded).
uint64_t HashBytes(const void* data, size_t size, uint64_t h) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    auto mix = [&h](uint64_t word) {
        h ^= word * 0x9E3779B97F4A7C15ull;
        h = (h << 27) | (h >> 37);
        h = h * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        mix(word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, size - i);
    mix(tail ^ (static_cast<uint64_t>(size) << 56));
    return h;
}

uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

void* AllocateAligned(size_t size) { return ::operator new(size, std::align_val_t(16)); }
void FreeAligned(void* p) { ::operator delete(p, std::align_val_t(16)); }

// A terrain triangle and the triangles of the cells around it, as a mesh of their own. Bullet's
// edge-information pass over such a mesh judges the first triangle's edges against the triangles
// that share them, which are all here, exactly as the pass over the whole terrain would; the pass
// is asked about the first triangle only (later queries report nothing).
class Neighbourhood : public btBvhTriangleMeshShape {
public:
    static constexpr int kMostTriangles = 18;  // the two triangles of each of 3 x 3 cells

    explicit Neighbourhood(btTriangleIndexVertexArray* mesh) : btBvhTriangleMeshShape(mesh, false, false) {}

    void processAllTriangles(btTriangleCallback* callback, const btVector3&, const btVector3&) const override {
        if (_queries++ > 0) return;
        for (int t = 0; t < count; ++t) {
            btVector3 triangle[3] = {corners[t][0], corners[t][1], corners[t][2]};
            callback->processTriangle(triangle, 0, t);
        }
    }

    void Reset() { _queries = 0; }

    btVector3 corners[kMostTriangles][3];
    int count = 0;

private:
    mutable int _queries = 0;
};

}  // namespace

void TerrainGrid::Corners(int triangle, btVector3* corners) const {
    const int* ix = indices + 3 * static_cast<size_t>(triangle);
    for (int j = 2; j >= 0; --j) {
        const float* v = metres + 3 * static_cast<size_t>(ix[j]);
        corners[j] = btVector3(v[0], v[1], v[2]);
    }
}

TerrainShape::TerrainShape(btStridingMeshInterface* mesh, bool buildTree, const TerrainGrid& grid)
    : btBvhTriangleMeshShape(mesh, true, buildTree), _grid(grid), _serial(NextSerial()),
      _edgeInfoReady(grid.TriangleCount(), false) {
    setUserIndex(kTerrainShapeTag);
    setTriangleInfoMap(&_edgeInfo);
}

TerrainShape::~TerrainShape() {
    if (_treeBuffer) {
        // The tree was made in place in the buffer; it owns none of its arrays.
        static_cast<btQuantizedBvh*>(getOptimizedBvh())->~btQuantizedBvh();
        FreeAligned(_treeBuffer);
    }
}

std::unique_ptr<TerrainShape> TerrainShape::Create(btStridingMeshInterface* mesh, const TerrainGrid& grid,
                                                   const btVector3& aabbMin, const btVector3& aabbMax,
                                                   const std::filesystem::path& cacheFolder) {
    // The box Bullet would find by visiting every vertex, given up front.
    mesh->setPremadeAabb(aabbMin, aabbMax);
    if (cacheFolder.empty()) {
        std::unique_ptr<TerrainShape> shape(new TerrainShape(mesh, true, grid));
        shape->OrderLeaves();
        return shape;
    }
    const uint64_t key = CacheKey(grid);
    const std::filesystem::path file = CacheFile(cacheFolder, key);
    std::unique_ptr<TerrainShape> shape(new TerrainShape(mesh, false, grid));
    if (shape->ReadTree(file, key)) {
        shape->OrderLeaves();
        return shape;
    }
    shape.reset(new TerrainShape(mesh, true, grid));
    shape->WriteTree(file, key);
    shape->OrderLeaves();
    return shape;
}

uint64_t TerrainShape::CacheKey(const TerrainGrid& grid) {
    uint64_t h = 0x6C6F616D6C696E65ull;
    const int32_t n = grid.n;
    h = HashBytes(&n, sizeof n, h);
    h = HashBytes(&grid.spacingX, sizeof grid.spacingX, h);
    h = HashBytes(&grid.spacingZ, sizeof grid.spacingZ, h);
    h = HashBytes(grid.metres, sizeof(float) * 3 * static_cast<size_t>(grid.n) * grid.n, h);
    h = HashBytes(grid.indices, sizeof(int) * 3 * static_cast<size_t>(grid.TriangleCount()), h);
    return h;
}

std::filesystem::path TerrainShape::CacheFile(const std::filesystem::path& folder, uint64_t key) {
    char name[48];
    std::snprintf(name, sizeof name, "terrain-%016llx.tree", static_cast<unsigned long long>(key));
    return folder / name;
}

bool TerrainShape::ReadTree(const std::filesystem::path& file, uint64_t key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    CacheHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    const uint64_t triangles = static_cast<uint64_t>(_grid.TriangleCount());
    if (std::memcmp(header.magic, kCacheMagic, sizeof kCacheMagic) != 0 || header.version != kCacheVersion ||
        header.bulletVersion != BT_BULLET_VERSION || header.key != key || header.triangles != triangles ||
        header.treeBytes < sizeof(btQuantizedBvh) || header.treeBytes > (uint64_t{1} << 31)) {
        return false;
    }
    in.seekg(0, std::ios::end);
    if (static_cast<uint64_t>(in.tellg()) != sizeof header + header.treeBytes) return false;
    in.seekg(sizeof header);
    void* buffer = AllocateAligned(header.treeBytes);
    auto reject = [&] {
        FreeAligned(buffer);
        return false;
    };
    if (!in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(header.treeBytes))) return reject();
    if (HashBytes(buffer, header.treeBytes, key) != header.treeHash) return reject();
    btOptimizedBvh* tree = btOptimizedBvh::deSerializeInPlace(buffer, static_cast<unsigned>(header.treeBytes), false);
    if (!tree) return reject();
    // Every jump and every triangle of the tree stays inside it, and every triangle is there once:
    // a file that passes these cannot send a query outside the arrays.
    bool sound = tree->isQuantized();
    QuantizedNodeArray& nodes = tree->getQuantizedNodeArray();
    const int count = nodes.size();
    uint64_t leaves = 0;
    for (int i = 0; sound && i < count; ++i) {
        const btQuantizedBvhNode& node = nodes[i];
        if (node.isLeafNode()) {
            sound = node.getPartId() == 0 && node.getTriangleIndex() >= 0 &&
                    static_cast<uint64_t>(node.getTriangleIndex()) < triangles;
            ++leaves;
        } else {
            sound = node.getEscapeIndex() > 1 && node.getEscapeIndex() <= count - i;
        }
    }
    BvhSubtreeInfoArray& subtrees = tree->getSubtreeInfoArray();
    for (int i = 0; sound && i < subtrees.size(); ++i) {
        sound = subtrees[i].m_rootNodeIndex >= 0 && subtrees[i].m_subtreeSize > 0 &&
                subtrees[i].m_rootNodeIndex + subtrees[i].m_subtreeSize <= count;
    }
    if (!sound || leaves != triangles) {
        static_cast<btQuantizedBvh*>(tree)->~btQuantizedBvh();
        return reject();
    }
    setOptimizedBvh(tree);
    _treeBuffer = buffer;
    return true;
}

void TerrainShape::WriteTree(const std::filesystem::path& file, uint64_t key) const {
    btOptimizedBvh* tree = const_cast<TerrainShape*>(this)->getOptimizedBvh();
    if (!tree) return;
    const unsigned bytes = tree->calculateSerializeBufferSize();
    void* buffer = AllocateAligned(bytes);
    bool written = false;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Written beside the final name and renamed over it, so a reader never sees half a file.
    const std::filesystem::path temporary = file.string() + ".tmp" + std::to_string(::getpid());
    if (tree->serializeInPlace(buffer, bytes, false)) {
        CacheHeader header{};
        std::memcpy(header.magic, kCacheMagic, sizeof kCacheMagic);
        header.version = kCacheVersion;
        header.bulletVersion = BT_BULLET_VERSION;
        header.key = key;
        header.triangles = static_cast<uint64_t>(_grid.TriangleCount());
        header.treeBytes = bytes;
        header.treeHash = HashBytes(buffer, bytes, key);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(static_cast<const char*>(buffer), bytes);
        out.close();
        written = static_cast<bool>(out);
    }
    FreeAligned(buffer);
    if (written) std::filesystem::rename(temporary, file, error);
    if (!written || error) std::filesystem::remove(temporary, error);
}

void TerrainShape::OrderLeaves() {
    const int cells = _grid.Cells();
    _blocks = cells > 0 ? (cells + kBlockCells - 1) / kBlockCells : 0;
    _blockLow.assign(static_cast<size_t>(_blocks) * _blocks, std::numeric_limits<float>::infinity());
    _blockHigh.assign(_blockLow.size(), -std::numeric_limits<float>::infinity());
    for (int bz = 0; bz < _blocks; ++bz) {
        for (int bx = 0; bx < _blocks; ++bx) {
            float& low = _blockLow[static_cast<size_t>(bz) * _blocks + bx];
            float& high = _blockHigh[static_cast<size_t>(bz) * _blocks + bx];
            for (int z = bz * kBlockCells; z <= std::min(cells, (bz + 1) * kBlockCells); ++z) {
                const float* row = _grid.metres + 3 * static_cast<size_t>(z) * _grid.n + 1;
                for (int x = bx * kBlockCells; x <= std::min(cells, (bx + 1) * kBlockCells); ++x) {
                    low = std::min(low, row[3 * x]);
                    high = std::max(high, row[3 * x]);
                }
            }
        }
    }
    _leafOrder.clear();
    btOptimizedBvh* tree = getOptimizedBvh();
    if (!tree || !tree->isQuantized()) return;
    const QuantizedNodeArray& nodes = tree->getQuantizedNodeArray();
    if (nodes.size() == 0) return;
    // The walk goes through the nodes from the root to the end of the root's subtree, in the
    // array's order, reporting the leaves it reaches (the array may hold unused nodes past that).
    const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
    if (end < 1 || end > nodes.size()) return;
    const int triangles = _grid.TriangleCount();
    constexpr uint32_t kUnseen = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> order(static_cast<size_t>(triangles), kUnseen);
    uint32_t next = 0;
    for (int i = 0; i < end; ++i) {
        const btQuantizedBvhNode& node = nodes[i];
        if (!node.isLeafNode()) continue;
        const int t = node.getTriangleIndex();
        if (node.getPartId() != 0 || t < 0 || t >= triangles || order[t] != kUnseen) return;
        order[t] = next++;
    }
    if (next != static_cast<uint32_t>(triangles)) return;
    _leafOrder = std::move(order);
}

void TerrainShape::getAabb(const btTransform& transform, btVector3& aabbMin, btVector3& aabbMax) const {
    // The kept box stands while the transform's twelve numbers are bit for bit those it was found
    // for.
    uint32_t key[12];
    const btMatrix3x3& basis = transform.getBasis();
    for (int r = 0; r < 3; ++r) {
        std::memcpy(&key[3 * r], &basis[r][0], 3 * sizeof(float));
    }
    std::memcpy(&key[9], &transform.getOrigin()[0], 3 * sizeof(float));
    uint32_t differ = _boxKept ? 0u : 1u;
    for (int i = 0; i < 12; ++i) differ |= key[i] ^ _boxTransform[i];
    if (differ != 0) {
        btBvhTriangleMeshShape::getAabb(transform, _boxMin, _boxMax);
        std::memcpy(_boxTransform, key, sizeof key);
        _boxKept = true;
    }
    aabbMin = _boxMin;
    aabbMax = _boxMax;
}

bool TerrainShape::CellsUnder(const btVector3& aabbMin, const btVector3& aabbMax, int& cx0, int& cx1, int& cz0,
                              int& cz1) const {
    // The cells whose corners' x and z reach the box. The cell of a coordinate is found by division
    // (to within one) and then checked against the very products the vertices hold, so rounding
    // cannot leave out a cell that touches the box.
    const int cells = _grid.Cells();
    auto range = [cells](float lo, float hi, float spacing, int& first, int& last) {
        const float a = lo / spacing, b = hi / spacing;
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        if (!(lo <= hi) && !(std::floor(a) <= std::floor(b))) return false;
        // Truncation is within one of the floor; the clamps keep the conversions in range.
        const float top = static_cast<float>(cells) + 2.0f;
        first = std::clamp(static_cast<int>(std::clamp(a, -2.0f, top)) - 1, 0, cells - 1);
        last = std::clamp(static_cast<int>(std::clamp(b, -2.0f, top)) + 1, 0, cells - 1);
        while (first <= last && static_cast<float>(first + 1) * spacing < lo) ++first;
        while (last >= first && static_cast<float>(last) * spacing > hi) --last;
        return true;
    };
    return range(aabbMin.x(), aabbMax.x(), _grid.spacingX, cx0, cx1) &&
           range(aabbMin.z(), aabbMax.z(), _grid.spacingZ, cz0, cz1);
}

bool TerrainShape::CornersMiss(const btVector3& aabbMin, const btVector3& aabbMax, int cx0, int cx1, int cz0,
                               int cz1) const {
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (int z = cz0; z <= cz1 + 1; ++z) {
        const float* row = _grid.metres + 3 * (static_cast<size_t>(z) * _grid.n + cx0);
        for (int x = 0; x <= cx1 - cx0 + 1; ++x) {
            low = std::min(low, row[3 * x + 1]);
            high = std::max(high, row[3 * x + 1]);
        }
    }
    return high < aabbMin.y() || low > aabbMax.y();
}

bool TerrainShape::MayMeet(const btVector3& aabbMin, const btVector3& aabbMax) const {
    int cx0, cx1, cz0, cz1;
    if (!CellsUnder(aabbMin, aabbMax, cx0, cx1, cz0, cz1)) return true;
    if (cx0 > cx1 || cz0 > cz1) return false;
    if ((cx1 - cx0 + 1) * (cz1 - cz0 + 1) > kMostCellsScanned) return true;
    // The blocks holding those cells first: their corners include the cells' corners.
    if (_blocks > 0) {
        float low = std::numeric_limits<float>::infinity(), high = -low;
        for (int bz = cz0 / kBlockCells; bz <= cz1 / kBlockCells; ++bz) {
            for (int bx = cx0 / kBlockCells; bx <= cx1 / kBlockCells; ++bx) {
                low = std::min(low, _blockLow[static_cast<size_t>(bz) * _blocks + bx]);
                high = std::max(high, _blockHigh[static_cast<size_t>(bz) * _blocks + bx]);
            }
        }
        if (high < aabbMin.y() || low > aabbMax.y()) return false;
    }
    return !CornersMiss(aabbMin, aabbMax, cx0, cx1, cz0, cz1);
}

void TerrainShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                       const btVector3& aabbMax) const {
    int cx0, cx1, cz0, cz1;
    if (!CellsUnder(aabbMin, aabbMax, cx0, cx1, cz0, cz1)) {
        btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
        return;
    }
    if (cx0 > cx1 || cz0 > cz1) return;
    if ((cx1 - cx0 + 1) * (cz1 - cz0 + 1) > kMostCellsScanned) {
        btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
        return;
    }
    // Ground wholly below or above the box: no triangle there reaches into it.
    if (CornersMiss(aabbMin, aabbMax, cx0, cx1, cz0, cz1)) return;
    const int cells = _grid.Cells();
    // The triangles that reach into the box, by their leaves' order: the tree's walk meets every
    // one of them (its leaf bounds hold the triangle's), in that order, and its other triangles
    // miss the box.
    struct Meeting {
        uint32_t leaf;
        int triangle;
    };
    Meeting meeting[2 * kMostCellsScanned];
    int count = 0;
    const bool ordered = !_leafOrder.empty();
    btVector3 corners[3];
    for (int z = cz0; z <= cz1; ++z) {
        const float* near = _grid.metres + 3 * static_cast<size_t>(z) * _grid.n + 1;
        const float* far = near + 3 * static_cast<size_t>(_grid.n);
        for (int x = cx0; x <= cx1; ++x) {
            // A cell's two triangles lie between its four corners' heights.
            const float a = near[3 * x], b = near[3 * x + 3], c = far[3 * x], d = far[3 * x + 3];
            if (std::min(std::min(a, b), std::min(c, d)) > aabbMax.y() ||
                std::max(std::max(a, b), std::max(c, d)) < aabbMin.y()) {
                continue;
            }
            for (int k = 0; k < 2; ++k) {
                const int triangle = 2 * (z * cells + x) + k;
                _grid.Corners(triangle, corners);
                if (!TestTriangleAgainstAabb2(corners, aabbMin, aabbMax)) continue;
                if (!ordered && count == 1) {
                    btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
                    return;
                }
                // Insertion keeps the list in leaf order (it is short).
                const uint32_t leaf = ordered ? _leafOrder[triangle] : 0;
                int at = count++;
                for (; at > 0 && meeting[at - 1].leaf > leaf; --at) meeting[at] = meeting[at - 1];
                meeting[at] = {leaf, triangle};
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        _grid.Corners(meeting[i].triangle, corners);
        callback->processTriangle(corners, 0, meeting[i].triangle);
    }
}

std::vector<int> TerrainShape::TrianglesMeeting(const btVector3& aabbMin, const btVector3& aabbMax,
                                                bool treeOnly) const {
    struct Listed : btTriangleCallback {
        Listed(const btVector3& lo, const btVector3& hi) : lo(lo), hi(hi) {}
        void processTriangle(btVector3* triangle, int, int index) override {
            if (TestTriangleAgainstAabb2(triangle, lo, hi)) triangles.push_back(index);
        }
        btVector3 lo, hi;
        std::vector<int> triangles;
    } listed(aabbMin, aabbMax);
    if (treeOnly) {
        btBvhTriangleMeshShape::processAllTriangles(&listed, aabbMin, aabbMax);
    } else {
        processAllTriangles(&listed, aabbMin, aabbMax);
    }
    return listed.triangles;
}

void TerrainShape::PrepareEdgeInfo(int triangle) {
    if (triangle < 0 || triangle >= _grid.TriangleCount() || _edgeInfoReady[triangle]) return;
    _edgeInfoReady[triangle] = true;

    static thread_local struct Scratch {
        float vertices[Neighbourhood::kMostTriangles * 9];
        int indices[Neighbourhood::kMostTriangles * 3];
        btTriangleIndexVertexArray mesh;
        std::unique_ptr<Neighbourhood> shape;
        btTriangleInfoMap info;
        Scratch() {
            for (int i = 0; i < Neighbourhood::kMostTriangles * 3; ++i) indices[i] = i;
            btIndexedMesh part;
            part.m_numTriangles = Neighbourhood::kMostTriangles;
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices);
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = Neighbourhood::kMostTriangles * 3;
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices);
            part.m_vertexStride = 3 * sizeof(float);
            mesh.addIndexedMesh(part, PHY_INTEGER);
            mesh.setPremadeAabb(btVector3(0, 0, 0), btVector3(0, 0, 0));
            shape = std::make_unique<Neighbourhood>(&mesh);
        }
    } scratch;

    // The triangle first, then the others of its cell and the cells around it.
    Neighbourhood& n = *scratch.shape;
    n.count = 0;
    auto add = [&](int t) {
        _grid.Corners(t, n.corners[n.count]);
        for (int j = 0; j < 3; ++j) {
            for (int a = 0; a < 3; ++a) scratch.vertices[9 * n.count + 3 * j + a] = n.corners[n.count][j][a];
        }
        ++n.count;
    };
    add(triangle);
    const int cells = _grid.Cells();
    const int cell = triangle / 2, cx = cell % cells, cz = cell / cells;
    for (int z = std::max(0, cz - 1); z <= std::min(cells - 1, cz + 1); ++z) {
        for (int x = std::max(0, cx - 1); x <= std::min(cells - 1, cx + 1); ++x) {
            for (int k = 0; k < 2; ++k) {
                const int t = 2 * (z * cells + x) + k;
                if (t != triangle) add(t);
            }
        }
    }
    scratch.mesh.getIndexedMeshArray()[0].m_numTriangles = n.count;
    scratch.mesh.getIndexedMeshArray()[0].m_numVertices = 3 * n.count;
    scratch.info.clear();
    n.setTriangleInfoMap(nullptr);
    n.Reset();
    btGenerateInternalEdgeInfo(&n, &scratch.info);
    // Triangle 0 of part 0 is the first key of the neighbourhood; the terrain's key is its index.
    if (const btTriangleInfo* info = scratch.info.find(btHashInt(0))) _edgeInfo.insert(btHashInt(triangle), *info);
}

}  // namespace engine
