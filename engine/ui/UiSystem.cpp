/*
 * Keeps the registered canvases and turns their object trees into a mesh for drawing and into
 * answers for hit tests. BuildMesh and Raycast share DrawOrder and Walk, so what is drawn and what
 * can be hit use the same rectangles, clips and order. Walk carries the inherited state down the
 * tree by value. BuildMesh arranges the layout itself, while callers of Raycast run UpdateLayout
 * beforehand.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"

namespace engine {

UiSystem::UiSystem(Runtime& runtime)
    : _runtime(runtime), _atlas(std::make_unique<UiAtlas>()), _events(std::make_unique<UiEventSystem>(*this)) {}

// Defined here, where UiEventSystem is a complete type, because a unique_ptr needs that to delete
// it.
UiSystem::~UiSystem() = default;

// Creates the service on first use, whereas Find leaves the runtime as it is and may return null.
UiSystem& UiSystem::Of(Runtime& runtime) {
    if (UiSystem* found = runtime.FindService<UiSystem>()) return *found;
    return runtime.AddService(std::make_unique<UiSystem>(runtime));
}

UiSystem* UiSystem::Find(const Runtime& runtime) { return runtime.FindService<UiSystem>(); }

void UiSystem::SetScreen(int pixelWidth, int pixelHeight, float dpi) {
    _screen = Vec2(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    _dpi = dpi;
}

Rect UiSystem::SafeArea() const {
    if (_safeArea) return *_safeArea;
    return Rect{0.0f, 0.0f, _screen.x, _screen.y};
}

// Both files are tried even if the first is missing, so one call warns about each. The result is
// false unless both loaded, and a missing font is left null.
bool UiSystem::LoadFonts(const std::filesystem::path& dataFolder) {
    auto load = [&](const char* file) -> std::unique_ptr<Font> {
        const std::filesystem::path path = dataFolder / "fonts" / file;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Log::Warning(std::string("The UI font \"fonts/") + file + "\" is missing from the data folder");
            return nullptr;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return Font::FromData(file, bytes.str());
    };
    _regular = load("Inter-Regular.otf");
    _bold = load("Inter-Bold.otf");
    return _regular && _bold;
}

// Registering twice has no effect, so a canvas is not drawn double. The list holds bare pointers,
// so a canvas has to be unregistered before its memory goes.
void UiSystem::Register(Canvas& canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), &canvas) == _canvases.end()) _canvases.push_back(&canvas);
}

void UiSystem::Unregister(Canvas& canvas) { std::erase(_canvases, &canvas); }

std::vector<Canvas*> UiSystem::DrawOrder() const {
    std::vector<Canvas*> out;
    for (Canvas* c : _canvases) {
        if (c->IsActiveAndEnabled() && c->IsRootCanvas() && c->renderMode == RenderMode::ScreenSpaceOverlay) out.push_back(c);
    }
    // The sort is stable, so canvases with equal sortingOrder keep their order of registration and
    // the later one is drawn on top.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {

// Runs a parent's groups before going down, so a nested group arranges itself after the group
// above has placed it. An inactive object ends its whole branch.
void LayoutTree(SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (LayoutGroup* group : object.GetComponents<LayoutGroup>()) {
        if (group->IsActiveAndEnabled()) group->Arrange();
    }
    for (SceneObject* child : object.Children()) LayoutTree(*child);
}

// Boxes that do not meet give an inverted result, which lets nothing through: x from 0 to 10 and
// from 20 to 30 becomes x0 = 20, x1 = 10, and no point passes both tests.
Vec4 Intersect(const Vec4& a, const Vec4& b) {
    return Vec4(std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w));
}

// What an element inherits from its ancestors. The default clip is wide enough to cut nothing in
// practice, and the default cut is empty because x1 < x0.
struct WalkState {
    float alpha = 1.0f;
    bool blocks = true;
    Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
    Vec4 cut{0.0f, 0.0f, -1.0f, -1.0f};
    float cutRadius = 0.0f;
    float pixelsPerUnit = 1.0f;  // the root canvas's scale factor
    bool placed = false;         // `parent` holds the parent's placement
    RectTransform::Resolved parent{};
};

// The rounding of the cut is not considered here, so its corners count as inside.
bool InCut(const WalkState& s, const Vec2& p) {
    return s.cut.z > s.cut.x && p.x >= s.cut.x && p.x <= s.cut.z && p.y >= s.cut.y && p.y <= s.cut.w;
}

// Visits the graphics under `object` in drawing order with their rectangle in screen pixels,
// their pixels per local unit and the state their ancestors give them. Each element's rectangle
// is resolved once, from its parent's.
template <class F>
void Walk(SceneObject& object, WalkState state, const F& visit) {
    if (!object.ActiveInHierarchy()) return;
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group && group->Enabled()) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25, while a group that ignores its
        // parents starts again from its own 0.5.
        state.alpha = group->ignoreParentGroups ? group->alpha : state.alpha * group->alpha;
        // Once a group stops blocking raycasts, its whole subtree does, whatever
        // ignoreParentGroups says.
        state.blocks = state.blocks && group->blocksRaycasts;
    }
    const RectTransform* rect = object.GetComponent<RectTransform>();
    Rect pixels{};
    float unitPixels = 0.0f;
    if (rect) {
        // The scale factor is read at the topmost placed element, so a canvas nested deeper does
        // not replace it.
        if (!state.placed) {
            if (const Canvas* canvas = object.GetComponent<Canvas>()) state.pixelsPerUnit = canvas->scaleFactor;
        }
        const RectTransform::Resolved mine = rect->ResolveFrom(state.placed ? &state.parent : nullptr);
        const float k = state.pixelsPerUnit;
        unitPixels = k * mine.canvasScale;
        // With pivot x 100, local x -20, local width 40, canvasScale 1.5 and k = 2, the left edge
        // is (100 - 30) * 2 = 140 and the width is 40 * 3 = 120.
        pixels = Rect{(mine.canvasPivot.x + mine.local.x * mine.canvasScale) * k,
                      (mine.canvasPivot.y + mine.local.y * mine.canvasScale) * k, mine.local.width * unitPixels,
                      mine.local.height * unitPixels};
        state.parent = mine;
        state.placed = true;
    }
    const Mask* mask = object.GetComponent<Mask>();
    if (rect) {
        for (Graphic* g : object.GetComponents<Graphic>()) {
            if (!g->Enabled()) continue;
            if (mask && mask->Enabled() && !mask->showMaskGraphic) continue;
            visit(*g, pixels, unitPixels, state);
        }
    }
    // Applied after the element's own graphics were visited, so a mask affects its descendants and
    // not itself. Clips narrow each other by intersection, but there is room for one cut, so an
    // inner inverse mask replaces an outer one.
    if (mask && mask->Enabled() && rect) {
        const Vec4 box(pixels.x, pixels.y, pixels.x + pixels.width, pixels.y + pixels.height);
        if (mask->inverse) {
            state.cut = box;
            state.cutRadius = mask->cornerRadius * unitPixels;
        } else {
            state.clip = Intersect(state.clip, box);
        }
    }
    // Children come after their parent and so lie over it. Each gets a copy of the state, so
    // siblings do not affect each other.
    for (SceneObject* child : object.Children()) Walk(*child, state, visit);
}

}  // namespace

void UiSystem::UpdateLayout() {
    for (Canvas* canvas : DrawOrder()) LayoutTree(canvas->Object());
}

const UiMesh& UiSystem::BuildMesh() {
    UpdateLayout();
    _mesh.Clear();
    for (Canvas* canvas : DrawOrder()) {
        Walk(canvas->Object(), WalkState{}, [&](Graphic& g, const Rect& pixels, float unitPixels, const WalkState& s) {
            if (s.alpha <= 0.0f) return;
            GraphicContext context;
            context.pixelRect = pixels;
            context.pixelsPerUnit = unitPixels;
            context.alpha = s.alpha;
            context.atlas = _atlas.get();
            context.system = this;
            // AddQuad copies these into the vertices, so they must be set before Populate, and
            // again for each graphic.
            _mesh.clip = s.clip;
            _mesh.cut = s.cut;
            _mesh.cutRadius = s.cutRadius;
            g.Populate(_mesh, context);
        });
    }
    return _mesh;
}

SceneObject* UiSystem::Raycast(const Vec2& screen) const {
    const std::vector<Canvas*> canvases = DrawOrder();
    // Goes from the topmost canvas down. Within a canvas the walk runs to its end and a later hit
    // overwrites an earlier one, because what is drawn last lies on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        SceneObject* hit = nullptr;
        Walk((*it)->Object(), WalkState{}, [&](Graphic& g, const Rect& pixels, float, const WalkState& s) {
            // Alpha is not looked at, so an element faded to zero can still be hit unless its
            // group stops blocking raycasts.
            if (!g.raycastTarget || !s.blocks) return;
            if (screen.x < s.clip.x || screen.y < s.clip.y || screen.x > s.clip.z || screen.y > s.clip.w) return;
            if (InCut(s, screen)) return;
            if (Contains(pixels, screen)) hit = &g.Object();
        });
        if (hit) return hit;
    }
    return nullptr;
}

namespace {
bool Under(const SceneObject& root, const SceneObject* object) {
    if (&root == object) return true;
    for (const SceneObject* child : root.Children()) {
        if (Under(*child, object)) return true;
    }
    return false;
}
}  // namespace

// Searches down from the canvases instead of up from the object, because the object may no longer
// exist and its parent could not be read. Inactive objects and disabled canvases still count as
// live.
bool UiSystem::IsLive(const SceneObject* object) const {
    if (!object) return false;
    for (const Canvas* canvas : _canvases) {
        if (!canvas->IsDestroyed() && Under(canvas->Object(), object)) return true;
    }
    return false;
}

// Climbs from the object, so the nearest group speaks first. One that is not interactable refuses
// at once; one that ignores its parents ends the climb, and a refusing group above it has no say.
bool UiSystem::GroupsAllowInteraction(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->Enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

}  // namespace engine
