#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;
class Mesh;

// Draws a mesh with a material at its object's transform. A static renderer (`isStatic`, set
// before it is enabled) is merged with the other static renderers of its material into one
// combined mesh; its object must not move afterwards (moving it has no visible effect).
class MeshRenderer : public CopyableComponent<MeshRenderer> {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool castShadows = true;
    bool isStatic = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Many copies of one mesh in one draw call: trees, rocks, props. Instances are placed relative
// to the object's transform.
class InstancedRenderer : public CopyableComponent<InstancedRenderer> {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool castShadows = true;

    void SetInstances(std::vector<Mat4> matrices, std::vector<Color> colors = {});
    void AddInstance(const Mat4& matrix, const Color& color = {});
    const std::vector<Mat4>& Matrices() const { return _matrices; }
    const std::vector<Color>& Colors() const { return _colors; }
    size_t InstanceCount() const { return _matrices.size(); }
    uint64_t Revision() const { return _revision; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Mat4> _matrices;
    std::vector<Color> _colors;
    uint64_t _revision = 1;
};

// A polyline drawn as a ribbon of the given width that always faces the camera. Widths taper
// linearly from startWidth to endWidth along the points.
class LineRenderer : public CopyableComponent<LineRenderer> {
public:
    float startWidth = 0.05f;  // (m)
    float endWidth = 0.05f;    // (m)
    Color startColor{};
    Color endColor{};
    bool useWorldSpace = true;  // false: points are in the object's local space
    std::shared_ptr<Material> material;  // null: the renderer's unlit line material

    int PositionCount() const { return static_cast<int>(_positions.size()); }
    void SetPositionCount(int count) { _positions.resize(static_cast<size_t>(count < 0 ? 0 : count), Vec3(0.0f)); }
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> positions) { _positions = std::move(positions); }
    const std::vector<Vec3>& Positions() const { return _positions; }
    // The points in world space.
    std::vector<Vec3> WorldPositions() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Vec3> _positions;
};

}  // namespace engine
