/*
 * A text file becomes a list of cards here: Load waits for the file, Parse cuts it into pairs of
 * version and changes, and Build clones a template card for each pair. Parse rejects the whole
 * text over a repeated version, but a malformed tail merely ends the list. The template must stay
 * available until the clones are made, so it is hidden last. A separate small component writes the
 * application's version into a text.
 */
#include "game/ui/ChangelogScreen.h"

#include <algorithm>
#include <set>

#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Scripts::UI {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole run of digits starting at `i`; its end, or npos when there is none.
size_t DigitRun(const std::string& s, size_t i) {
    if (i >= s.size() || !IsDigit(s[i])) return std::string::npos;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i;
}

// The first version at or after `from`: [begin, end), or npos.
std::pair<size_t, size_t> FindVersion(const std::string& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i) {
        // Digits in the middle of a run are passed over, as they would give a shortened version
        // such as 2.3.4 out of 12.3.4.
        if (!IsDigit(s[i]) || (i > 0 && IsDigit(s[i - 1]))) continue;
        size_t end = DigitRun(s, i);
        bool ok = true;
        for (int part = 0; part < 2 && ok; ++part) {
            if (end >= s.size() || s[end] != '.') {
                ok = false;
                break;
            }
            end = DigitRun(s, end + 1);
            ok = end != std::string::npos;
        }
        if (ok) return {i, end};
    }
    return {std::string::npos, std::string::npos};
}

}  // namespace

std::optional<ChangelogScreen::Entries> ChangelogScreen::Parse(const std::string& text) {
    Entries entries;
    std::set<std::string> seen;
    size_t pos = 0;
    while (true) {
        const auto [begin, end] = FindVersion(text, pos);
        if (begin == std::string::npos) break;
        const size_t colon = text.find(':', end);
        if (colon == std::string::npos) break;
        // The brace counts only with a line break right after it, and the first closing brace ends
        // the entry, so the changes can't contain one. From "1.2.0: {\nFixed A\n}" come the
        // version "1.2.0" and the changes "Fixed A".
        size_t brace = text.find("{\n", colon + 1);
        if (brace == std::string::npos) break;
        const size_t changesBegin = brace + 2;
        const size_t close = text.find('}', changesBegin);
        if (close == std::string::npos) break;
        size_t changesEnd = close;
        while (changesEnd > changesBegin && text[changesEnd - 1] == '\n') --changesEnd;
        std::string version = text.substr(begin, end - begin);
        if (!seen.insert(version).second) return std::nullopt;
        entries.emplace_back(std::move(version), text.substr(changesBegin, changesEnd - changesBegin));
        // Searching on from behind the closing brace keeps version numbers mentioned within the
        // changes from being taken for entries.
        pos = close + 1;
    }
    return entries;
}

void ChangelogScreen::OnStart() {
    const auto& children = Object().Children();
    // The second child serves as the template; with fewer children no cards are built.
    _cardTemplate = children.size() > 1 ? children[1] : nullptr;
    StartRoutine(Load());
}

engine::Routine ChangelogScreen::Load() {
    const engine::DataFolder data(DataFolder.empty() ? engine::DataFolder::Resolve() : DataFolder);
    std::shared_ptr<engine::FileRequest> request = data.Request(kFileName);
    co_await request->Wait();
    // An unreadable file or one with a repeated version shows no cards; the dialog still works.
    std::optional<Entries> entries;
    if (request->Succeeded()) entries = Parse(request->Text());
    if (entries) Build(*entries);
    if (_cardTemplate) _cardTemplate->SetActive(false);
    // The list's size now, so the dialog's scroll view sees all of it from the next frame on.
    if (auto* layout = Object().GetComponent<engine::LayoutGroup>()) layout->Arrange();
}

void ChangelogScreen::Build(const Entries& entries) {
    if (!_cardTemplate) return;
    for (const auto& [version, changes] : entries) {
        engine::SceneObject& card = GetRuntime().Scenes().Instantiate(*_cardTemplate, Object());
        card.SetActive(true);
        // Order matters: the first text found takes the version and the second the changes. A card
        // with fewer than two keeps its template content and height.
        const std::vector<engine::Text*> labels = card.GetComponentsInChildren<engine::Text>(true);
        if (labels.size() >= 2) {
            labels[0]->text = version;
            labels[1]->text = changes;
            labels[0]->Object().SetActive(true);
            labels[1]->Object().SetActive(true);
            // The card grows with its lines (long ones wrapped at the text's width), so the scroll
            // view knows the whole list's height.
            if (auto* rect = card.GetComponent<engine::RectTransform>()) {
                float lines = 1.0f + static_cast<float>(std::count(changes.begin(), changes.end(), '\n'));
                auto* textRect = labels[1]->Object().GetComponent<engine::RectTransform>();
                const float width = textRect ? textRect->Width() : 0.0f;
                // Without a usable width the count of line breaks stands. Otherwise the larger of
                // the two counts is used, so wrapping can only make the card taller.
                if (labels[1]->wrap && width > 1.0f) {
                    const int wrapped = labels[1]->Layout(1.0f, width, 1e6f).lineCount;
                    lines = std::max(lines, static_cast<float>(wrapped));
                }
                // With a title size of 20, a text size of 10, line spacing 1 and 3 lines, this is
                // 44 + 40.5 + 12 = 96.5.
                rect->sizeDelta.y = labels[0]->fontSize * 2.2f + lines * labels[1]->fontSize * 1.35f * labels[1]->lineSpacing + 12.0f;
            }
        }
        _cards.push_back(&card);
    }
}

// A text assigned beforehand takes precedence over one on the same object; with neither, nothing
// is written.
void AppVersionTextSync::OnStart() {
    if (!versionText) versionText = Object().GetComponent<engine::Text>();
    if (versionText) versionText->text = engine::Application::Version();
}

}  // namespace Scripts::UI
