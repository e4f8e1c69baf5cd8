/*
 * Keeps mesh data on the CPU and copies it to GL buffers on demand. Bind and the two buffer
 * getters call Upload first when the mesh is dirty, so they need a current GL context, while the
 * constructor makes no GL call of its own. Upload interleaves the attributes, fills the vertex,
 * skin and index buffers, and records their layout in the vertex array, after which binding that
 * array is enough.
 */
#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

namespace engine {

Mesh::Mesh(MeshData data, std::string name) : _name(std::move(name)), _data(std::move(data)) {
    _bounds = _data.ComputeBounds();
}

Mesh::~Mesh() {
    // Handles stay zero until the first upload, so a mesh that was not uploaded makes no GL calls
    // here. One that was needs its context current.
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_skinVbo) glDeleteBuffers(1, &_skinVbo);
}

// GL records these pointers in the bound vertex array and ties them to the buffer bound to
// GL_ARRAY_BUFFER at the time of the call, so both must be bound beforehand. The offsets count
// floats: position at 0, normal at 3, uv at 6 and colour at 8.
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
    // The loop below indexes normals, uvs and colours by the position count, so they must be
    // filled in before it runs.
    _data.CompleteAttributes();
    std::vector<float> interleaved;
    interleaved.reserve(_data.positions.size() * 12);
    for (size_t i = 0; i < _data.positions.size(); ++i) {
        const Vec3& p = _data.positions[i];
        const Vec3& n = _data.normals[i];
        const Vec2& t = _data.uvs[i];
        const Color& c = _data.colors[i];
        // Twelve floats, 48 bytes a vertex; this order must match the offsets in
        // BindMeshVertexLayout.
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
    // The buffer grows but does not shrink: after 100 vertices (4800 bytes), an update to 60
    // rewrites the first 2880 bytes in place. An empty mesh takes neither branch.
    if (vbytes > _vboBytes) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), interleaved.data(), GL_DYNAMIC_DRAW);
        _vboBytes = vbytes;
    } else if (vbytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), interleaved.data());
    }
    BindMeshVertexLayout();
    if (!_data.boneIndices.empty()) {
        std::vector<float> skin;
        skin.reserve(_data.boneIndices.size() * 8);
        for (size_t i = 0; i < _data.boneIndices.size(); ++i) {
            // Indices and weights are paired by position, so both arrays need the same length.
            // Bone indices are sent as floats and reach the shader as such.
            const Vec4& b = _data.boneIndices[i];
            const Vec4& w = _data.boneWeights[i];
            skin.insert(skin.end(), {b.x, b.y, b.z, b.w, w.x, w.y, w.z, w.w});
        }
        // Created apart from the other buffers, since bone data may first appear in a later
        // upload.
        if (!_skinVbo) glGenBuffers(1, &_skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, _skinVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(float)), skin.data(),
                     GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(8 * sizeof(float));
        glEnableVertexAttribArray(kBoneIndexAttribute);
        glVertexAttribPointer(kBoneIndexAttribute, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(kBoneWeightAttribute);
        glVertexAttribPointer(kBoneWeightAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(4 * sizeof(float)));
    }
    // The index buffer binding is part of the vertex array's state, so this must happen while _vao
    // is bound; that is how Bind restores it. The indices are 32-bit, so draws need
    // GL_UNSIGNED_INT.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    size_t ibytes = _data.indices.size() * sizeof(uint32_t);
    if (ibytes > _iboBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), _data.indices.data(),
                     GL_DYNAMIC_DRAW);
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

// When the mesh is dirty this uploads and leaves its vertex array bound, so a caller with another
// one bound must bind it again.
unsigned Mesh::VertexBuffer() {
    if (_dirty) Upload();
    return _vbo;
}

unsigned Mesh::IndexBuffer() {
    if (_dirty) Upload();
    return _ibo;
}

}  // namespace engine
