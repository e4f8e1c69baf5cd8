/*
 * Holds preferences in memory as typed values and writes them to one file some time after they
 * change. Getters read only the map, while setters pass through Put, which marks the store dirty.
 * Update, fed a running clock, turns that mark into a delayed Save and waits longer after each
 * failure. Open and Close flush pending changes before clearing the state, because clearing drops
 * the entries. A file that loading refused is never written, and with no file the store works in
 * memory alone.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {

// The JSON writer throws on invalid UTF-8, so encoding a throwaway copy applies the same rule that
// a save will. One bad string let into the map would make every later save fail at encoding, for
// all entries.
bool IsUtf8(std::string_view text) {
    try {
        PreferenceJson(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
    // An int 1 and a float 1.0 differ here, because the file writes them as "1" and "1.0" and
    // reads each back as its own type.
    if (a.index() != b.index()) return false;
    // Floats compare by their bits: -0.0 replacing 0.0 is a change worth saving.
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

}  // namespace

PreferenceStore::PreferenceStore() : _thread(std::this_thread::get_id()) {}

PreferenceStore::PreferenceStore(std::filesystem::path file, PreferenceStoreSettings settings)
    : _settings(settings), _file(std::in_place, std::move(file)), _thread(std::this_thread::get_id()) {
    Load();
}

PreferenceStore::~PreferenceStore() {
    if (_dirty && IsWritable()) Save();
}

PreferenceStore& PreferenceStore::Instance() {
    // Deliberately never destroyed: the app flushes it on quit, and a destructor running during
    // static destruction could outlive the logger it reports through.
    static PreferenceStore* s_instance = new PreferenceStore();
    return *s_instance;
}

PreferenceStore& PreferenceStore::OpenInstance(const std::filesystem::path& file) {
    PreferenceStore& store = Instance();
    store.Open(file);
    return store;
}

// The environment variable wins over the command line, which wins over the platform folder. A
// variable that is set but empty counts as unset.
std::filesystem::path PreferenceStore::ChooseFile(std::string_view commandLineFile,
                                                  const std::filesystem::path& platformFolder) {
    if (const char* fromEnvironment = std::getenv(kEnvironmentVariable); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    if (!commandLineFile.empty()) return std::filesystem::path(commandLineFile);
    return platformFolder / kFileName;
}

void PreferenceStore::Open(const std::filesystem::path& file) {
    CheckThread();
    if (IsWritable()) {
        Save();
    } else if (!_entries.empty()) {
        // In memory, or a file the store refused to overwrite: these values have nowhere to go.
        Log::Warning(Format("{0} preference(s) that could not be saved are discarded; \"{1}\" is read in "
                            "their place.",
                            _entries.size(), file.string()));
    }
    Reset();
    _file.emplace(file);
    Load();
}

void PreferenceStore::Close() {
    CheckThread();
    if (IsWritable()) Save();
    Reset();
    _file.reset();
}

// The retry delay needs no reset: Update reads it only when _failedSaves is above zero, and the
// first failure sets it afresh.
void PreferenceStore::Reset() {
    _entries.clear();
    _warned.clear();
    _writable = true;
    _dirty = false;
    _dirtySince.reset();
    _failedSaves = 0;
}

void PreferenceStore::Load() {
    PreferenceFile::LoadResult result = _file->Load();
    _entries = std::move(result.entries);
    // A missing or moved-aside file leaves the store empty but writable, so the next save creates
    // a new one.
    _writable = result.status != PreferenceFile::LoadStatus::Refused;
}

void PreferenceStore::CheckThread() const {
    assert(std::this_thread::get_id() == _thread && "the preference store is main-thread only");
}

// Null means either no entry or one of another type, and the getters answer both with the default.
// There is no conversion: a stored int 3 read through GetFloat gives the default.
template <class T>
const T* PreferenceStore::Find(std::string_view key, std::string_view wanted) const {
    CheckThread();
    auto it = _entries.find(key);
    if (it == _entries.end()) return nullptr;
    if (const T* value = std::get_if<T>(&it->second)) return value;
    // Each pair of key and wanted type warns once, so a mismatched read repeated every frame logs
    // a single line. Changing or deleting the key arms the warning again.
    if (_warned.emplace(std::string(key), std::string(wanted)).second) {
        Log::Warning(Format("Preference \"{0}\" holds {1} but was read as {2}; using the default.", key,
                            PreferenceTypeName(it->second), wanted));
    }
    return nullptr;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const int* value = Find<int>(key, "int");
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key, "float");
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(key, "string");
    return value ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Put(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity; the writer would emit null, which does not read back as a
    // float.
    if (!std::isfinite(value)) {
        Log::Warning(Format("Preference \"{0}\" was not set: {1} cannot be stored; the previous value is kept.",
                            key, value));
        return;
    }
    Put(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!IsUtf8(value)) {
        Log::Warning(Format("Preference \"{0}\" was not set: the string is not UTF-8; the previous value is kept.",
                            key));
        return;
    }
    Put(key, std::string(value));
}

void PreferenceStore::Put(std::string_view key, PreferenceValue value) {
    CheckThread();
    if (!IsUtf8(key)) {
        Log::Warning("A preference was not set: its key is not UTF-8.");
        return;
    }
    auto it = _entries.find(key);
    if (it != _entries.end()) {
        // Setting an equal value leaves the store clean, so code that sets the same value every
        // frame causes no writes.
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        _entries.emplace(std::string(key), std::move(value));
    }
    std::erase_if(_warned, [&](const auto& warned) { return warned.first == key; });
    MarkDirty();
}

bool PreferenceStore::HasKey(std::string_view key) const {
    CheckThread();
    return _entries.find(key) != _entries.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    CheckThread();
    auto it = _entries.find(key);
    if (it == _entries.end()) return;
    _entries.erase(it);
    std::erase_if(_warned, [&](const auto& warned) { return warned.first == key; });
    MarkDirty();
}

void PreferenceStore::DeleteAll() {
    CheckThread();
    if (_entries.empty()) return;
    _entries.clear();
    _warned.clear();
    MarkDirty();
}

// The clock in _dirtySince is left alone, so a steady stream of changes cannot keep postponing the
// save.
void PreferenceStore::MarkDirty() { _dirty = true; }

// True means nothing is left pending, including when nothing had changed. On failure the dirty
// mark stays, so Update tries again.
bool PreferenceStore::Save() {
    CheckThread();
    if (!_dirty) return true;
    if (!_file) {
        // In memory: there is nowhere to write, and nothing is pending.
        _dirty = false;
        _dirtySince.reset();
        return true;
    }
    if (!_writable) return false;
    if (!_file->Write(_entries, _crashAt)) return false;
    _dirty = false;
    _dirtySince.reset();
    return true;
}

// With saveDelaySeconds at 1, a change first seen at 10 is saved at 11. If that fails the next try
// is at 13, and after another failure at 17, as long as kMaxRetrySeconds is at least 4.
void PreferenceStore::Update(double nowSeconds) {
    if (!_dirty) return;
    // The first frame that sees a change starts its clock; the change happened during the frame
    // before, so the save lands at most one frame later than saveDelaySeconds after it.
    if (!_dirtySince) _dirtySince = nowSeconds;
    const double delay = _failedSaves == 0 ? _settings.saveDelaySeconds : _retryDelaySeconds;
    if (nowSeconds - *_dirtySince < delay) return;
    if (Save()) {
        _failedSaves = 0;
        return;
    }
    // A disk that refused once (full, read-only) usually refuses again: back off, doubling the wait
    // up to kMaxRetrySeconds, rather than logging the same error every second.
    _retryDelaySeconds = _failedSaves == 0 ? _settings.saveDelaySeconds * 2.0
                                           : std::min(_retryDelaySeconds * 2.0, kMaxRetrySeconds);
    ++_failedSaves;
    // The longer wait counts from this attempt, not from the original change.
    _dirtySince = nowSeconds;
}

}  // namespace engine
