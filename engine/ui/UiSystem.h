#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Canvas;
class SceneObject;
class UiEventSystem;

// The UI of one runtime: the screen it covers (size, density, safe area), its canvases, the font
// and the atlas everything draws from, the event system, and the per-frame layout and mesh. It
// needs no GL: the game draws the mesh it builds (UiRenderer), the headless simulator and tests
// lay out and take pointer events the same way without drawing.
class UiSystem : public Service {
public:
    explicit UiSystem(Runtime& runtime);
    ~UiSystem() override;

    // The runtime's UI, made on first use.
    static UiSystem& Of(Runtime& runtime);
    static UiSystem* Find(const Runtime& runtime);

    // --- the screen --------------------------------------------------------------------------------
    // Pixels, and the density in dots per inch (0: the platform does not say).
    void SetScreen(int pixelWidth, int pixelHeight, float dpi);
    Vec2 ScreenSize() const { return _screen; }
    float ScreenDpi() const { return _dpi; }
    // The part of the screen clear of cut-outs and rounded corners, in pixels (y up); the whole
    // screen unless the platform reports less.
    void SetSafeArea(const Rect& pixels) { _safeArea = pixels; }
    void ClearSafeArea() { _safeArea.reset(); }
    Rect SafeArea() const;

    // --- fonts and atlas ---------------------------------------------------------------------------
    // Loads fonts/Inter-Regular.otf and fonts/Inter-Bold.otf from the data folder. False (with a
    // warning naming the file) when one is missing; text then draws nothing.
    bool LoadFonts(const std::filesystem::path& dataFolder);
    Font* RegularFont() const { return _regular.get(); }
    Font* BoldFont() const { return _bold ? _bold.get() : _regular.get(); }
    UiAtlas& Atlas() { return *_atlas; }

    UiEventSystem& Events() { return *_events; }
    Runtime& GetRuntime() const { return _runtime; }

    // --- canvases ----------------------------------------------------------------------------------
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    // Enabled root canvases in drawing order: ascending sorting order, then registration order.
    std::vector<Canvas*> DrawOrder() const;

    // Runs the layout groups (parents before children).
    void UpdateLayout();
    // The whole UI as one mesh, in drawing order.
    const UiMesh& BuildMesh();
    const UiMesh& Mesh() const { return _mesh; }

    // The topmost pointer target under a screen position (pixels, y up): the object of the last
    // drawn graphic that takes pointers there. Null when the UI has nothing there.
    SceneObject* Raycast(const Vec2& screen) const;
    // Whether the object is still under one of the UI's canvases (it may have been destroyed since
    // a pointer pressed it). Only live objects are looked at, so a stale pointer is never read.
    bool IsLive(const SceneObject* object) const;
    // Whether the controls of an object answer the user: no canvas group above says otherwise.
    static bool GroupsAllowInteraction(const SceneObject& object);

private:
    Runtime& _runtime;
    Vec2 _screen{1280.0f, 720.0f};
    float _dpi = 0.0f;
    std::optional<Rect> _safeArea;
    std::unique_ptr<Font> _regular, _bold;
    std::unique_ptr<UiAtlas> _atlas;
    std::unique_ptr<UiEventSystem> _events;
    std::vector<Canvas*> _canvases;
    UiMesh _mesh;
};

}  // namespace engine
