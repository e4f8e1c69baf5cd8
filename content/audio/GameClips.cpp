/*
 * Makes the ride's sounds by layering filtered noise, decaying rings and tones, then wrapping each
 * result as a mono clip with a set peak. MakeSet goes through the clips in a fixed order and hands
 * each recipe a Synth, which carries the sample rate and a seeded random stream. The recipe's
 * samples are checked against the stated length before they become a clip; the timing route
 * follows the same order but stops at the length. The shared sets are built on first use and kept
 * for the life of the process.
 */
#include "content/audio/GameClips.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <string>

#include "content/audio/SynthKit.h"
#include "engine/core/Errors.h"

namespace Content::Audio {

namespace {

using Samples = std::vector<float>;

// The sample rate and random stream that a recipe works with. Each draw moves the stream on, so
// adding or reordering layers changes the samples of everything drawn later from the same Synth.
struct Synth {
    float rate;
    Content::SeededRandom random;

    // Rounds to the nearest sample. Recipes and the length check both convert through here, so the
    // same seconds give the same count.
    size_t N(float seconds) const { return static_cast<size_t>(std::lround(seconds * rate)); }

    // The filter comes by value, so its running state starts from the given one and the caller's
    // copy is left as it was.
    Samples Filtered(size_t n, Biquad f, float gain = 1.0f) {
        Samples v = WhiteNoise(n, random);
        for (float& x : v) x = f.Run(x) * gain;
        return v;
    }
    // A short burst of filtered noise with an exponential decay.
    Samples Grain(float seconds, float decay, Biquad f) {
        Samples g = WhiteNoise(N(seconds), random);
        // The level falls to 1/e after `decay` seconds: at 48000 Hz a decay of 0.002 s gets there
        // at sample 96.
        for (size_t i = 0; i < g.size(); ++i) g[i] = f.Run(g[i]) * std::exp(-static_cast<float>(i) / (decay * rate));
        return g;
    }
    // Grains scattered at random over a loop, wrapping round it.
    void Scatter(Samples& loop, float perSecond, float lo, float hi, float decay, float gain, float q = 1.5f) {
        // The density is per second, so the count follows the loop's length: 260 a second over
        // 96000 samples at 48000 Hz gives 520 grains.
        const int count = static_cast<int>(perSecond * static_cast<float>(loop.size()) / rate);
        for (int k = 0; k < count; ++k) {
            const size_t at = static_cast<size_t>(random.Next01() * static_cast<float>(loop.size()));
            const float a = random.Next01();
            // A grain is cut after four decay times, when it is down to about 2 %. Squaring the
            // even draw favours quiet grains: half of them get less than a quarter of the full
            // gain.
            AddAt(loop, Grain(4.0f * decay, decay, Biquad::BandPass(random.Range(lo, hi), q, rate)), at, gain * a * a, true);
        }
    }
    engine::AudioClipPtr Clip(std::string name, Samples v, float peak) {
        // The final level is settled here, so the gains inside a recipe only set the balance
        // between its layers.
        NormalizePeak(v, peak);
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = std::move(name);
        clip->sampleRate = static_cast<int>(rate);
        clip->channels = 1;
        clip->samples = std::move(v);
        return clip;
    }
    // A seamless loop of `seconds` from a bed of filtered noise.
    Samples Bed(float seconds, Biquad f, float gain, float fade = 0.08f) {
        // The noise is made longer than the loop by the length of the fade, and that surplus is
        // spent on blending the seam. Two seconds at 48000 Hz take 96000 + 3840 samples and return
        // 96000.
        const size_t n = N(seconds), x = N(fade);
        return CrossfadeLoop(Filtered(n + x, f, gain), n, x);
    }
};

// Slow swells made of whole cycles over the loop, so the loop stays seamless.
void Swell(Samples& v, std::initializer_list<std::pair<int, float>> cycles, float base) {
    // Each pair is the number of cycles over the loop and their depth. The count has to be a whole
    // number, or the envelope would jump at the seam. The 1.3 radian steps keep the swells from
    // starting together.
    const float n = static_cast<float>(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        float e = base;
        int k = 0;
        for (auto [c, depth] : cycles) e += depth * std::sin(kTau * static_cast<float>(c) * static_cast<float>(i) / n + 1.3f * static_cast<float>(++k));
        // A negative envelope would turn the signal over, so it stops at zero. Base 0.7 with
        // depths 0.35 and 0.2 stays between 0.15 and 1.25 and never reaches the limit.
        v[i] *= std::max(e, 0.0f);
    }
}

// Adds only as far as the shorter of the two, so the length of `into` never changes.
void Mix(Samples& into, const Samples& v, float gain = 1.0f) {
    for (size_t i = 0; i < into.size() && i < v.size(); ++i) into[i] += v[i] * gain;
}

// --- rolling ------------------------------------------------------------------------------------

Samples DirtRolling(Synth& s) {
    // The low band carries the rumble and the quieter one at 900 Hz the texture; the grains come
    // last so that they stand out from a steady bed.
    Samples v = s.Bed(2.0f, Biquad::BandPass(160.0f, 0.7f, s.rate), 1.0f);
    Mix(v, s.Bed(2.0f, Biquad::BandPass(900.0f, 0.8f, s.rate), 0.25f));
    s.Scatter(v, 260.0f, 1200.0f, 3800.0f, 0.0015f, 1.6f);  // grit crunching under the tread
    s.Scatter(v, 30.0f, 300.0f, 700.0f, 0.006f, 1.2f);      // small stones
    return v;
}

Samples GrassRolling(Synth& s) {
    Samples v = s.Bed(2.0f, Biquad::BandPass(4200.0f, 0.6f, s.rate), 1.0f);
    Swell(v, {{5, 0.35f}, {9, 0.2f}}, 0.7f);  // blades brushing the tyre in waves
    // Mixed in after the swell, so the low rumble stays steady while the hiss above it rises and
    // falls.
    Mix(v, s.Bed(2.0f, Biquad::LowPass(180.0f, 0.7f, s.rate), 0.6f));
    s.Scatter(v, 90.0f, 6000.0f, 9000.0f, 0.002f, 0.6f);
    return v;
}

Samples RockRolling(Synth& s) {
    Samples v = s.Bed(2.0f, Biquad::BandPass(420.0f, 1.0f, s.rate), 0.6f);
    const size_t n = v.size();
    for (int k = 0; k < 90; ++k) {  // the tyre knocking over edges, with bright rattles
        const size_t at = static_cast<size_t>(s.random.Next01() * static_cast<float>(n));
        const float a = 0.2f + 0.8f * s.random.Next01();
        // Both rings share one place and one strength, so they are heard as a single knock. The
        // brighter one is weaker and dies sooner.
        AddRing(v, at, s.random.Range(1500.0f, 3200.0f), 0.5f * a, 0.004f, s.rate, true);
        AddRing(v, at, s.random.Range(3500.0f, 6000.0f), 0.3f * a, 0.0025f, s.rate, true);
    }
    // Fewer, lower and longer rings, about eight a second, give the loop its heavier knocks.
    for (int k = 0; k < 16; ++k) {
        const size_t at = static_cast<size_t>(s.random.Next01() * static_cast<float>(n));
        AddRing(v, at, s.random.Range(550.0f, 900.0f), 0.7f, 0.018f, s.rate, true);
    }
    return v;
}

Samples WoodRolling(Synth& s) {
    Samples v = s.Bed(2.0f, Biquad::LowPass(240.0f, 0.8f, s.rate), 1.0f);
    Mix(v, s.Bed(2.0f, Biquad::BandPass(140.0f, 4.0f, s.rate), 1.5f));  // the hollow deck
    const size_t n = v.size();
    for (int k = 0; k < 16; ++k) {  // plank joints, evenly spaced
        // Multiplying before dividing keeps rounding from adding up along the loop. With 96000
        // samples the joints fall every 6000, the last at 90000, so the step across the seam is as
        // long as the others.
        const size_t at = n * static_cast<size_t>(k) / 16;
        AddRing(v, at, 105.0f + 10.0f * s.random.Next01(), 1.0f, 0.04f, s.rate, true);
        AddRing(v, at, 230.0f, 0.5f, 0.025f, s.rate, true);
        AddRing(v, at, 950.0f, 0.25f, 0.006f, s.rate, true);
    }
    return v;
}

// --- skids --------------------------------------------------------------------------------------

Samples DirtSkid(Synth& s) {
    Samples v = s.Bed(2.0f, Biquad::BandPass(1100.0f, 0.6f, s.rate), 1.0f);
    // Only the noise bed swells; the gravel is scattered afterwards and keeps its own level.
    Swell(v, {{3, 0.2f}, {11, 0.15f}}, 0.8f);
    s.Scatter(v, 700.0f, 1500.0f, 4000.0f, 0.001f, 1.5f);  // gravel scrabbling
    return v;
}

Samples GrassSkid(Synth& s) {
    Samples v = s.Bed(2.0f, Biquad::BandPass(3400.0f, 0.8f, s.rate), 1.0f);
    Swell(v, {{7, 0.3f}, {13, 0.2f}}, 0.7f);  // tearing turf
    Mix(v, s.Bed(2.0f, Biquad::LowPass(300.0f, 0.7f, s.rate), 0.5f));
    return v;
}

Samples ToneLoop(Synth& s, float seconds, float hz, int vibratoCycles, float vibratoDepth) {
    Samples v(s.N(seconds));
    // A whole number of cycles per loop for both the tone and its vibrato, so the seam is smooth.
    const int cycles = static_cast<int>(std::lround(hz * seconds));
    // The phase is summed in double because it grows large: 3500 cycles are about 22000 radians,
    // where neighbouring floats are some 0.002 apart and the error would build up with every
    // sample.
    double phase = 0.0;
    const double n = static_cast<double>(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / n;
        v[i] = static_cast<float>(std::sin(phase) + 0.35 * std::sin(2.0 * phase + 0.5));
        // This is the momentary frequency in cycles per loop, hence the division by n below. Over
        // whole vibrato cycles the cosine averages to nothing, so the phase still ends on a whole
        // number of turns and the seam holds.
        const double f = cycles * (1.0 + vibratoDepth * std::cos(6.283185307 * vibratoCycles * t));
        phase += 6.283185307 * f / n;
    }
    return v;
}

Samples RockSkid(Synth& s) {
    Samples v = s.Bed(2.0f, Biquad::BandPass(2300.0f, 2.5f, s.rate), 1.0f);
    // The tone is made exactly as long as the bed: 1750 Hz over 2 s is 3500 whole cycles.
    Mix(v, ToneLoop(s, 2.0f, 1750.0f, 6, 0.01f), 0.12f);  // rubber squealing on stone
    s.Scatter(v, 200.0f, 2500.0f, 6000.0f, 0.001f, 1.0f);
    return v;
}

Samples WoodSkid(Synth& s) {
    Samples v = s.Bed(2.0f, Biquad::BandPass(1200.0f, 2.0f, s.rate), 1.0f);
    Mix(v, ToneLoop(s, 2.0f, 930.0f, 4, 0.015f), 0.15f);
    Mix(v, s.Bed(2.0f, Biquad::LowPass(200.0f, 0.7f, s.rate), 0.6f));
    return v;
}

// --- drive train --------------------------------------------------------------------------------

// One pawl click: a steel ping in three partials over a short noise tick.
void Click(Synth& s, Samples& v, size_t at, float a) {
    AddRing(v, at, 3400.0f, 0.6f * a, 0.0012f, s.rate, true);
    AddRing(v, at, 5300.0f, 0.45f * a, 0.0009f, s.rate, true);
    AddRing(v, at, 7900.0f, 0.3f * a, 0.0006f, s.rate, true);
    // A lower and quieter partial that outlasts the others, decaying in 4 ms against roughly 1 ms.
    // The last argument wraps a ring that runs past the end round to the loop's start; one-shot
    // sounds pass false.
    AddRing(v, at, 2100.0f, 0.25f * a, 0.004f, s.rate, true);
    AddAt(v, s.Grain(0.002f, 0.0004f, Biquad::HighPass(4000.0f, 0.7f, s.rate)), at, 0.8f * a, true);
}

Samples Ratchet(Synth& s, int clicks, float seconds) {
    Samples v(s.N(seconds));
    // Kept as a fraction, because 27 clicks in 96000 samples are 3555.6 apart and a whole-number
    // step would leave a longer gap at the seam.
    const double period = static_cast<double>(v.size()) / clicks;
    for (int k = 0; k < clicks; ++k) {
        // At most 2 % of the period either way, about 71 samples at that spacing, which takes the
        // machine-like evenness off the clicks.
        const double jitter = 0.04 * period * (s.random.Next01() - 0.5);
        Click(s, v, static_cast<size_t>(std::lround(k * period + jitter)) % v.size(),
              (k % 3 == 0 ? 1.0f : 0.8f) * (0.85f + 0.15f * s.random.Next01()));
    }
    // The hub's hollow ring under the clicks.
    Mix(v, s.Bed(seconds, Biquad::BandPass(1400.0f, 3.0f, s.rate), 0.05f));
    return v;
}

// Each of these lengths is used both by the recipe and by the set that states it, so the two
// cannot drift apart and fail the length check.
constexpr float kChainSeconds = 2.0f * 60.0f / 115.0f;  // two crank turns at the cadence the loop is for
constexpr float kLandingSeconds = 0.9f;
constexpr float kThudSeconds = 0.4f;
constexpr float kWindSeconds = 4.0f;

Samples Chain(Synth& s) {
    const float seconds = kChainSeconds;
    Samples v = s.Bed(seconds, Biquad::BandPass(320.0f, 2.0f, s.rate), 0.6f, 0.05f);
    const size_t n = v.size();
    // Two pedal strokes per turn: the drive train hums louder under each push.
    for (size_t i = 0; i < n; ++i) {
        // The argument runs through four half cycles, and squaring makes each a hump, so there are
        // four pushes in two turns. The gain moves between 0.45 and 1 and is at its lowest at both
        // ends, which keeps the seam even.
        const float stroke = std::sin(0.5f * kTau * 4.0f * static_cast<float>(i) / static_cast<float>(n));
        v[i] *= 0.45f + 0.55f * stroke * stroke;
    }
    // 32 links over the ring per turn, each rolling onto a tooth with a small tick.
    for (int k = 0; k < 64; ++k) {
        const size_t at = n * static_cast<size_t>(k) / 64;
        const float a = 0.5f + 0.5f * s.random.Next01();
        AddRing(v, at, 2600.0f, 0.12f * a, 0.0009f, s.rate, true);
        AddRing(v, at, 4300.0f, 0.08f * a, 0.0006f, s.rate, true);
    }
    // One duller knock per stroke, 50 ms after each quarter of the loop, where the hum is at its
    // softest.
    for (int k = 0; k < 4; ++k) AddRing(v, n * static_cast<size_t>(k) / 4 + s.N(0.05f), 680.0f, 0.15f, 0.012f, s.rate, true);
    return v;
}

// --- impacts ------------------------------------------------------------------------------------

Samples Landing(Synth& s, float weight) {
    // Weight runs from 0 to 1. It raises the pitch the thump settles at from 40 to 48 Hz and
    // lengthens its decay from 90 to 140 ms.
    Samples v(s.N(kLandingSeconds));
    double phase = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {  // the body's thump: a falling low sweep
        const float t = static_cast<float>(i) / s.rate;
        const float f = (40.0f + 8.0f * weight) + 95.0f * std::exp(-t / 0.035f);
        // The phase is summed step by step because the frequency keeps falling, from 135 Hz
        // towards 40 at weight 0; multiplying the current frequency by the time would bend the
        // sweep.
        phase += kTau * f / s.rate;
        // The 2 ms rise lets the thump begin from silence instead of with a click.
        const float env = std::min(1.0f, t / 0.002f) * std::exp(-t / (0.09f + 0.05f * weight));
        v[i] = static_cast<float>(std::sin(phase)) * env;
    }
    AddAt(v, s.Grain(0.15f, 0.03f, Biquad::LowPass(420.0f, 0.8f, s.rate)), 0, 1.6f, false);   // tyres slapping
    AddAt(v, s.Grain(0.06f, 0.012f, Biquad::BandPass(950.0f, 1.2f, s.rate)), 0, 1.0f, false);  // suspension
    for (int k = 0; k < 8; ++k) {  // bits of the bike rattling
        // The rattles start between 10 and 230 ms after the impact, which leaves them ample room
        // to die away within the clip.
        const size_t at = s.N(0.01f + 0.22f * s.random.Next01());
        AddRing(v, at, s.random.Range(1800.0f, 4600.0f), 0.08f + 0.08f * s.random.Next01(), 0.006f, s.rate, false);
    }
    AddRing(v, s.N(0.03f), 3050.0f, 0.07f, 0.02f, s.rate, false);  // the chain slapping the stay
    Fade(v, 0, s.N(0.15f));
    return v;
}

// Strikes a set of modes, each a frequency and its decay time, together with a short noise tick.
// Every further mode is 0.6 times as loud as the one before: 1, 0.6, 0.36.
Samples Knock(Synth& s, std::initializer_list<std::pair<float, float>> modes, float seconds, Biquad tick, float tickGain) {
    Samples v(s.N(seconds));
    float a = 1.0f;
    for (auto [hz, decay] : modes) {
        // Each mode is detuned by up to 6 % on its own, so takes built from the same modes differ:
        // 420 Hz lands between about 395 and 445.
        AddRing(v, 0, hz * (0.94f + 0.12f * s.random.Next01()), a, decay, s.rate, false);
        a *= 0.6f;
    }
    AddAt(v, s.Grain(0.004f, 0.0008f, tick), 0, tickGain, false);
    Fade(v, s.N(0.0005f), s.N(0.03f));
    return v;
}

Samples Thud(Synth& s) {
    Samples v(s.N(kThudSeconds));
    // The pitch is drawn between 65 and 80 Hz, so the takes are not identical.
    AddRing(v, 0, 65.0f + 15.0f * s.random.Next01(), 1.0f, 0.06f, s.rate, false);
    AddAt(v, s.Grain(0.25f, 0.04f, Biquad::LowPass(220.0f, 0.7f, s.rate)), 0, 2.0f, false);
    AddRing(v, 0, 300.0f, 0.2f, 0.02f, s.rate, false);
    Fade(v, s.N(0.001f), s.N(0.06f));
    return v;
}

// --- air and breath -----------------------------------------------------------------------------

Samples LowWind(Synth& s) {
    // Wind has no events to hide the seam, so it is blended over 0.25 s instead of the usual 0.08.
    Samples v = s.Bed(kWindSeconds, Biquad::LowPass(320.0f, 0.7f, s.rate), 1.0f, 0.25f);
    Mix(v, s.Bed(kWindSeconds, Biquad::BandPass(700.0f, 0.8f, s.rate), 0.25f, 0.25f));
    Swell(v, {{1, 0.25f}, {3, 0.15f}}, 0.7f);  // gusts
    return v;
}

Samples HighWind(Synth& s) {
    Samples v = s.Bed(kWindSeconds, Biquad::BandPass(1800.0f, 0.7f, s.rate), 1.0f, 0.25f);
    Mix(v, s.Bed(kWindSeconds, Biquad::BandPass(2600.0f, 12.0f, s.rate), 2.5f, 0.25f));  // whistling past the ears
    Swell(v, {{7, 0.2f}, {13, 0.15f}}, 0.75f);                                     // flutter
    return v;
}

Samples Breath(Synth& s, float seconds, float attack, float brightness) {
    const size_t n = s.N(seconds);
    Samples v(n, 0.0f);
    // Air through the mouth and throat: noise through three vowel-like resonances.
    const float f1 = s.random.Range(550.0f, 800.0f), f2 = s.random.Range(1100.0f, 1500.0f), f3 = s.random.Range(2300.0f, 2800.0f);
    // Each band filters fresh noise of its own. Brightness scales the upper two only, so a low
    // value gives a duller breath.
    Mix(v, s.Filtered(n, Biquad::BandPass(f1, 3.0f, s.rate)), 1.0f);
    Mix(v, s.Filtered(n, Biquad::BandPass(f2, 4.0f, s.rate)), 0.6f * brightness);
    Mix(v, s.Filtered(n, Biquad::BandPass(f3, 5.0f, s.rate)), 0.35f * brightness);
    Biquad hp = Biquad::HighPass(250.0f, 0.7f, s.rate);
    // Applied to the finished mix, so it thins the low end of all three bands at once.
    hp.Run(v);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        // `t` is a fraction of the clip while the attack is in seconds, hence the conversion. A
        // 1.1 s breath with a 0.25 s attack is fully open at t = 0.23; the square softens the
        // onset, and the slope then takes the level down towards 0.55.
        const float rise = std::min(1.0f, t * seconds / attack);
        v[i] *= rise * rise * (1.0f - 0.45f * t);
    }
    Fade(v, 0, s.N(0.3f));
    return v;
}

}  // namespace

namespace {

// The set, with its samples or (`samples` false) with each clip's length only. Every clip states
// its length up front, so the timing set needs none of the synthesis; a synthesized clip of
// another length is a fault in its recipe.
std::shared_ptr<const GameClips> MakeSet(uint64_t seed, int rate, bool samples) {
    auto out = std::make_shared<GameClips>();
    GameClips& c = *out;
    // Each clip draws from a generator of its own, so changing one clip leaves the others as they were.
    uint64_t salt = 0;
    // A clip's seed depends on its place in the order of calls. Inserting or removing a call
    // shifts the seed of every clip after it and changes their samples, so a new clip that must
    // leave the others alone goes last.
    auto synth = [&] { return Synth{static_cast<float>(rate), Content::SeededRandom(seed * 0x9E3779B97F4A7C15ull + ++salt)}; };
    auto finish = [&](Synth& s, std::string name, float seconds, float peak, auto&& build) -> engine::AudioClipPtr {
        if (!samples) {
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = std::move(name);
            clip->sampleRate = rate;
            // Uses the same rounding as the check below, so both sets agree on when a clip ends.
            clip->timingFrames = static_cast<int>(s.N(seconds));
            return clip;
        }
        Samples v = build();
        if (v.size() != s.N(seconds)) {
            throw engine::Error("The clip '" + name + "' came out " + std::to_string(v.size()) + " samples long, not " +
                                std::to_string(s.N(seconds)));
        }
        return s.Clip(std::move(name), std::move(v), peak);
    };
    // For recipes that need nothing but the Synth. Those with further parameters call finish
    // directly.
    auto make = [&](const char* name, float seconds, Samples (*build)(Synth&), float peak) {
        Synth s = synth();
        return finish(s, name, seconds, peak, [&] { return build(s); });
    };
    // Slot 0 of both surface arrays stays null, so whoever walks them has to test for it.
    c.rolling[1] = make("RollingDirt", 2.0f, DirtRolling, 0.45f);
    c.rolling[2] = make("RollingGrass", 2.0f, GrassRolling, 0.4f);
    c.rolling[3] = make("RollingRock", 2.0f, RockRolling, 0.45f);
    c.rolling[4] = make("RollingWood", 2.0f, WoodRolling, 0.3f);
    c.skid[1] = make("SkidDirt", 2.0f, DirtSkid, 0.45f);
    c.skid[2] = make("SkidGrass", 2.0f, GrassSkid, 0.4f);
    c.skid[3] = make("SkidRock", 2.0f, RockSkid, 0.45f);
    c.skid[4] = make("SkidWood", 2.0f, WoodSkid, 0.45f);
    {
        // Overrun speeds of 30, 120 and 320 rev/min: clicks / 27 per turn / length * 60. The three
        // draw from one generator, one after the other.
        Synth s = synth();
        auto ratchet = [&](const char* name, int clicks, float seconds) {
            return RatchetClip{finish(s, name, seconds, 0.5f, [&] { return Ratchet(s, clicks, seconds); }), clicks, name};
        };
        // Because of the shared generator, a change to the draws of one ratchet also changes the
        // ones after it.
        c.freewheel.push_back(ratchet("FreewheelSlow", 27, 2.0f));
        c.freewheel.push_back(ratchet("FreewheelMedium", 54, 1.0f));
        c.freewheel.push_back(ratchet("FreewheelFast", 108, 0.75f));
    }
    c.chain = make("Chain", kChainSeconds, Chain, 0.35f);
    for (int i = 0; i < 4; ++i) {
        Synth s = synth();
        // The weights are 0, 1/3, 2/3 and 1, so the list runs from the lightest landing to the
        // heaviest.
        c.landings.push_back(finish(s, "Landing" + std::to_string(i + 1), kLandingSeconds, 0.7f,
                                    [&] { return Landing(s, static_cast<float>(i) / 3.0f); }));
    }
    for (int i = 0; i < 2; ++i) {
        Synth s = synth();
        // The length is given twice, to finish and to Knock. The two must match or the set throws;
        // the same holds for the rock hits below.
        c.woodKnocks.push_back(finish(s, "HitWood" + std::to_string(i + 1), 0.3f, 0.6f, [&] {
            return Knock(s, {{420.0f, 0.035f}, {1130.0f, 0.018f}, {2350.0f, 0.009f}}, 0.3f,
                         Biquad::BandPass(1800.0f, 0.8f, static_cast<float>(rate)), 0.6f);
        }));
    }
    for (int i = 0; i < 2; ++i) {
        Synth s = synth();
        c.rockClacks.push_back(finish(s, "HitRock" + std::to_string(i + 1), 0.2f, 0.55f, [&] {
            return Knock(s, {{2600.0f, 0.012f}, {4300.0f, 0.007f}, {6900.0f, 0.004f}}, 0.2f,
                         Biquad::HighPass(3000.0f, 0.7f, static_cast<float>(rate)), 1.2f);
        }));
    }
    for (int i = 0; i < 2; ++i) {
        Synth s = synth();
        c.thuds.push_back(finish(s, "HitThud" + std::to_string(i + 1), kThudSeconds, 0.65f, [&] { return Thud(s); }));
    }
    c.lowWind = make("WindLow", kWindSeconds, LowWind, 0.5f);
    c.highWind = make("WindHigh", kWindSeconds, HighWind, 0.4f);
    // Each row holds the length in seconds, the attack in seconds and the brightness.
    const float breaths[][3] = {{1.1f, 0.25f, 0.8f}, {0.9f, 0.12f, 1.2f}, {1.3f, 0.3f, 0.7f}, {1.0f, 0.18f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        Synth s = synth();
        c.breaths.push_back(finish(s, "Breath" + std::to_string(i + 1), breaths[i][0], 0.5f,
                                   [&] { return Breath(s, breaths[i][0], breaths[i][1], breaths[i][2]); }));
    }
    return out;
}

}  // namespace

std::shared_ptr<const GameClips> GameClips::Synthesize(uint64_t seed, int rate) { return MakeSet(seed, rate, true); }

// The seed is only a formality here, since no length depends on it.
std::shared_ptr<const GameClips> GameClips::Timing(int rate) { return MakeSet(kSeed, rate, false); }

std::shared_future<std::shared_ptr<const GameClips>> GameClips::SharedAsync() {
    // Made once, on a worker thread: the first ask starts it and every later one shares it.
    static const std::shared_future<std::shared_ptr<const GameClips>> clips =
        std::async(std::launch::async, [] { return Synthesize(); }).share();
    // Callers get a copy of the future. As the task comes from std::async, letting go of the last
    // copy waits for the worker if it is still running.
    return clips;
}

const std::shared_ptr<const GameClips>& GameClips::Shared() {
    // Blocks until the worker is done. If the synthesis threw, the same exception comes out here,
    // and again on each later call.
    static const std::shared_ptr<const GameClips> clips = SharedAsync().get();
    return clips;
}

const std::shared_ptr<const GameClips>& GameClips::SharedTiming() {
    static const std::shared_ptr<const GameClips> clips = Timing();
    return clips;
}

std::vector<std::pair<std::string, engine::AudioClipPtr>> GameClips::All() const {
    std::vector<std::pair<std::string, engine::AudioClipPtr>> out;
    auto add = [&](const engine::AudioClipPtr& c) {
        // Passes over the empty slot 0 of the surface arrays.
        if (c) out.emplace_back(c->name + ".wav", c);
    };
    for (const auto& c : rolling) add(c);
    for (const auto& c : skid) add(c);
    for (const auto& r : freewheel) add(r.clip);
    add(chain);
    for (const auto* list : {&landings, &woodKnocks, &rockClacks, &thuds, &breaths})
        for (const auto& c : *list) add(c);
    add(lowWind);
    add(highWind);
    return out;
}

// Leaves out the one-shots: landings, hits and breaths. Only the surface arrays are tested for
// null, because MakeSet fills everything else.
std::vector<engine::AudioClipPtr> GameClips::Loops() const {
    std::vector<engine::AudioClipPtr> out;
    for (const auto& c : rolling)
        if (c) out.push_back(c);
    for (const auto& c : skid)
        if (c) out.push_back(c);
    for (const auto& r : freewheel) out.push_back(r.clip);
    out.push_back(chain);
    out.push_back(lowWind);
    out.push_back(highWind);
    return out;
}

}  // namespace Content::Audio
