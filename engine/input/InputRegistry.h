#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/DeviceLayout.h"
#include "engine/input/InputComposite.h"
#include "engine/input/InputInteraction.h"
#include "engine/input/InputProcessor.h"

namespace engine {

// Everything a definition can name: processors, interactions, composites and device layouts,
// each registered under a name (compared without regard to case). The built-in ones are present
// from the start; the game adds its own before it loads its definition.
class InputRegistry {
public:
    InputRegistry();

    template <class T>
    void RegisterProcessor(std::string name) {
        Add(_processors, std::move(name), [] { return std::make_unique<T>(); });
    }
    template <class T>
    void RegisterInteraction(std::string name) {
        Add(_interactions, std::move(name), [] { return std::make_unique<T>(); });
    }
    template <class T>
    void RegisterComposite(std::string name) {
        Add(_composites, std::move(name), [] { return std::make_unique<T>(); });
    }
    // Replaces a layout of the same name.
    void RegisterLayout(const DeviceLayout& layout);

    // Null when nothing is registered under the name.
    std::unique_ptr<InputProcessor> CreateProcessor(std::string_view name) const;
    std::unique_ptr<InputInteraction> CreateInteraction(std::string_view name) const;
    std::unique_ptr<InputComposite> CreateComposite(std::string_view name) const;
    const DeviceLayout* FindLayout(std::string_view name) const;
    // The layout whose interface matcher fits the description; null when none does.
    const DeviceLayout* MatchLayout(const DeviceDescription& description) const;

    bool HasProcessor(std::string_view name) const { return _processors.count(Key(name)) > 0; }
    bool HasInteraction(std::string_view name) const { return _interactions.count(Key(name)) > 0; }
    bool HasComposite(std::string_view name) const { return _composites.count(Key(name)) > 0; }

private:
    template <class Base>
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Base>()> create;
    };
    template <class Base, class Factory>
    static void Add(std::map<std::string, Entry<Base>>& table, std::string name, Factory factory) {
        const std::string key = Key(name);
        table[key] = Entry<Base>{std::move(name), std::move(factory)};
    }
    template <class Base>
    static std::unique_ptr<Base> Create(const std::map<std::string, Entry<Base>>& table, std::string_view name);
    static std::string Key(std::string_view name);

    std::map<std::string, Entry<InputProcessor>> _processors;
    std::map<std::string, Entry<InputInteraction>> _interactions;
    std::map<std::string, Entry<InputComposite>> _composites;
    std::map<std::string, DeviceLayout> _layouts;
};

}  // namespace engine
