/*
 * Turns icon shapes into anti-aliased coverage bitmaps and draws them as tinted quads. Populate
 * chooses a whole-pixel square, Get looks up the atlas region for that shape and size, and on a
 * miss Rasterize builds the outline and fills it. Valid regions stay in one static map shared by
 * every caller of Get, so later draws at the same size on the same atlas skip the rasterising.
 */
#include "engine/ui/VectorIcon.h"

#include <stb_truetype.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Outlines are drawn in a 1000-unit box with y up, filled shapes counter-clockwise and holes
// clockwise (the rasteriser fills by non-zero winding).
class Outline {
public:
    void Polygon(std::initializer_list<Vec2> points) {
        bool first = true;
        for (const Vec2& p : points) {
            Add(first ? STBTT_vmove : STBTT_vline, p, p);
            first = false;
        }
        // Ends the contour at its first point. That point is read directly, so the list must not
        // be empty.
        Add(STBTT_vline, *points.begin(), *points.begin());
    }
    // Eight quadratic curves of 45° each. A control point sits where the tangents at the curve's
    // two ends meet, at r / cos(22.5°): about 162.4 for a radius of 150.
    void Circle(Vec2 c, float r, bool hole) {
        constexpr int kSegments = 8;
        // A negative step walks clockwise, which makes the contour a hole.
        const float step = 2.0f * kPi / kSegments * (hole ? -1.0f : 1.0f);
        const float controlRadius = r / std::cos(kPi / kSegments);
        Add(STBTT_vmove, c + Vec2(r, 0.0f), c);
        for (int i = 1; i <= kSegments; ++i) {
            const float a = step * static_cast<float>(i);
            const float mid = a - step * 0.5f;
            Add(STBTT_vcurve, c + r * Vec2(std::cos(a), std::sin(a)), c + controlRadius * Vec2(std::cos(mid), std::sin(mid)));
        }
    }
    // Turns everything added so far by quarter turns about the box's centre.
    void Rotate(int quarterTurns) {
        for (stbtt_vertex& v : _vertices) {
            // Folds the count into 0 to 3, negatives included: -1 becomes 3.
            for (int i = 0; i < ((quarterTurns % 4) + 4) % 4; ++i) {
                auto turn = [](short& x, short& y) {
                    // A counter-clockwise quarter turn: the arrow's tip at (900, 500) goes to
                    // (500, 900). The new x waits in nx because y still needs the old one.
                    const short nx = static_cast<short>(1000 - y);
                    y = x;
                    x = nx;
                };
                turn(v.x, v.y);
                turn(v.cx, v.cy);
            }
        }
    }
    std::vector<stbtt_vertex>& Vertices() { return _vertices; }

private:
    void Add(unsigned char type, Vec2 p, Vec2 control) {
        stbtt_vertex v{};
        v.type = type;
        // stb_truetype vertices hold shorts, so coordinates are rounded to whole units.
        v.x = static_cast<short>(std::lround(p.x));
        v.y = static_cast<short>(std::lround(p.y));
        v.cx = static_cast<short>(std::lround(control.x));
        v.cy = static_cast<short>(std::lround(control.y));
        _vertices.push_back(v);
    }
    std::vector<stbtt_vertex> _vertices;
};

Outline Build(IconShape shape) {
    Outline o;
    switch (shape) {
        case IconShape::ArrowLeft:
        case IconShape::ArrowRight:
        case IconShape::ArrowUp:
        case IconShape::ArrowDown:
            o.Polygon({{100, 420}, {540, 420}, {540, 200}, {900, 500}, {540, 800}, {540, 580}, {100, 580}});
            // The polygon points right, so one, two and three turns give up, left and down.
            o.Rotate(shape == IconShape::ArrowUp ? 1 : shape == IconShape::ArrowLeft ? 2 : shape == IconShape::ArrowDown ? 3 : 0);
            break;
        case IconShape::ChevronLeft:
        case IconShape::ChevronRight:
        case IconShape::ChevronUp:
        case IconShape::ChevronDown:
            o.Polygon({{300, 130}, {460, 130}, {830, 500}, {460, 870}, {300, 870}, {670, 500}});
            o.Rotate(shape == IconShape::ChevronUp ? 1 : shape == IconShape::ChevronLeft ? 2 : shape == IconShape::ChevronDown ? 3 : 0);
            break;
        case IconShape::Gear: {
            constexpr int kTeeth = 8;
            std::vector<Vec2> points;
            for (int i = 0; i < kTeeth; ++i) {
                const float a = 2.0f * kPi * static_cast<float>(i) / kTeeth;
                // Four points per tooth in rising angle: root, tip, tip, root. Teeth are about
                // 0.785 rad apart, which leaves a root gap of about 0.185 rad between neighbours.
                for (auto [da, r] : {std::pair{-0.30f, 360.0f}, {-0.17f, 470.0f}, {0.17f, 470.0f}, {0.30f, 360.0f}}) {
                    points.push_back(Vec2(500.0f) + r * Vec2(std::cos(a + da), std::sin(a + da)));
                }
            }
            std::vector<stbtt_vertex>& v = o.Vertices();
            // Runs one step past the end, so the modulo repeats the first of the 32 points and
            // closes the contour.
            for (size_t i = 0; i <= points.size(); ++i) {
                stbtt_vertex p{};
                p.type = i == 0 ? STBTT_vmove : STBTT_vline;
                p.x = static_cast<short>(std::lround(points[i % points.size()].x));
                p.y = static_cast<short>(std::lround(points[i % points.size()].y));
                v.push_back(p);
            }
            o.Circle({500, 500}, 150, true);
            break;
        }
        case IconShape::Camera:
            o.Polygon({{80, 180}, {920, 180}, {920, 720}, {80, 720}});
            // Overlaps the body by 20 units. The winding there is 2, which still fills, so the two
            // join without a seam.
            o.Polygon({{340, 700}, {660, 700}, {620, 830}, {380, 830}});
            // The hole takes the winding to 0 and the smaller disc brings it back to 1, leaving a
            // clear ring 80 units wide.
            o.Circle({500, 450}, 200, true);
            o.Circle({500, 450}, 120, false);
            break;
        case IconShape::Marker:
            o.Circle({500, 640}, 290, false);
            o.Polygon({{270, 470}, {500, 60}, {730, 470}});
            // The triangle overlaps the disc up to y 470, where the winding is 2 and a hole would
            // still leave 1, filled. This hole's lowest point is 520, so it cuts through.
            o.Circle({500, 640}, 120, true);
            break;
        case IconShape::Rewind:
            o.Polygon({{500, 200}, {500, 800}, {80, 500}});
            o.Polygon({{920, 200}, {920, 800}, {500, 500}});
            break;
    }
    return o;
}

}  // namespace

std::vector<uint8_t> IconRasterizer::Rasterize(IconShape shape, int pixels) {
    std::vector<uint8_t> coverage(static_cast<size_t>(pixels) * pixels, 0);
    if (pixels <= 0) return coverage;
    Outline outline = Build(shape);
    // The rasteriser writes straight into the vector's storage; a stride equal to the width packs
    // the rows without gaps.
    stbtt__bitmap bitmap{pixels, pixels, pixels, coverage.data()};
    const float scale = static_cast<float>(pixels) / 1000.0f;
    // y up in the outline, rows top to bottom in the bitmap: the rasteriser flips with `invert`,
    // measuring rows from -pixels.
    stbtt_Rasterize(&bitmap, 0.35f, outline.Vertices().data(), static_cast<int>(outline.Vertices().size()), scale, scale,
                    0.0f, 0.0f, 0, -pixels, 1, nullptr);
    return coverage;
}

UiAtlas::Region IconRasterizer::Get(IconShape shape, int pixels, UiAtlas& atlas) {
    // Keyed per atlas, so a test's own atlas never sees another's regions.
    static std::map<std::pair<const UiAtlas*, std::pair<int, int>>, UiAtlas::Region> cache;
    const auto key = std::make_pair(&atlas, std::make_pair(static_cast<int>(shape), pixels));
    auto it = cache.find(key);
    // An invalid region is not served from the cache: the icon is rasterised and offered to the
    // atlas again, and the entry is replaced.
    if (it != cache.end() && it->second.valid) return it->second;
    const std::vector<uint8_t> coverage = Rasterize(shape, pixels);
    const UiAtlas::Region region = atlas.Add(pixels, pixels, coverage.data(), true);
    cache[key] = region;
    return region;
}

bool IconRasterizer::FromName(std::string_view name, IconShape& shape) {
    static const std::map<std::string_view, IconShape> names = {
        {"arrow-left", IconShape::ArrowLeft},     {"arrow-right", IconShape::ArrowRight},
        {"arrow-up", IconShape::ArrowUp},         {"arrow-down", IconShape::ArrowDown},
        {"chevron-left", IconShape::ChevronLeft}, {"chevron-right", IconShape::ChevronRight},
        {"chevron-up", IconShape::ChevronUp},     {"chevron-down", IconShape::ChevronDown},
        {"gear", IconShape::Gear},                {"camera", IconShape::Camera},
        {"marker", IconShape::Marker},            {"rewind", IconShape::Rewind}};
    auto it = names.find(name);
    // An unknown name leaves the caller's shape as it was.
    if (it == names.end()) return false;
    shape = it->second;
    return true;
}

void VectorIcon::Populate(UiMesh& mesh, const GraphicContext& context) {
    const Rect r = context.pixelRect;
    // Rounded down so that bitmap and quad have the same whole-pixel side: a rectangle of 24.7 by
    // 40 gives 24.
    const float side = std::floor(std::min(r.width, r.height));
    if (side < 1.0f || !context.atlas) return;
    const UiAtlas::Region region = IconRasterizer::Get(shape, static_cast<int>(side), *context.atlas);
    if (!region.valid) return;
    // Whole-pixel placement keeps the rasterised edges where they were rasterised.
    const Rect at{std::round(r.x + (r.width - side) * 0.5f), std::round(r.y + (r.height - side) * 0.5f), side, side};
    UiMesh::QuadStyle style;
    style.uv = region.uv;
    mesh.AddQuad(at, context.Tint(color), style);
}

}  // namespace engine
