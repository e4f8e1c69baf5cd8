/*
 * Keeps a scene's objects in two lists: one owns them in creation order, the other holds plain
 * pointers to the roots in hierarchy order. Adopt and Release change only the owning list, AddRoot
 * and RemoveRoot only the root list, so code that creates or moves a root has to update both.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace engine {

Scene::Scene(Runtime& runtime, std::string name, int buildIndex, uint64_t handle)
    : _runtime(runtime), _name(std::move(name)), _buildIndex(buildIndex), _handle(handle) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    Adopt(std::move(object));
    AddRoot(ref);
    return ref;
}

std::vector<SceneObject*> Scene::AllObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(_objects.size());
    // Depth-first, pre-order, without recursion.
    std::vector<SceneObject*> stack(_roots.rbegin(), _roots.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        const auto& children = o->Children();
        // Pushed in reverse so the first child is popped first: a root A with children B and C
        // comes out as A, B, C.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) { _objects.push_back(std::move(object)); }

// Passes ownership to the caller, or returns null if this scene doesn't own the object.
std::unique_ptr<SceneObject> Scene::Release(SceneObject& object) {
    auto it = std::find_if(_objects.begin(), _objects.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == _objects.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    _objects.erase(it);
    return out;
}

void Scene::AddRoot(SceneObject& object) { _roots.push_back(&object); }

void Scene::RemoveRoot(SceneObject& object) {
    auto it = std::find(_roots.begin(), _roots.end(), &object);
    if (it != _roots.end()) _roots.erase(it);
}

}  // namespace engine
