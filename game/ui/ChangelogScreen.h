#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace Scripts::UI {

// The changelog dialog's cards, one per app version, read from "Changelog.txt" in the data folder
// when the dialog opens. The component's second child is the card template: its first text label
// takes the version, the second the changes.
//
// The file holds entries like
//
//     1.4.2 - 12 May: {
//     - first change
//     }
//
// found from the start of the file: a version (three whole runs of digits joined by "."), then
// anything up to a ":", then anything up to a "{" that ends its line, then the changes up to the
// next "}" (less the line breaks just before it). Text between entries is ignored.
class ChangelogScreen : public engine::Component {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    static constexpr const char* kFileName = "Changelog.txt";

    // The (version, changes) pairs in file order; none when a version occurs twice.
    static std::optional<Entries> Parse(const std::string& text);

    std::filesystem::path DataFolder;  // the read-only data folder; the resolved one when empty

    uint8_t LoopHooks() const override { return 0; }
    const std::vector<engine::SceneObject*>& Cards() const { return _cards; }

protected:
    void OnStart() override;

private:
    engine::Routine Load();
    void Build(const Entries& entries);

    engine::SceneObject* _cardTemplate = nullptr;
    std::vector<engine::SceneObject*> _cards;
};

// Shows the app's version in the text label on its object.
class AppVersionTextSync : public engine::Component {
public:
    engine::Text* versionText = nullptr;
    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnStart() override;
};

}  // namespace Scripts::UI
