#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace engine {

// A mesh on the GPU: one interleaved vertex buffer (position, normal, uv, colour at attribute
// locations 0..3), one 32-bit index buffer and the vertex array that ties them. Uploaded on first
// use, so meshes can be built where there is no GL context (the headless simulator, tests).
class Mesh {
public:
    explicit Mesh(MeshData data, std::string name = "mesh");
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& Name() const { return _name; }
    const MeshData& Data() const { return _data; }
    // Vertex access: edit, then MarkDirty so the next draw uploads again.
    MeshData& EditData() { return _data; }
    void MarkDirty() {
        _dirty = true;
        _bounds = _data.ComputeBounds();
    }
    const Bounds& LocalBounds() const { return _bounds; }
    // Its data has changed since the last upload (or was never uploaded).
    bool NeedsUpload() const { return _dirty; }

    // Binds the vertex array (uploading first if needed).
    void Bind();
    unsigned VertexBuffer();
    unsigned IndexBuffer();
    int IndexCount() const { return static_cast<int>(_data.indices.size()); }

    static constexpr int kStride = 12 * sizeof(float);

private:
    void Upload();

    std::string _name;
    MeshData _data;
    Bounds _bounds;
    unsigned _vao = 0, _vbo = 0, _ibo = 0, _skinVbo = 0;
    size_t _vboBytes = 0, _iboBytes = 0;
    bool _dirty = true;
};

// Skinned meshes add a second buffer with the bone indices and weights at locations 9 and 10 (4..8
// belong to the instanced attributes).
inline constexpr int kBoneIndexAttribute = 9;
inline constexpr int kBoneWeightAttribute = 10;

// Sets up attribute locations 0..3 of the interleaved layout for the bound vertex buffer.
void BindMeshVertexLayout();

}  // namespace engine
