/*
 * Checks the game's synthesized sound clips: that each group is filled, that levels and loop seams
 * are sound, and that a seed fixes the samples. Most tests read the shared full set, and one
 * compares it with the shared timing set, which has names and lengths but no samples. The seed
 * test synthesizes its own sets instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "content/audio/GameClips.h"

namespace {

using Content::Audio::GameClips;

TEST(GameClips, EveryKindOfSoundIsThereAndNothingClips) {
    const GameClips& c = *GameClips::Shared();
    // Surfaces are numbered from 1 and used directly as indices, so entry 0 is not looked at.
    for (int surface = 1; surface <= 4; ++surface) {
        EXPECT_TRUE(c.rolling[static_cast<size_t>(surface)]) << surface;
        EXPECT_TRUE(c.skid[static_cast<size_t>(surface)]) << surface;
    }
    EXPECT_GE(c.landings.size(), 3u);
    EXPECT_GE(c.breaths.size(), 3u);
    EXPECT_FALSE(c.woodKnocks.empty());
    EXPECT_FALSE(c.rockClacks.empty());
    EXPECT_FALSE(c.thuds.empty());
    ASSERT_EQ(c.freewheel.size(), 3u);
    for (size_t i = 1; i < c.freewheel.size(); ++i) {
        // Each ratchet loop is made at a faster ticking rate than the one before.
        const auto rate = [&](size_t k) { return c.freewheel[k].clicks / c.freewheel[k].clip->Length(); };
        // Clicks are divided by length because the loops may differ in length: 20 clicks in 1 s
        // tick slower than 15 in 0.5 s.
        EXPECT_GT(rate(i), rate(i - 1));
    }
    for (const auto& [name, clip] : c.All()) {
        float peak = 0.0f;
        // The peak is the largest magnitude of either sign. Above 0.1 rules out a silent clip, and
        // a sample at exactly 1.0 already fails.
        for (float x : clip->samples) peak = std::max(peak, std::fabs(x));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LT(peak, 1.0f) << name;
        EXPECT_GT(clip->Length(), 0.05f) << name;
    }
}

TEST(GameClips, LoopsRunOnAcrossTheirSeamWithoutAClick) {
    for (const auto& clip : GameClips::Shared()->Loops()) {
        const std::vector<float>& x = clip->samples;
        std::vector<float> steps;
        for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99th percentile stands in for the largest step, so that a few sharp jumps inside the
        // loop do not excuse a click at the seam. With 1000 steps this is index 990, leaving nine
        // larger ones out.
        const float typical = steps[steps.size() * 99 / 100];
        // The step from the last sample back to the first is no bigger than the loop's own steps.
        EXPECT_LE(std::fabs(x.front() - x.back()), typical) << clip->name;
    }
}

TEST(GameClips, TheSameSeedMakesTheSameSamples) {
    // Two sets from seed 7 must match sample for sample, and seed 8 must differ, which shows that
    // the seed is really used.
    const auto a = GameClips::Synthesize(7), b = GameClips::Synthesize(7), c = GameClips::Synthesize(8);
    EXPECT_EQ(a->rolling[1]->samples, b->rolling[1]->samples);
    EXPECT_EQ(a->landings[2]->samples, b->landings[2]->samples);
    EXPECT_NE(a->rolling[1]->samples, c->rolling[1]->samples);
}

// What a silent ride plays: every clip under its name and at its length, with nothing synthesized.
TEST(GameClips, TheTimingSetHasEveryClipAtItsLengthAndNoSamples) {
    const auto full = GameClips::Shared()->All();
    const auto timing = GameClips::SharedTiming()->All();
    // The sizes have to match before the loop, which indexes both lists with the same i. It also
    // requires both to list their clips in the same order.
    ASSERT_EQ(timing.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(timing[i].first, full[i].first);
        EXPECT_EQ(timing[i].second->Frames(), full[i].second->Frames()) << full[i].first;
        EXPECT_EQ(timing[i].second->sampleRate, full[i].second->sampleRate) << full[i].first;
        EXPECT_FALSE(timing[i].second->HasSamples()) << full[i].first;
    }
    ASSERT_EQ(GameClips::SharedTiming()->freewheel.size(), 3u);
    EXPECT_EQ(GameClips::SharedTiming()->freewheel[2].clicks, GameClips::Shared()->freewheel[2].clicks);
}

TEST(GameClips, TheNoteSaysHowEachClipIsMade) {
    std::ifstream in(std::string(LOAMLINE_SOURCE_DIR) + "/assets/audio/Clips.md");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    for (const auto& [name, clip] : GameClips::Shared()->All()) {
        // Trailing digits are dropped so that numbered variants share one entry in the note:
        // "name2" is looked up as "name".
        std::string stem = clip->name;
        while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
        EXPECT_NE(text.str().find(stem), std::string::npos) << stem;
    }
}

}  // namespace
