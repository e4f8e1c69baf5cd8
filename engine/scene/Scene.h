#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class SceneObject;

// A loaded scene: a name, its build index (-1 for scenes made at run time) and the objects in it.
class Scene {
public:
    Scene(Runtime& runtime, std::string name, int buildIndex, uint64_t handle);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }
    uint64_t Handle() const { return _handle; }
    bool IsLoaded() const { return _loaded; }
    Runtime& GetRuntime() const { return _runtime; }

    // A new root object in this scene.
    SceneObject& CreateObject(std::string name);
    const std::vector<SceneObject*>& Roots() const { return _roots; }
    // Every object, depth-first from the roots in order: the scene order.
    std::vector<SceneObject*> AllObjects() const;
    size_t ObjectCount() const { return _objects.size(); }

private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Runtime;

    void Adopt(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> Release(SceneObject& object);
    void AddRoot(SceneObject& object);
    void RemoveRoot(SceneObject& object);

    Runtime& _runtime;
    std::string _name;
    int _buildIndex;
    uint64_t _handle;
    bool _loaded = true;
    std::vector<std::unique_ptr<SceneObject>> _objects;  // ownership, creation order
    std::vector<SceneObject*> _roots;                    // hierarchy order
};

}  // namespace engine
