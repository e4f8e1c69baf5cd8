/*
 * Keeps the object tree consistent: parent and child links, the owning scene, the effective active
 * flag and the transform watch counts all change together here. SetParent does most of this work.
 * It relinks the object, moves ownership of the subtree when the scene differs, restores the world
 * pose if asked, and finishes with UpdateActiveInHierarchy, which SetActive also uses to push a
 * change down the tree. Activation changes and new components are passed to the runtime.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : transform(*this), _scene(&scene), _name(std::move(name)), _id(scene.GetRuntime().NewObjectId()) {}

SceneObject::~SceneObject() = default;

Runtime& SceneObject::GetRuntime() const { return _scene->GetRuntime(); }

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->_parent) o = o->_parent;
    return o;
}

// The owner is set and the component stored before Register, so the runtime receives one that
// already belongs to this object.
void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c._object = this;
    _components.push_back(std::move(component));
    try {
        GetRuntime().Register(c);
    } catch (...) {
        // A component the loop refuses (placed in a stage that does not fit) is not added.
        _components.pop_back();
        throw;
    }
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    UpdateActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
}

// The flag is stored before the runtime is told, so hooks read the new state. A child with its own
// flag off stays inactive when its parent turns on.
void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && _activeSelf;
    if (now != _activeInHierarchy) {
        _activeInHierarchy = now;
        Runtime& runtime = GetRuntime();
        // Index loop: a hook may add components to this object.
        for (size_t i = 0; i < _components.size(); ++i) {
            Component& c = *_components[i];
            if (now) {
                runtime.Activate(c);
            } else {
                runtime.Deactivate(c);
            }
        }
    }
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->UpdateActiveInHierarchy(_activeInHierarchy);
}

// Starts at the parent, so an object is not its own child; SetParent tests that case separately.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = _parent; o; o = o->_parent) {
        if (o == &ancestor) return true;
    }
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent == this || (parent && parent->IsChildOf(*this))) {
        throw ArgumentError("Cannot parent " + _name + " under itself or one of its children");
    }
    // World values are read while the old parent chain is still linked; after the relink they
    // would come out relative to the new parent.
    Vec3 position = transform.Position();
    Quat rotation = transform.Rotation();
    Vec3 scale = transform.LossyScale();

    // Watched transforms below move their count from the old parent chain to the new one.
    const int64_t watched = transform._watchedBelow;
    if (_parent) {
        if (watched) _parent->transform.CountWatches(-watched);
        auto& siblings = _parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else {
        _scene->RemoveRoot(*this);
    }
    _parent = parent;
    if (parent && watched) parent->transform.CountWatches(watched);
    if (parent) {
        if (&parent->GetScene() != _scene) {
            Scene& from = *_scene;
            Scene& to = parent->GetScene();
            // The list grows while it is walked, so it ends up holding this object and every
            // descendant. Each one's ownership then passes from the old scene to the new.
            std::vector<SceneObject*> subtree{this};
            for (size_t i = 0; i < subtree.size(); ++i) {
                for (SceneObject* c : subtree[i]->_children) subtree.push_back(c);
            }
            for (SceneObject* o : subtree) to.Adopt(from.Release(*o));
            SetSceneRecursive(to);
        }
        parent->_children.push_back(this);
    } else {
        _scene->AddRoot(*this);
    }

    if (worldPositionStays) {
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        // Divides out the new parent's scale per axis: world scale 6 under a parent of 2 gives
        // local 3. An axis where the parent is 0 takes the world value undivided.
        Vec3 parentScale = parent ? parent->transform.LossyScale() : Vec3(1.0f);
        transform.SetLocalScale({parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                                 parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                                 parentScale.z != 0 ? scale.z / parentScale.z : scale.z});
    }
    // A new parent chain is a new world pose even when the local values stay.
    transform.MarkChanged();
    // Runs last, so hooks see the new parent and scene.
    UpdateActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
}

void SceneObject::SetSceneRecursive(Scene& scene) {
    _scene = &scene;
    for (SceneObject* c : _children) c->SetSceneRecursive(scene);
}

// With duplicate names the earliest child wins; null when none matches.
SceneObject* SceneObject::FindChild(const std::string& name) const {
    for (SceneObject* c : _children) {
        if (c->_name == name) return c;
    }
    return nullptr;
}

SceneObject& SceneObject::CreateChild(std::string name) {
    SceneObject& child = _scene->CreateObject(std::move(name));
    // The new object starts as a root of the same scene; passing false keeps its local values, so
    // they now apply relative to this object.
    child.SetParent(this, false);
    return child;
}

}  // namespace engine
