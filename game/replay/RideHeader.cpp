/*
 * Turns a ride's header into JSON and back. ToJson writes the fields as they are; FromJson checks
 * presence, type and range before a value is kept, and the first problem ends the read with a
 * DataError naming the file and the key. Both directions spell out the same keys and formats, so a
 * field added to one must be added to the other.
 */
#include "game/replay/RideHeader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace Scripts::Replay {

using nlohmann::json;

namespace {

// Longer names than these are no scene, version or fingerprint this game writes.
constexpr size_t kMaxTextLength = 64;
// Every riding scene lies well inside this distance of the origin (m).
constexpr float kMaxCoordinate = 100000.0f;

// Fetches single members for FromJson and sends every refusal through Fail, which gives them one
// form, such as "a.json: header.seed: missing". It holds a reference and a view, so the JSON and
// the file name must outlive it.
class HeaderReader {
public:
    HeaderReader(const json& header, std::string_view file) : _header(header), _file(file) {}

    [[noreturn]] void Fail(std::string_view key, std::string_view what) const {
        throw engine::DataError(engine::Format("{0}: header.{1}: {2}", _file, key, what));
    }

    // The key is tested first because operator[] on a const nlohmann object must not be given a
    // key the object lacks.
    const json& Member(const char* key) const {
        if (!_header.contains(key)) Fail(key, "missing");
        return _header[key];
    }

    std::string Text(const char* key) const {
        const json& v = Member(key);
        if (!v.is_string()) Fail(key, "must be a string");
        std::string s = v.get<std::string>();
        if (s.empty() || s.size() > kMaxTextLength) Fail(key, engine::Format("must be 1 to {0} characters", kMaxTextLength));
        for (char c : s) {
            // Without the cast, bytes of 0x80 and above (any non-ASCII UTF-8) would be negative
            // where char is signed, and would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') Fail(key, "must hold no control characters");
        }
        return s;
    }

    float Number(const json& v, const std::string& key, float lo, float hi) const {
        if (!v.is_number()) Fail(key, "must be a number");
        const double d = v.get<double>();
        // The range is checked on the double, before narrowing, so a value too large for a float
        // never reaches the cast.
        if (!std::isfinite(d) || d < lo || d > hi) Fail(key, engine::Format("must be from {0} to {1}", lo, hi));
        return static_cast<float>(d);
    }

    engine::Vec3 Vector(const char* key, float limit) const {
        const json& v = Member(key);
        if (!v.is_array() || v.size() != 3) Fail(key, "must be an array of 3 numbers");
        engine::Vec3 out;
        for (int i = 0; i < 3; ++i) out[i] = Number(v[static_cast<size_t>(i)], engine::Format("{0}[{1}]", key, i), -limit, limit);
        return out;
    }

private:
    const json& _header;
    std::string_view _file;
};

}  // namespace

// Also serves as the list of preferences a header must hold: FromJson walks these keys. The map is
// built on the first call and lives until the program ends, so the reference stays valid.
const std::map<std::string, float>& RideHeader::RidingPreferenceDefaults() {
    // The settings menu's own defaults: steering type, tilt and stick response.
    static const std::map<std::string, float> defaults = {
        {"ControlsType", 0.0f}, {"TiltSensitivity", 6.0f}, {"TiltDeadzone", 0.2f},
        {"StickSensitivity", 7.0f}, {"StickDeadzone", 0.3f}};
    return defaults;
}

json RideHeader::ToJson() const {
    char seedText[32];
    // Zero-padded to the fixed width FromJson demands: seed 255 becomes "00000000000000ff". As
    // text, all 64 bits survive even in tools that read JSON numbers as doubles.
    std::snprintf(seedText, sizeof seedText, "%016llx", static_cast<unsigned long long>(seed));
    json prefs = json::object();
    for (const auto& [key, value] : preferences) prefs[key] = value;
    json header{{"version", version},
                {"simulation", simulation},
                {"scene", scene},
                {"seed", seedText},
                {"start_position", {startPosition.x, startPosition.y, startPosition.z}},
                {"start_yaw_deg", startYawDegrees},
                {"start_ground_normal", {startGroundNormal.x, startGroundNormal.y, startGroundNormal.z}},
                {"preferences", prefs}};
    // Left out when empty, because the reader accepts a missing time but refuses an empty string.
    if (!recordedAt.empty()) header["recorded_at"] = recordedAt;
    return header;
}

RideHeader RideHeader::FromJson(const json& header, std::string_view file) {
    if (!header.is_object()) throw engine::DataError(engine::Format("{0}: header: must be an object", file));
    const HeaderReader r(header, file);
    RideHeader h;
    h.version = r.Text("version");
    h.simulation = r.Text("simulation");
    h.scene = r.Text("scene");
    const std::string seed = r.Text("seed");
    if (seed.size() != 16 || seed.find_first_not_of("0123456789abcdef") != std::string::npos) {
        r.Fail("seed", "must be 16 lowercase hexadecimal digits");
    }
    h.seed = std::strtoull(seed.c_str(), nullptr, 16);
    h.startPosition = r.Vector("start_position", kMaxCoordinate);
    h.startYawDegrees = r.Number(r.Member("start_yaw_deg"), "start_yaw_deg", -360.0f, 360.0f);
    h.startGroundNormal = r.Vector("start_ground_normal", 1.001f);
    const float length = engine::Magnitude(h.startGroundNormal);
    // The length decides, within 0.001: (0, 0.6, 0.8) passes, while (1, 1, 0), whose components
    // are each in range, has length 1.414 and fails.
    if (!(std::fabs(length - 1.0f) < 1e-3f)) r.Fail("start_ground_normal", "must be a unit vector");
    if (h.startGroundNormal.y <= 0.0f) r.Fail("start_ground_normal", "must point upwards");
    const json& prefs = r.Member("preferences");
    if (!prefs.is_object()) r.Fail("preferences", "must be an object");
    // A missing preference is an error and is not filled in from the defaults; keys outside this
    // list are ignored.
    for (const auto& [key, fallback] : RidingPreferenceDefaults()) {
        const std::string where = "preferences." + key;
        if (!prefs.contains(key)) r.Fail(where, "missing");
        // The settings menu's slider ranges; a stored type is 0 (touch) or 1 (tilt).
        const bool type = key == "ControlsType";
        const float value = r.Number(prefs[key], where, 0.0f, type ? 1.0f : 15.0f);
        // The range check alone would let a type of 0.5 through.
        if (type && value != 0.0f && value != 1.0f) r.Fail(where, "must be 0 or 1");
        h.preferences[key] = value;
    }
    if (header.contains("recorded_at")) h.recordedAt = r.Text("recorded_at");
    return h;
}

}  // namespace Scripts::Replay
