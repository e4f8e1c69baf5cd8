/*
 * Checks text from markup to placed glyphs: ParseRichText turns tags into per-character style and
 * link numbers, LayoutText breaks and cuts the lines, and a Text component finds the link under a
 * screen position. The measured cases take most of their widths from a first unwrapped layout, so
 * they hold without knowing the font's exact metrics.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vec2;
using engine::Vec4;

struct TextFixture : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        // Lay dereferences both fonts, so they must be loaded first. A fatal failure in SetUp
        // makes gtest skip the test body, which keeps a missing font from being used.
        ASSERT_TRUE(ui.LoadFonts(std::string(LOAMLINE_SOURCE_DIR) + "/assets"));
    }
    engine::TextLayoutResult Lay(const std::string& text, float width, float height, bool wrap,
                                 engine::TextOverflow overflow) {
        engine::TextLayoutSettings s;
        s.width = width;
        s.height = height;
        s.wrap = wrap;
        s.overflow = overflow;
        return engine::LayoutText(engine::ParseRichText(text, true, 16.0f, Vec4(1.0f), false), s, *ui.RegularFont(),
                                  *ui.BoldFont());
    }
    static std::u32string Glyphs(const engine::TextLayoutResult& r) {
        std::u32string out;
        for (const auto& g : r.glyphs) out.push_back(g.codepoint);
        return out;
    }
};

TEST_F(TextFixture, RichTextTagsStyleWhatTheyEnclose) {
    const engine::ParsedText p = engine::ParseRichText(
        R"(a<b>b<color=#FF000080>c</color></b><size=30>d</size><link="https://example.org/terms">e</link><i>f)", true, 16.0f,
        Vec4(1.0f), false);
    std::u32string text;
    for (const auto& c : p.chars) text.push_back(c.codepoint);
    EXPECT_EQ(text, U"abcde<i>f") << "an unknown tag stays as text";
    EXPECT_FALSE(p.chars[0].bold);
    EXPECT_TRUE(p.chars[1].bold);
    EXPECT_TRUE(p.chars[2].bold);
    EXPECT_NEAR(p.chars[2].color.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.chars[2].color.y, 0.0f, 1e-6f);
    // The fourth hex pair is alpha: 0x80 is 128, so 128 / 255, about 0.5.
    EXPECT_NEAR(p.chars[2].color.w, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(p.chars[1].color, Vec4(1.0f));
    EXPECT_FLOAT_EQ(p.chars[3].size, 30.0f);
    EXPECT_FLOAT_EQ(p.chars[4].size, 16.0f);
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0], "https://example.org/terms");
    // An index into links, with -1 for characters outside a link, such as the "<" of the unknown
    // tag that follows.
    EXPECT_EQ(p.chars[4].link, 0);
    EXPECT_EQ(p.chars[5].link, -1);
    // Without rich text the tags are text.
    EXPECT_EQ(engine::ParseRichText("<b>x</b>", false, 16.0f, Vec4(1.0f), false).chars.size(), 8u);
}

TEST_F(TextFixture, WrapsBetweenWordsAndEndsCutTextWithAnEllipsis) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const auto one = Lay(text, 1e6f, 100.0f, false, engine::TextOverflow::Overflow);
    EXPECT_EQ(one.lineCount, 1);
    // At 0.4 of the full width the text needs at least 1 / 0.4 = 2.5 lines, hence 3 or more.
    const auto wrapped = Lay(text, one.width * 0.4f, 1000.0f, true, engine::TextOverflow::Overflow);
    EXPECT_GE(wrapped.lineCount, 3);
    EXPECT_LE(wrapped.width, one.width * 0.4f + 0.5f);
    EXPECT_FALSE(wrapped.truncated);
    // Lines begin with whole words.
    float lastY = 1e9f;
    for (size_t i = 0; i < wrapped.glyphs.size(); ++i) {
        // The y axis points up, so a lower pen means a new line has begun. The huge starting value
        // makes the first glyph count as a line start too, which is why the look at the previous
        // glyph is guarded by i > 0.
        if (wrapped.glyphs[i].pen.y < lastY) {
            EXPECT_NE(wrapped.glyphs[i].codepoint, U' ');
            if (i > 0) {
                EXPECT_NE(wrapped.glyphs[i - 1].codepoint, U' ') << "the breaking space is dropped";
            }
            lastY = wrapped.glyphs[i].pen.y;
        }
    }
    // One line's worth of height, wrapping: cut after the first line with an ellipsis.
    const auto cut = Lay(text, one.width * 0.4f, wrapped.height / wrapped.lineCount, true, engine::TextOverflow::Ellipsis);
    EXPECT_EQ(cut.lineCount, 1);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(Glyphs(cut).back(), U'\u2026');
    // One line, too narrow: the ellipsis keeps it inside the box.
    const auto narrow = Lay(text, 80.0f, 100.0f, false, engine::TextOverflow::Ellipsis);
    EXPECT_EQ(Glyphs(narrow).back(), U'\u2026');
    EXPECT_LE(narrow.width, 80.0f);
}

TEST_F(TextFixture, FindsTheLinkUnderAPosition) {
    engine::SceneObject& o = Box(*canvasObject, "Label", Vec2(0.5f), Vec2(0.0f), Vec2(600.0f, 40.0f), false);
    auto& label = o.AddComponent<engine::Text>();
    label.text = R"(Read the <link="https://example.org/terms">terms of use</link> first)";
    label.fontSize = 20.0f;
    label.align = engine::TextAlign::Left;
    const engine::Rect r = o.GetComponent<engine::RectTransform>()->ScreenRect();
    const auto layout = label.Layout(1.0f, r.width, r.height);
    ASSERT_EQ(layout.linkRects.size(), 1u);
    const engine::Rect area = layout.linkRects[0].second;
    // Link rectangles are relative to the label's box, while FindLink takes screen pixels, so the
    // box's origin is added before aiming at the middle of the link.
    const Vec2 inside(r.x + area.x + area.width * 0.5f, r.y + area.y + area.height * 0.5f);
    EXPECT_EQ(label.FindLink(inside).value_or(""), "https://example.org/terms");
    // Two pixels from the left edge falls on "Read", before the link, at the same height.
    EXPECT_FALSE(label.FindLink(Vec2(r.x + 2.0f, inside.y)).has_value());
    EXPECT_GT(label.PreferredWidth(), 100.0f);
}

}  // namespace
