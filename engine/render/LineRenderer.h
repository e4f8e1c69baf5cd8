#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;

// A polyline drawn as a ribbon of the given width that always faces the camera. Widths taper
// linearly from startWidth to endWidth along the points.
class LineRenderer : public CopyableComponent<LineRenderer> {
public:
    float startWidth = 0.05f;  // (m)
    float endWidth = 0.05f;    // (m)
    Color startColor{};
    Color endColor{};
    bool useWorldSpace = true;           // false: points are in the object's local space
    std::shared_ptr<Material> material;  // null: the renderer's unlit line material
    // A slack line (a tape between poles) hangs between its points: at mid-span it is this far
    // below the straight span per metre of span (0: straight). Drawn with sagSegments pieces a span.
    float sag = 0.0f;
    int sagSegments = 8;

    int PositionCount() const { return static_cast<int>(_positions.size()); }
    void SetPositionCount(int count) {
        _positions.resize(static_cast<size_t>(count < 0 ? 0 : count), Vec3(0.0f));
    }
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> positions) { _positions = std::move(positions); }
    const std::vector<Vec3>& Positions() const { return _positions; }
    // The points in world space.
    std::vector<Vec3> WorldPositions() const;
    // The world points the ribbon is drawn through: the positions, with the sag's points between.
    std::vector<Vec3> DrawnPositions() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Vec3> _positions;
};

}  // namespace engine
