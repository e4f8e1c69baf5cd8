#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include "engine/core/Format.h"

namespace engine {

void Bounds::Encapsulate(const Vec3& p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

Bounds MeshData::ComputeBounds() const {
    Bounds b;
    for (const Vec3& p : positions) b.Encapsulate(p);
    return b;
}

void MeshData::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = positions[indices[i]];
        const Vec3& b = positions[indices[i + 1]];
        const Vec3& c = positions[indices[i + 2]];
        // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
        // The cross product's length is twice the area, which weights the sum by area.
        Vec3 n = glm::cross(b - a, c - a);
        normals[indices[i]] += n;
        normals[indices[i + 1]] += n;
        normals[indices[i + 2]] += n;
    }
    for (Vec3& n : normals) {
        float len = glm::length(n);
        n = len > 1e-12f ? n / len : kUp;
    }
}

void MeshData::CompleteAttributes() {
    if (normals.size() != positions.size()) RecalculateNormals();
    if (uvs.size() != positions.size()) uvs.resize(positions.size(), Vec2(0.0f));
    if (colors.size() != positions.size()) colors.resize(positions.size(), Color{});
}

void MeshData::Append(const MeshData& other, const Mat4& matrix) {
    MeshData src = other;
    src.CompleteAttributes();
    CompleteAttributes();
    auto base = static_cast<uint32_t>(positions.size());
    Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(matrix)));
    for (size_t i = 0; i < src.positions.size(); ++i) {
        positions.push_back(Vec3(matrix * Vec4(src.positions[i], 1.0f)));
        Vec3 n = normalMatrix * src.normals[i];
        float len = glm::length(n);
        normals.push_back(len > 1e-12f ? n / len : kUp);
        uvs.push_back(src.uvs[i]);
        colors.push_back(src.colors[i]);
    }
    // A mirroring matrix turns clockwise triangles anticlockwise; swap two corners to keep fronts.
    bool mirrored = glm::determinant(Mat3(matrix)) < 0.0f;
    for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
        indices.push_back(base + src.indices[i]);
        indices.push_back(base + src.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + src.indices[mirrored ? i + 1 : i + 2]);
    }
}

void MeshData::SetColor(const Color& color) { colors.assign(positions.size(), color); }

std::string MeshData::Validate() const {
    if (indices.size() % 3 != 0) return Format("{0} indices is not a whole number of triangles", indices.size());
    for (uint32_t i : indices) {
        if (i >= positions.size()) return Format("index {0} is past the {1} vertices", i, positions.size());
    }
    auto bad = [&](size_t n) { return n != 0 && n != positions.size(); };
    if (bad(normals.size())) return "normals do not match the vertex count";
    if (bad(uvs.size())) return "uvs do not match the vertex count";
    if (bad(colors.size())) return "colours do not match the vertex count";
    return {};
}

Mesh::Mesh(MeshData data, std::string name) : _name(std::move(name)), _data(std::move(data)) {
    _bounds = _data.ComputeBounds();
}

Mesh::~Mesh() {
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
}

void BindMeshVertexLayout() {
    const auto stride = static_cast<GLsizei>(Mesh::kStride);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
}

void Mesh::Upload() {
    _data.CompleteAttributes();
    std::vector<float> interleaved;
    interleaved.reserve(_data.positions.size() * 12);
    for (size_t i = 0; i < _data.positions.size(); ++i) {
        const Vec3& p = _data.positions[i];
        const Vec3& n = _data.normals[i];
        const Vec2& t = _data.uvs[i];
        const Color& c = _data.colors[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
    }
    if (!_vao) {
        glGenVertexArrays(1, &_vao);
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
    }
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    size_t vbytes = interleaved.size() * sizeof(float);
    if (vbytes > _vboBytes) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), interleaved.data(), GL_DYNAMIC_DRAW);
        _vboBytes = vbytes;
    } else if (vbytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), interleaved.data());
    }
    BindMeshVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    size_t ibytes = _data.indices.size() * sizeof(uint32_t);
    if (ibytes > _iboBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), _data.indices.data(), GL_DYNAMIC_DRAW);
        _iboBytes = ibytes;
    } else if (ibytes > 0) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), _data.indices.data());
    }
    _dirty = false;
}

void Mesh::Bind() {
    if (_dirty) Upload();
    glBindVertexArray(_vao);
}

unsigned Mesh::VertexBuffer() {
    if (_dirty) Upload();
    return _vbo;
}

unsigned Mesh::IndexBuffer() {
    if (_dirty) Upload();
    return _ibo;
}

}  // namespace engine
