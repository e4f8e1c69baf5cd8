/*
 * Loads an animated figure's clips, blends and masks from JSON and turns a motion index and a
 * phase into a pose. Parse hands the document to the reader, which checks it and fills the library
 * in dependency order: named poses, then clips, then the motions that refer to them. Clips are
 * registered as motions too, so sampling starts from one index space: a clip motion interpolates
 * between two keys, a blend samples its children recursively and mixes them. The limits enforced
 * while reading (1 to 16 children, increasing key times and thresholds, children declared earlier)
 * are what the sampling code relies on.
 */
#include "engine/anim/AnimationLibrary.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace engine {

using nlohmann::json;

// --- sampling -----------------------------------------------------------------------------------------

void AnimationClip::Sample(double phase, Pose& out) const {
    // A clip without keys gives the rest pose, so the code below can take the front and back keys
    // freely.
    if (keys.empty()) {
        out.SetRest();
        return;
    }
    if (keys.size() == 1) {
        out = keys[0].pose;
        return;
    }
    // The wrap is done in double before narrowing, so a phase that has grown over many loops keeps
    // its fraction: 2.25 becomes 0.25, and -0.25 becomes 0.75.
    float t = static_cast<float>(loop ? phase - std::floor(phase) : std::clamp(phase, 0.0, 1.0));
    // The key at or before t; before the first key a loop comes from the last one.
    size_t next = 0;
    while (next < keys.size() && keys[next].time <= t) ++next;
    const Key* a;
    const Key* b;
    float span, into;
    // Here t lies before the first key or at or after the last. A clip that does not loop holds
    // the end key; a loop blends from the last key round to the first.
    if (next == 0 || next == keys.size()) {
        if (!loop) {
            out = keys[next == 0 ? 0 : keys.size() - 1].pose;
            return;
        }
        a = &keys.back();
        b = &keys.front();
        // With keys at 0.2 and 0.8 the wrap spans 0.4. At t = 0.1 the distance into it is 0.3, so
        // u is 0.75; at t = 0.9 it is 0.1, so u is 0.25.
        span = 1.0f - a->time + b->time;
        into = next == 0 ? t + 1.0f - a->time : t - a->time;
    } else {
        a = &keys[next - 1];
        b = &keys[next];
        span = b->time - a->time;
        into = t - a->time;
    }
    // A loop with keys at both 0 and 1 has a wrap span of zero, so the division is guarded and the
    // last key is used.
    float u = span > 0.0f ? std::clamp(into / span, 0.0f, 1.0f) : 0.0f;
    // The cubic has zero slope at both ends, so motion slows into each key: u = 0.25 becomes about
    // 0.156, while 0.5 stays 0.5.
    if (interpolation == Interpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
    out = a->pose;
    // The last two arguments are what Prepare stored in key a, so they are only right while the
    // keys are as they were when Prepare ran.
    out.BlendTowards(b->pose, u, a->sameAsNext, a->steady);
}

void AnimationClip::Prepare() {
    for (size_t i = 0; i < keys.size(); ++i) {
        Key& key = keys[i];
        // The modulo compares the last key with the first, as a loop needs. Without a loop Sample
        // never blends from the last key, so that value goes unread.
        key.sameAsNext = Pose::SameRotations(key.pose, keys[(i + 1) % keys.size()].pose);
        key.steady = key.pose.Steady();
    }
}

int AnimationLibrary::FindMotion(std::string_view motionName) const {
    auto it = _motionIndex.find(std::string(motionName));
    return it == _motionIndex.end() ? -1 : it->second;
}

// The pointer leads into the masks map and is null for a layer without a mask.
const AnimationLibrary::Mask* AnimationLibrary::FindMask(const std::string& layer) const {
    auto it = masks.find(layer);
    return it == masks.end() ? nullptr : &it->second;
}

// Writes the whole of out. The index is not checked, so a -1 from FindMotion must be caught by the
// caller. Children get the same phase, which keeps them in step, and the recursion ends because
// the reader accepts only children declared earlier.
void AnimationLibrary::Sample(int index, double phase, const ParameterReader& parameters, Pose& out) const {
    const Motion& m = motions[index];
    if (m.kind == Motion::Kind::Clip) {
        clips[m.clip].Sample(phase, out);
        return;
    }
    // Weights of the children, then a running blend: each child pulls the pose by its share of the
    // weight seen so far, which gives every child its own weight whatever the order.
    float weights[16] = {};
    // The reader admits at most 16 children, the size of the weights array; raise both limits
    // together.
    const size_t n = std::min<size_t>(m.children.size(), 16);
    if (m.kind == Motion::Kind::Blend1D) {
        const float x = parameters(m.parameterX);
        // Beyond the outer thresholds the end child plays alone, so the blend never extrapolates.
        if (x <= m.children[0].x) {
            weights[0] = 1.0f;
        } else if (x >= m.children[n - 1].x) {
            weights[n - 1] = 1.0f;
        } else {
            for (size_t i = 0; i + 1 < n; ++i) {
                if (x >= m.children[i].x && x <= m.children[i + 1].x) {
                    const float span = m.children[i + 1].x - m.children[i].x;
                    // With thresholds 2 and 6, a parameter of 3 gives u = 0.25, so the lower child
                    // weighs 0.75 and the upper 0.25.
                    const float u = span > 0.0f ? (x - m.children[i].x) / span : 0.0f;
                    weights[i] = 1.0f - u;
                    weights[i + 1] = u;
                    break;
                }
            }
        }
    } else {
        const float x = parameters(m.parameterX), y = parameters(m.parameterY);
        // Inverse distance to the fourth power: a child at the parameters' point takes it all,
        // and the nearest children dominate the space between them.
        float sum = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const float dx = x - m.children[i].x, dy = y - m.children[i].y;
            const float d2 = dx * dx + dy * dy;
            // Within 0.0001 of a child the inverse would blow up, so that child wins outright.
            // Weights already written for earlier children are cleared, and a sum of 1 lets the
            // scaling below pass unchanged.
            if (d2 < 1e-8f) {
                std::fill(weights, weights + n, 0.0f);
                weights[i] = 1.0f;
                sum = 1.0f;
                break;
            }
            // Children at distances 1 and 2 get 1 and 1/16, which is about 0.94 and 0.06 once
            // divided by the sum.
            weights[i] = 1.0f / (d2 * d2);
            sum += weights[i];
        }
        // Children under 3 % of the weight are left out (and the rest scaled up): with every child
        // weighted, each sample would blend all of them.
        float kept = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            weights[i] /= sum;
            if (weights[i] < 0.03f) weights[i] = 0.0f;
            kept += weights[i];
        }
        // The largest of at most 16 shares is at least 1/16, above the 0.03 cut, so one child is
        // left to scale up and kept does not fall to zero.
        for (size_t i = 0; i < n; ++i) weights[i] /= kept;
    }
    float seen = 0.0f;
    // Made only for a second child: a sample writes the whole pose, and most blends sit on one.
    std::optional<Pose> child;
    for (size_t i = 0; i < n; ++i) {
        if (weights[i] <= 1e-4f) continue;
        seen += weights[i];
        // True only for the first child that counts, since seen started at zero. It is sampled
        // straight into out, which must be filled before anything can be blended into it.
        if (seen == weights[i]) {
            Sample(m.children[i].motion, phase, parameters, out);
        } else {
            if (!child) child.emplace();
            Sample(m.children[i].motion, phase, parameters, *child);
            // Weights 0.5, 0.3 and 0.2 blend in by 0.3/0.8 = 0.375 and then 0.2/1. Treated as a
            // linear mix, the first child is left with 0.625 * 0.8 = 0.5 and the second with 0.3.
            out.BlendTowards(*child, weights[i] / seen);
        }
    }
    // A NaN parameter in a 1D blend matches no range and leaves every weight at zero; the rest
    // pose then stands in.
    if (seen == 0.0f) out.SetRest();
}

// --- loading ------------------------------------------------------------------------------------------

class AnimationLibraryReader {
public:
    // Keeps a reference to the library it fills, so the library must outlive the reader; the
    // source text only labels error messages.
    AnimationLibraryReader(AnimationLibrary& library, std::string source) : _l(library), _source(std::move(source)) {}

    // The order of sections matters: clip keys look up named poses, and motions look up clips and
    // earlier motions. Masks depend only on bone names.
    void Read(const json& root) {
        Require(root.is_object(), "expected an object");
        Keys(root, {"name", "source", "poses", "clips", "motions", "masks"});
        _l.name = Text(root, "name", false);
        _l.source = Text(root, "source", false);
        if (const json* poses = Find(root, "poses")) {
            Require(poses->is_object(), "\"poses\" must be an object");
            for (auto it = poses->begin(); it != poses->end(); ++it) {
                Enter e(*this, Format("poses \"{0}\"", it.key()));
                Pose p;
                // Only "hips" and "bones" are allowed here, so a named pose cannot build on
                // another one.
                ReadPoseDef(it.value(), p, {"hips", "bones"});
                _poses[it.key()] = p;
            }
        }
        const json& clips = Array(root, "clips");
        for (size_t i = 0; i < clips.size(); ++i) {
            Enter e(*this, Item("clips", i, clips[i]));
            ReadClip(clips[i]);
        }
        const json& motions = Array(root, "motions");
        for (size_t i = 0; i < motions.size(); ++i) {
            Enter e(*this, Item("motions", i, motions[i]));
            ReadMotion(motions[i]);
        }
        if (const json* masks = Find(root, "masks")) {
            Require(masks->is_object(), "\"masks\" must be an object");
            for (auto it = masks->begin(); it != masks->end(); ++it) {
                Enter e(*this, Format("masks \"{0}\"", it.key()));
                Require(it.value().is_array(), "a mask must be an array of bone names");
                // Starts at zero for every bone, so bones the list leaves out have no weight in
                // the layer.
                AnimationLibrary::Mask mask{};
                for (const json& bone : it.value()) {
                    Require(bone.is_string(), "a mask must be an array of bone names");
                    mask[Bone(bone.get<std::string>())] = 1.0f;
                }
                _l.masks[it.key()] = mask;
            }
        }
    }

private:
    // Scope guard for the error path: each nested element adds its part on entry and drops it on
    // leaving, also when an exception passes through.
    struct Enter {
        Enter(AnimationLibraryReader& r, std::string part) : reader(r) { reader._path.push_back(std::move(part)); }
        ~Enter() { reader._path.pop_back(); }
        AnimationLibraryReader& reader;
    };

    // Joins the path parts into the message, for example: figure.json: clips[0] "run" / keys[2]:
    // unknown bone "x". The text is built before the throw unwinds the guards that hold the path.
    [[noreturn]] void Fail(const std::string& problem) const {
        std::string where;
        for (const std::string& part : _path) where += (where.empty() ? "" : " / ") + part;
        throw DataError(where.empty() ? Format("{0}: {1}", _source, problem)
                                      : Format("{0}: {1}: {2}", _source, where, problem));
    }
    // The problem text is built by the caller even when ok is true, so it must not read anything
    // that the condition is there to check.
    void Require(bool ok, const std::string& problem) const {
        if (!ok) Fail(problem);
    }
    static const json* Find(const json& o, const char* key) {
        auto it = o.find(key);
        return it == o.end() ? nullptr : &*it;
    }
    // Rejecting unknown keys catches a misspelled optional field, which would otherwise silently
    // fall back to its default.
    void Keys(const json& o, std::initializer_list<const char*> allowed) const {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == "comment") continue;
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
                Fail(Format("unknown key \"{0}\"", it.key()));
        }
    }
    // An empty result can only mean that an optional key is absent, because a text that is present
    // but empty is an error. Callers may therefore treat empty as not given.
    std::string Text(const json& o, const char* key, bool required) const {
        const json* v = Find(o, key);
        if (!v) {
            if (required) Fail(Format("missing \"{0}\"", key));
            return {};
        }
        Require(v->is_string() && !v->get<std::string>().empty(), Format("\"{0}\" must be a non-empty text", key));
        return v->get<std::string>();
    }
    float Number(const json& v, const char* what) const {
        Require(v.is_number() && std::isfinite(v.get<double>()), Format("{0} must be a finite number", what));
        return v.get<float>();
    }
    Vec3 Vector(const json& v, const char* what) const {
        Require(v.is_array() && v.size() == 3, Format("{0} must be [x, y, z]", what));
        return Vec3(Number(v[0], what), Number(v[1], what), Number(v[2], what));
    }
    const json& Array(const json& o, const char* key) const {
        // Static, so that a reference can be returned for a missing key; an absent array reads as
        // an empty one.
        static const json s_empty = json::array();
        const json* v = Find(o, key);
        if (!v) return s_empty;
        Require(v->is_array(), Format("\"{0}\" must be an array", key));
        return *v;
    }
    // Runs before the element has been checked, so it tests every type itself and falls back to
    // the bare index.
    static std::string Item(const char* array, size_t i, const json& item) {
        std::string part = Format("{0}[{1}]", array, i);
        if (item.is_object() && item.contains("name") && item["name"].is_string())
            part += Format(" \"{0}\"", item["name"].get<std::string>());
        return part;
    }
    int Bone(const std::string& name) const {
        const int b = FindHumanBone(name);
        if (b < 0) Fail(Format("unknown bone \"{0}\"", name));
        return b;
    }

    // Writes only the parts the object names and leaves the rest of p as it was. The caller passes
    // the allowed keys, because a clip's key carries "t" and "pose" beside the pose itself.
    void ReadPoseDef(const json& o, Pose& p, std::initializer_list<const char*> keys) const {
        Require(o.is_object(), "a pose must be an object");
        Keys(o, keys);
        if (const json* hips = Find(o, "hips")) p.hipsOffset = Vector(*hips, "\"hips\"");
        if (const json* bones = Find(o, "bones")) {
            Require(bones->is_object(), "\"bones\" must be an object of bone names");
            for (auto it = bones->begin(); it != bones->end(); ++it) {
                p.rotations[Bone(it.key())] = Euler(Vector(it.value(), "a bone's rotation"));
            }
        }
    }

    // Builds the clip locally and stores it once all its keys have passed, then registers a motion
    // with the same name.
    void ReadClip(const json& c) {
        Require(c.is_object(), "expected an object");
        Keys(c, {"name", "loop", "interpolation", "keys"});
        AnimationClip clip;
        clip.name = Text(c, "name", true);
        Require(_clipIndex.count(clip.name) == 0, Format("clip \"{0}\" is declared twice", clip.name));
        if (const json* loop = Find(c, "loop")) {
            Require(loop->is_boolean(), "\"loop\" must be true or false");
            clip.loop = loop->get<bool>();
        }
        const std::string interpolation = Text(c, "interpolation", false);
        if (interpolation == "linear") {
            clip.interpolation = AnimationClip::Interpolation::Linear;
        } else {
            // An absent setting comes back as empty text and keeps the clip's default, Smooth.
            Require(interpolation.empty() || interpolation == "smooth", "\"interpolation\" must be smooth or linear");
        }
        const json& keys = Array(c, "keys");
        Require(!keys.empty(), "\"keys\" must hold at least one key");
        for (size_t i = 0; i < keys.size(); ++i) {
            Enter e(*this, Format("keys[{0}]", i));
            const json& k = keys[i];
            Require(k.is_object() && k.contains("t"), "a key needs \"t\"");
            AnimationClip::Key key;
            key.time = Number(k["t"], "\"t\"");
            Require(key.time >= 0.0f && key.time <= 1.0f, "\"t\" must be within 0..1");
            // Strictly increasing times keep the span between neighbouring keys above zero and let
            // Sample find its place with one forward scan.
            Require(clip.keys.empty() || key.time > clip.keys.back().time, "keys must be in increasing time");
            if (const json* base = Find(k, "pose")) {
                Require(base->is_string(), "\"pose\" must name a pose");
                auto it = _poses.find(base->get<std::string>());
                if (it == _poses.end()) Fail(Format("unknown pose \"{0}\"", base->get<std::string>()));
                key.pose = it->second;
            }
            // The overrides go into a pose of their own first, then only the parts this key names
            // are copied over the base. Copying all of it would put the base's other bones back to
            // rest.
            Pose overrides;
            ReadPoseDef(k, overrides, {"t", "pose", "hips", "bones"});
            if (Find(k, "hips")) key.pose.hipsOffset = overrides.hipsOffset;
            if (const json* bones = Find(k, "bones")) {
                for (auto it = bones->begin(); it != bones->end(); ++it) {
                    const int b = Bone(it.key());
                    key.pose.rotations[b] = overrides.rotations[b];
                }
            }
            clip.keys.push_back(key);
        }
        // Has to wait until the last key is in, since each key is compared with its successor and
        // the last with the first.
        clip.Prepare();
        _clipIndex[clip.name] = static_cast<int>(_l.clips.size());
        _l.clips.push_back(std::move(clip));
        Motion m;
        // The local clip has been moved from, so its name is taken from the stored one.
        m.name = _l.clips.back().name;
        m.clip = _clipIndex[m.name];
        AddMotion(std::move(m));
    }

    void ReadMotion(const json& o) {
        Require(o.is_object(), "expected an object");
        Keys(o, {"name", "clip", "blend1d", "blend2d", "children"});
        Motion m;
        m.name = Text(o, "name", true);
        // Clips are already registered as motions, so this also refuses a motion named like a
        // clip.
        Require(_l.FindMotion(m.name) < 0, Format("motion \"{0}\" is declared twice", m.name));
        // A "clip" entry is settled first, and blend keys beside it are not read.
        if (Find(o, "clip")) {
            m.clip = Clip(Text(o, "clip", true));
            AddMotion(std::move(m));
            return;
        }
        const bool two = Find(o, "blend2d") != nullptr;
        if (two) {
            const json& p = o["blend2d"];
            Require(p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string(),
                    "\"blend2d\" must name two parameters");
            m.kind = Motion::Kind::Blend2D;
            m.parameterX = p[0].get<std::string>();
            m.parameterY = p[1].get<std::string>();
        } else {
            m.kind = Motion::Kind::Blend1D;
            // Reached without "blend2d", so an entry that names no kind at all fails here for want
            // of "blend1d".
            m.parameterX = Text(o, "blend1d", true);
        }
        const json& children = Array(o, "children");
        // Sample reads the first child unconditionally and has room for 16 weights, hence both
        // bounds.
        Require(!children.empty() && children.size() <= 16, "\"children\" must hold 1 to 16 children");
        for (size_t i = 0; i < children.size(); ++i) {
            Enter e(*this, Format("children[{0}]", i));
            const json& c = children[i];
            Require(c.is_object() && c.contains("at"), "a child needs \"at\"");
            Keys(c, {"at", "clip", "motion"});
            Motion::Child child;
            if (two) {
                Require(c["at"].is_array() && c["at"].size() == 2, "\"at\" must be [x, y]");
                child.x = Number(c["at"][0], "\"at\"");
                child.y = Number(c["at"][1], "\"at\"");
            } else {
                child.x = Number(c["at"], "\"at\"");
                // Increasing thresholds let Sample take the first and last child as the ends of
                // the range.
                Require(m.children.empty() || child.x > m.children.back().x, "thresholds must increase");
            }
            const std::string name = Find(c, "clip") ? Text(c, "clip", true) : Text(c, "motion", true);
            // Either key is looked up among the motions, where clips are listed too. This motion
            // is added only after its children, so it cannot contain itself and no cycle can form.
            child.motion = _l.FindMotion(name);
            if (child.motion < 0) Fail(Format("unknown motion \"{0}\"", name));
            m.children.push_back(child);
        }
        AddMotion(std::move(m));
    }

    int Clip(const std::string& name) const {
        auto it = _clipIndex.find(name);
        if (it == _clipIndex.end()) Fail(Format("unknown clip \"{0}\"", name));
        return it->second;
    }
    void AddMotion(Motion m) {
        // The index is the size before the push, which is where the motion is about to land.
        _l._motionIndex[m.name] = static_cast<int>(_l.motions.size());
        _l.motions.push_back(std::move(m));
    }

    AnimationLibrary& _l;
    std::string _source;
    std::vector<std::string> _path;
    // Needed only during loading: keys copy the poses they name, so the finished library holds no
    // link to them.
    std::unordered_map<std::string, Pose> _poses;
    std::unordered_map<std::string, int> _clipIndex;
};

std::shared_ptr<const AnimationLibrary> AnimationLibrary::Parse(std::string_view text, const std::string& source) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw DataError(Format("{0}: not valid JSON: {1}", source, e.what()));
    }
    auto library = std::make_shared<AnimationLibrary>();
    // A failed check throws DataError out of Read, so a half-filled library is never returned.
    AnimationLibraryReader(*library, source).Read(root);
    return library;
}

std::shared_ptr<const AnimationLibrary> AnimationLibrary::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(Format("{0}: cannot be read", path.string()));
    std::stringstream text;
    text << in.rdbuf();
    // Messages about the content name just the file, while the one for an unreadable file gives
    // the whole path.
    return Parse(text.str(), path.filename().string());
}

}  // namespace engine
