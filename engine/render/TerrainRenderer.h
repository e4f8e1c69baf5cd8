#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/GrassField.h"
#include "engine/render/TerrainChunks.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;
class Mesh;
class Texture;

// Draws a terrain from its height field, blends four ground layers by its splat map and covers
// it with instanced grass from its detail-density map. Not copyable with template copies (it owns
// GPU buffers); build a terrain per scene. The terrain's corner sits at its object's
// position (rotation and scale are ignored, as a terrain is axis-aligned).
class TerrainRenderer : public Component {
public:
    // Layer textures left null are generated (grass, dirt, rock, forest floor).
    std::array<std::shared_ptr<Texture>, 4> layers;
    Vec4 layerTiling{6.0f, 5.0f, 8.0f, 6.0f};  // metres covered by one tile of each layer
    GrassSettings grass;
    bool drawGrass = true;

    void SetData(TerrainRenderData data);
    // The same with its grass scattered already (GrassField::Build of `data` with this renderer's
    // grass settings), so the slow part can be done on a worker thread.
    void SetData(TerrainRenderData data, GrassField grassField);
    const TerrainRenderData& Data() const { return _data; }
    // Grass density 0..1: the share of the scattered tufts that is drawn.
    void SetDetailObjectDensity(float density);
    float DetailObjectDensity() const { return _detailDensity; }
    size_t GrassTuftCount() const { return _grass.TuftCount(); }
    const GrassField& Grass() const { return _grass; }

    // GPU resources; built on first draw.
    struct Gpu {
        std::shared_ptr<Mesh> mesh;  // every chunk at every level (chunks' ranges below)
        TerrainChunks chunks;
        std::shared_ptr<Material> material;
        std::shared_ptr<Texture> splat;
        TerrainShade shade;  // the terrain's own shadow, for the sun it was baked for
        std::shared_ptr<Mesh> tuftMesh;
        unsigned grassVao = 0, grassInstances = 0;
        size_t grassCapacity = 0;    // tufts the instance buffer holds
        int grassDrawn = 0;          // tufts in it now
        Vec3 grassCentre{1e30f};     // terrain-space point the tufts were gathered around
        float grassDensity = -1.0f;  // density they were gathered with
        float grassRadius = -1.0f;   // radius they were gathered within
        std::array<float, 4> grassVariation{};  // the macro-variation strengths they were computed with
        const void* grassMacro = nullptr;       // and the macro texture's pixels
        // The gathered tufts' instance data (8 floats each), cell by cell, and each cell's range
        // and box (world space) for culling against the view.
        std::vector<float> grassData;
        struct GrassCell {
            size_t first = 0, count = 0;
            Bounds bounds;
        };
        std::vector<GrassCell> grassCells;
        std::vector<size_t> grassVisible;  // the cells in the instance buffer now
        bool built = false;
    };
    // The CPU side of the buffers the renderer makes before the terrain's first draw, made ahead
    // (on a worker thread, say): its chunks of `chunkQuads` quads in `levels` levels and, for a sun
    // given as the direction towards it, its own shadow baked into them. The renderer takes it
    // when it wants the same; otherwise it makes its own.
    struct PreparedGeometry {
        int chunkQuads = 0;
        int levels = 0;
        bool baked = false;
        Vec3 towardsSun{0.0f};
        TerrainShade shade;
        TerrainChunks chunks;
    };
    static PreparedGeometry PrepareGeometry(const TerrainRenderData& data, int chunkQuads, int levels,
                                            const Vec3* towardsSun);
    void SetPreparedGeometry(PreparedGeometry geometry);
    // Moves the prepared geometry into `out` when it was made for these values; false otherwise.
    bool TakePreparedGeometry(int chunkQuads, int levels, const Vec3* towardsSun, PreparedGeometry& out);

    Gpu& GpuState() { return _gpu; }
    bool GpuDirty() const { return _gpuDirty; }
    void ClearGpuDirty() { _gpuDirty = false; }
    ~TerrainRenderer() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    TerrainRenderData _data;
    GrassField _grass;
    float _detailDensity = 1.0f;
    Gpu _gpu;
    bool _gpuDirty = true;
    std::optional<PreparedGeometry> _prepared;
};

}  // namespace engine
