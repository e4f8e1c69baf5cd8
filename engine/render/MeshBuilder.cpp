/*
 * Builds the vertex and index arrays of procedural shapes on the CPU. The basic shapes append
 * vertices through one helper that keeps the parallel arrays equally long, then wind their
 * triangles by testing them against an outward direction. Trees, boulders and shrubs are composed
 * from those shapes: parts are merged with MeshData::Append, and organic blobs start as a sphere
 * that is displaced by hashed noise. No state is kept between calls, so equal arguments give equal
 * meshes.
 */
#include "engine/render/MeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Hash.h"

namespace engine {

namespace {

// Pushes to all four arrays at once so they stay parallel, and returns the new vertex's index for
// use in triangles.
uint32_t AddVertex(MeshData& m, const Vec3& p, const Vec3& n, const Vec2& uv, const Color& c) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(c);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// Deterministic 0..1 values for builders that scatter (no global random state).
float Hash01(uint32_t x) {
    // Keeps 24 bits, which a float holds exactly, so the largest result is 16777215 / 16777216 and
    // 1 is never reached.
    return static_cast<float>(MixBits(x) & 0xffffffU) / 16777216.0f;
}

}  // namespace

// The vertices must already be in m, because the winding is decided from their positions. For a =
// (0,0,0), b = (0,0,1), c = (1,0,1) the cross product is (0,1,0): with an upward `outward` the
// order is kept, with a downward one b and c swap. Only the sign of the dot product counts, so
// `outward` need not be unit length. A triangle of zero area gives 0 and keeps its order.
void MeshBuilder::AddTriangleFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
    Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

MeshData MeshBuilder::Box(const Vec3& size, const Color& color) {
    MeshData m;
    Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {kRight, -kRight, kUp, -kUp, kForward, -kForward};
    // Each face gets four vertices of its own, 24 in total, because a corner shared between faces
    // could not carry three different flat normals.
    for (const Vec3& n : normals) {
        // right = n x up gives up x right = n, the clockwise corner order seen from outside.
        Vec3 up = std::abs(n.y) > 0.5f ? kForward : kUp;
        Vec3 right = glm::cross(n, up);
        // The product is per component, so n picks the half size along its own axis. A size of (2,
        // 4, 6) gives h = (1, 2, 3), and the top face is centred at (0, 2, 0).
        Vec3 c = n * h;
        Vec3 u = up * h, r = right * h;
        uint32_t i0 = AddVertex(m, c - u - r, n, {0, 0}, color);
        uint32_t i1 = AddVertex(m, c + u - r, n, {0, 1}, color);
        uint32_t i2 = AddVertex(m, c + u + r, n, {1, 1}, color);
        uint32_t i3 = AddVertex(m, c - u + r, n, {1, 0}, color);
        AddTriangleFacing(m, i0, i1, i2, n);
        AddTriangleFacing(m, i0, i2, i3, n);
    }
    return m;
}

MeshData MeshBuilder::Plane(const Vec2& size, int cellsX, int cellsZ, const Color& color) {
    MeshData m;
    // At least one cell each way, which also keeps the divisions for u and v away from zero.
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(cellsX);
            float v = static_cast<float>(z) / static_cast<float>(cellsZ);
            AddVertex(m, {(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, kUp, {u, v}, color);
        }
    }
    // A row holds one vertex more than it has cells. With cellsX = 2 the rows are three long, so
    // idx(1, 1) is 4.
    auto idx = [&](int x, int z) { return static_cast<uint32_t>(z * (cellsX + 1) + x); };
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            AddTriangleFacing(m, idx(x, z), idx(x, z + 1), idx(x + 1, z + 1), kUp);
            AddTriangleFacing(m, idx(x, z), idx(x + 1, z + 1), idx(x + 1, z), kUp);
        }
    }
    return m;
}

MeshData MeshBuilder::Sphere(float radius, int segments, int rings, const Color& color) {
    MeshData m;
    // Fewer than three segments or two rings would enclose no volume.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float polar = v * kPi;
        // Runs one past the last segment: the closing column repeats the first one's positions but
        // needs u = 1 instead of 0, so the two cannot share vertices.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float az = u * 2.0f * kPi;
            // The minus sign on the cosine puts ring 0 at the bottom pole, so v grows upwards from
            // 0 there to 1 at the top.
            Vec3 n(std::sin(polar) * std::cos(az), -std::cos(polar), std::sin(polar) * std::sin(az));
            AddVertex(m, n * radius, n, {u, v}, color);
        }
    }
    auto idx = [&](int s, int r) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // The sum of two opposite corner normals points away from the centre, which is enough
            // to choose the winding.
            Vec3 out = m.normals[idx(s, r)] + m.normals[idx(s + 1, r + 1)];
            // All vertices of a pole ring coincide, so one triangle of each quad in the first and
            // last rows would have no area and is left out. 16 segments and 12 rings give 2 * 16 *
            // 11 = 352 triangles.
            if (r != 0) AddTriangleFacing(m, idx(s, r), idx(s + 1, r), idx(s + 1, r + 1), out);
            if (r != rings - 1) AddTriangleFacing(m, idx(s, r), idx(s + 1, r + 1), idx(s, r + 1), out);
        }
    }
    return m;
}

// Shared body of Cylinder and Cone. The cone's slope tilts its side normals upwards: with radius 1
// and height 2 the side runs along (-1, 2) in radius and height, and the normal (1, 0.5) is
// perpendicular to it. A cone therefore needs a height other than zero.
static MeshData Lathe(float radius, float height, int segments, bool cone, const Color& color) {
    MeshData m;
    segments = std::max(segments, 3);
    // Side: a ring at the base and one at the top (a point for the cone, kept per segment so each
    // slice carries its own normal).
    float slope = cone ? radius / height : 0.0f;
    // Vertices go in as base and top pairs, so slice s has its base at 2s and its top at 2s + 1.
    // The repeated last pair closes the seam with u = 1.
    for (int s = 0; s <= segments; ++s) {
        float u = static_cast<float>(s) / static_cast<float>(segments);
        float az = u * 2.0f * kPi;
        Vec3 dir(std::cos(az), 0.0f, std::sin(az));
        Vec3 n = glm::normalize(dir + Vec3(0.0f, slope, 0.0f));
        AddVertex(m, dir * radius, n, {u, 0.0f}, color);
        AddVertex(m, cone ? Vec3(0.0f, height, 0.0f) : dir * radius + Vec3(0.0f, height, 0.0f), n, {u, 1.0f},
                  color);
    }
    for (int s = 0; s < segments; ++s) {
        auto b0 = static_cast<uint32_t>(2 * s), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        Vec3 out = m.normals[b0] + m.normals[b1];
        // Both top vertices of a cone slice lie at the tip, so one triangle covers it and the
        // second would be degenerate.
        if (cone) {
            MeshBuilder::AddTriangleFacing(m, b0, t0, b1, out);
        } else {
            MeshBuilder::AddTriangleFacing(m, b0, t0, t1, out);
            MeshBuilder::AddTriangleFacing(m, b0, t1, b1, out);
        }
    }
    // Caps.
    for (int cap = 0; cap < (cone ? 1 : 2); ++cap) {
        // Caps have their own vertices because their flat normals differ from those of the side. A
        // cone has only the bottom one.
        float y = cap == 0 ? 0.0f : height;
        Vec3 n = cap == 0 ? -kUp : kUp;
        uint32_t centre = AddVertex(m, {0.0f, y, 0.0f}, n, {0.5f, 0.5f}, color);
        for (int s = 0; s <= segments; ++s) {
            float az = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
            AddVertex(m, {std::cos(az) * radius, y, std::sin(az) * radius}, n,
                      {0.5f + 0.5f * std::cos(az), 0.5f + 0.5f * std::sin(az)}, color);
        }
        // The rim follows its centre vertex directly and repeats its first point at the end, so
        // centre + 2 + s is valid for the last slice without wrapping.
        for (int s = 0; s < segments; ++s) {
            MeshBuilder::AddTriangleFacing(m, centre, centre + 1 + static_cast<uint32_t>(s),
                                           centre + 2 + static_cast<uint32_t>(s), n);
        }
    }
    return m;
}

MeshData MeshBuilder::Cylinder(float radius, float height, int segments, const Color& color) {
    return Lathe(radius, height, segments, false, color);
}

MeshData MeshBuilder::Cone(float radius, float height, int segments, const Color& color) {
    return Lathe(radius, height, segments, true, color);
}

MeshData MeshBuilder::Heightfield(int resolution, const Vec3& size, const std::vector<float>& heights) {
    MeshData m;
    // Too small a grid or too few samples gives an empty mesh. The check also keeps the step below
    // from dividing by zero.
    if (resolution < 2 || heights.size() < static_cast<size_t>(resolution * resolution)) return m;
    float step = 1.0f / static_cast<float>(resolution - 1);
    // Clamping lets the normals of border vertices ask for neighbours outside the grid; they get
    // the edge sample instead.
    auto h = [&](int x, int z) {
        x = std::clamp(x, 0, resolution - 1);
        z = std::clamp(z, 0, resolution - 1);
        return heights[static_cast<size_t>(z * resolution + x)] * size.y;
    };
    float dx = size.x * step, dz = size.z * step;
    for (int z = 0; z < resolution; ++z) {
        for (int x = 0; x < resolution; ++x) {
            // Central differences of the height field: n = (-dh/dx, 1, -dh/dz) normalised.
            float gx = (h(x + 1, z) - h(x - 1, z)) / (2.0f * dx);
            float gz = (h(x, z + 1) - h(x, z - 1)) / (2.0f * dz);
            Vec3 n = glm::normalize(Vec3(-gx, 1.0f, -gz));
            float u = static_cast<float>(x) * step, v = static_cast<float>(z) * step;
            AddVertex(m, {u * size.x, h(x, z), v * size.z}, n, {u, v}, Color{});
        }
    }
    auto idx = [&](int x, int z) { return static_cast<uint32_t>(z * resolution + x); };
    // Two triangles per cell: a resolution of 3 has 2 * 2 cells and 24 indices.
    m.indices.reserve(static_cast<size_t>((resolution - 1) * (resolution - 1) * 6));
    for (int z = 0; z < resolution - 1; ++z) {
        for (int x = 0; x < resolution - 1; ++x) {
            AddTriangleFacing(m, idx(x, z), idx(x, z + 1), idx(x + 1, z + 1), kUp);
            AddTriangleFacing(m, idx(x, z), idx(x + 1, z + 1), idx(x + 1, z), kUp);
        }
    }
    return m;
}

// Each blade is a single triangle whose placement, height and lean come from the seed and its
// number. Zero blades give an empty mesh.
MeshData MeshBuilder::GrassTuft(int blades, float height, float width, uint32_t seed) {
    MeshData m;
    for (int b = 0; b < blades; ++b) {
        // A blade uses the four keys k to k + 3, and neighbouring blades start 104729 apart, so
        // their keys do not overlap. Unsigned wrap-around is harmless here.
        uint32_t k = seed * 7919u + static_cast<uint32_t>(b) * 104729u;
        float az = Hash01(k) * 2.0f * kPi;
        float r = Hash01(k + 1) * 0.12f;
        // Blades are 0.6 to 1 times the requested height, and the tip leans inwards or outwards by
        // at most a quarter of the blade's own height.
        float bladeHeight = height * (0.6f + 0.4f * Hash01(k + 2));
        float lean = (Hash01(k + 3) - 0.5f) * 0.5f * bladeHeight;
        Vec3 base(std::cos(az) * r, 0.0f, std::sin(az) * r);
        // Half the width, at right angles to the direction from the tuft's centre to the blade.
        Vec3 side(-std::sin(az) * width * 0.5f, 0.0f, std::cos(az) * width * 0.5f);
        Vec3 tip = base + Vec3(std::cos(az) * lean, bladeHeight, std::sin(az) * lean);
        // Grass is lit as if it were the ground it covers: an upward normal keeps a lawn's tone
        // even instead of flickering with each blade's facing.
        Color root{0.55f, 0.6f, 0.5f, 1.0f}, top{1.0f, 1.0f, 1.0f, 1.0f};
        uint32_t i0 = AddVertex(m, base - side, kUp, {0.0f, 0.0f}, root);
        uint32_t i1 = AddVertex(m, base + side, kUp, {1.0f, 0.0f}, root);
        uint32_t i2 = AddVertex(m, tip, kUp, {0.5f, 1.0f}, top);
        // Wound by hand, since the upward normals say nothing about the blade's facing. Root, tip,
        // root makes the front look away from the tuft's centre.
        m.indices.insert(m.indices.end(), {i0, i2, i1});
    }
    return m;
}

MeshData MeshBuilder::Conifer(float height, float radius, const Color& trunk, const Color& foliage, int segments) {
    MeshData m;
    float trunkHeight = height * 0.3f;
    m.Append(Cylinder(radius * 0.15f, trunkHeight, segments > 6 ? 6 : 4, trunk));
    // Three tiers, each narrower and a little darker at the top, overlapping the one below.
    for (int tier = 0; tier < 3; ++tier) {
        float t = static_cast<float>(tier);
        // For a height of 10 the bases lie at 2.1, 4.3 and 6.5 and the tips at 7.6, 8.8 and 10, so
        // the top tier ends exactly at the full height. The first base is below the trunk's top at
        // 3, which hides the trunk's end.
        float base = trunkHeight * 0.7f + t * height * 0.22f;
        float tierRadius = radius * (1.0f - 0.25f * t);
        float tierHeight = height - base - (2.0f - t) * height * 0.12f;
        Color c{foliage.r * (1.0f - 0.08f * t), foliage.g * (1.0f + 0.05f * t), foliage.b, foliage.a};
        m.Append(Cone(tierRadius, tierHeight, segments, c), glm::translate(Mat4(1.0f), Vec3(0.0f, base, 0.0f)));
    }
    return m;
}

namespace {

// A sphere whose vertices are pushed along their normals by `amount` of seeded noise, scaled.
MeshData Lumpy(float radius, int segments, int rings, const Vec3& scale, float amount, uint32_t seed,
               const Color& color) {
    // The sphere's positions are its normals times the radius, so scaling a position below moves
    // it along its normal. An amount of 0.45 gives factors from 0.775 to just under 1.225.
    MeshData m = MeshBuilder::Sphere(radius, segments, rings, color);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3 n = m.normals[i];
        // Keyed by direction, so the seam's duplicated vertices move together.
        auto q = [](float v) { return static_cast<uint32_t>(static_cast<int>(std::lround(v * 64.0f)) + 1024); };
        // Directions are rounded to steps of 1/64, which absorbs the tiny sine and cosine
        // differences between the seam's two columns. The 1024 keeps values positive before the
        // unsigned arithmetic: -1 becomes 960 and 1 becomes 1088.
        uint32_t key = seed * 2654435761u ^ (q(n.x) * 73856093u) ^ (q(n.y) * 19349663u) ^ (q(n.z) * 83492791u);
        m.positions[i] = (m.positions[i] * (1.0f + amount * (Hash01(key) - 0.5f))) * scale;
    }
    // The sphere's normals served as noise keys in the loop, so they can be replaced only after
    // it.
    m.normals.clear();
    m.RecalculateNormals();
    return m;
}

}  // namespace

MeshData MeshBuilder::Broadleaf(float height, float radius, const Color& trunk, const Color& foliage, bool far) {
    MeshData m;
    float trunkHeight = height * 0.45f;
    // The trunk runs 0.3 radii past trunkHeight so that its end is buried in the crown.
    m.Append(Cylinder(radius * 0.12f, trunkHeight + radius * 0.3f, far ? 4 : 6, trunk));
    const float crown = height - trunkHeight;
    // The far crown's centre at 0.45 and half height of 0.55 of the crown add up to 1, so before
    // noise it tops out at `height`, as the near model does.
    if (far) {
        m.Append(Lumpy(1.0f, 6, 4, Vec3(radius, crown * 0.55f, radius), 0.1f, 3, foliage),
                 glm::translate(Mat4(1.0f), Vec3(0.0f, trunkHeight + crown * 0.45f, 0.0f)));
        return m;
    }
    const Vec3 blobs[3] = {{0.0f, 0.55f, 0.0f}, {0.35f, 0.35f, 0.2f}, {-0.3f, 0.4f, -0.25f}};
    for (int b = 0; b < 3; ++b) {
        const float shade = 0.9f + 0.1f * static_cast<float>(b);
        Color c{foliage.r * shade, foliage.g * shade, foliage.b * shade, foliage.a};
        // Offsets are fractions of the radius sideways and of the crown upwards. The first blob is
        // centred at 0.55 with a half height of 0.45, so it reaches the top; the other two sit
        // lower and to the sides.
        const Vec3 at(blobs[b].x * radius, trunkHeight + blobs[b].y * crown, blobs[b].z * radius);
        const float r = b == 0 ? 0.75f : 0.6f;
        m.Append(Lumpy(1.0f, 7, 5, Vec3(radius * r, crown * 0.45f * r / 0.75f, radius * r), 0.18f,
                       static_cast<uint32_t>(b) + 11u, c),
                 glm::translate(Mat4(1.0f), at));
    }
    return m;
}

MeshData MeshBuilder::Slender(float height, float radius, const Color& trunk, const Color& foliage, bool far) {
    MeshData m;
    float trunkHeight = height * 0.35f;
    // The crown starts at 0.35 of the height and the trunk stops at 0.8, inside it. `far` only
    // lowers the side and ring counts, leaving the proportions alone.
    m.Append(Cylinder(radius * 0.1f, height * 0.8f, far ? 4 : 6, trunk));
    const float crown = height - trunkHeight;
    m.Append(Lumpy(1.0f, far ? 5 : 7, far ? 4 : 6, Vec3(radius * 0.55f, crown * 0.5f, radius * 0.55f), 0.12f, 5,
                   foliage),
             glm::translate(Mat4(1.0f), Vec3(0.0f, trunkHeight + crown * 0.5f, 0.0f)));
    return m;
}

MeshData MeshBuilder::Boulder(float radius, const Color& color, uint32_t seed) {
    MeshData m = Lumpy(radius, 7, 5, Vec3(1.0f, 0.65f, 0.85f), 0.45f, seed, color);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3& p = m.positions[i];
        // With radius 1, a vertex at -0.6 is raised to -0.15 and lands on 0, while one at 0.5
        // moves to 0.65 and gets a shade of about 0.94.
        p.y = std::max(p.y, -0.15f * radius) + 0.15f * radius;  // sunk a little, flat below
        float shade = 0.7f + 0.3f * std::clamp(p.y / (0.8f * radius), 0.0f, 1.0f);
        m.colors[i] = Color{color.r * shade, color.g * shade, color.b * shade, color.a};
    }
    // Flattening changed the surface after Lumpy had computed its normals, so they are rebuilt.
    m.normals.clear();
    m.RecalculateNormals();
    return m;
}

MeshData MeshBuilder::Shrub(float radius, const Color& color, uint32_t seed) {
    MeshData m = Lumpy(radius, 6, 4, Vec3(1.0f, 0.6f, 1.0f), 0.35f, seed, color);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3& p = m.positions[i];
        // A plain lift without flattening: the underside stays below y = 0, where the clamp gives
        // it the darkest shade, 0.65. Moving every vertex equally leaves the normals valid.
        p.y += 0.35f * radius;
        float shade = 0.65f + 0.35f * std::clamp(p.y / radius, 0.0f, 1.0f);
        m.colors[i] = Color{color.r * shade, color.g * shade, color.b * shade, color.a};
    }
    return m;
}

}  // namespace engine
