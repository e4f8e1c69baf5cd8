#pragma once

#include "engine/storage/PreferenceFile.h"
#include "engine/storage/PreferenceValue.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace engine {

struct PreferenceStoreSettings {
    // Time from the first unsaved change to the batched save (s). Long enough that dragging a slider
    // does not rewrite the file every frame, short enough that a crash loses at most a moment.
    double saveDelaySeconds = 1.0;
};

// The key-value preference store: ints, floats and strings under string keys, kept in a
// human-readable JSON file (see PreferenceFile). Reads take a default; a value of another type
// under the key reads as the default with a warning.
//
// Writes are batched: a setter only marks the store dirty, Update() (once per frame) saves once the
// oldest unsaved change is saveDelaySeconds old, and Flush() saves at once. The app calls Flush()
// when it loses focus, is sent to the background or quits, because a phone may end a backgrounded
// game without another frame. Nothing is written while nothing changed.
//
// Values the file cannot hold exactly are refused with a warning and the previous value is kept:
// NaN and infinite floats (JSON has no literal for them, and a non-finite marker position or volume
// is a fault upstream that should not survive a restart) and strings or keys that are not UTF-8.
//
// Main thread only.
class PreferenceStore {
public:
    // The file name inside the platform's per-user preferences folder.
    static constexpr const char* kFileName = "prefs.json";
    // A preferences file named here wins over every other choice, so tests and tools can point a
    // run of the game at their own file.
    static constexpr const char* kEnvironmentVariable = "LOAMLINE_PREFS";

    // An in-memory store that never touches the disk.
    PreferenceStore();
    // A store backed by `file`, read now. A missing file is an empty store.
    explicit PreferenceStore(std::filesystem::path file, PreferenceStoreSettings settings = {});
    // Saves pending changes.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The process-wide store the game reads and writes. In memory (never written) until
    // OpenInstance() points it at a file; the object stays the same, so references remain valid.
    static PreferenceStore& Instance();
    static PreferenceStore& OpenInstance(const std::filesystem::path& file);

    // The file the app should open: $LOAMLINE_PREFS if set, else the --prefs argument if given,
    // else kFileName inside the platform's preferences folder.
    static std::filesystem::path ChooseFile(std::string_view commandLineFile,
                                            const std::filesystem::path& platformFolder);

    // Saves what this store holds (if it is backed by a file), then reads `file` in its place.
    void Open(const std::filesystem::path& file);
    // Saves what this store holds (if it is backed by a file) and turns it into an empty in-memory
    // store; for the app's shutdown and for tests that opened the process-wide store.
    void Close();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes now if anything changed since the last save. False when the write failed or the file
    // is one the store refused to overwrite (both already reported); the changes stay pending.
    bool Save();
    // Once per frame with the app's real (unscaled) clock.
    void Update(double nowSeconds);
    // Saves immediately if dirty; the same as Save().
    bool Flush() { return Save(); }

    bool IsDirty() const { return _dirty; }
    // False for an in-memory store and for one whose file could not be read or moved aside.
    bool IsWritable() const { return _file.has_value() && _writable; }
    // Empty for an in-memory store.
    std::filesystem::path File() const { return _file ? _file->Path() : std::filesystem::path(); }
    const PreferenceStoreSettings& Settings() const { return _settings; }

    // Makes every later save stop at `stage` as a crash there would, until cleared with nullopt.
    void SimulateCrashForTesting(std::optional<SaveStage> stage) { _crashAt = stage; }

private:
    template <class T>
    const T* Find(std::string_view key, std::string_view wanted) const;
    void Put(std::string_view key, PreferenceValue value);
    void MarkDirty();
    void Load();
    void Reset();
    void CheckThread() const;

    PreferenceStoreSettings _settings;
    std::optional<PreferenceFile> _file;
    PreferenceEntries _entries;
    bool _writable = true;
    bool _dirty = false;
    std::optional<double> _dirtySince;
    std::optional<SaveStage> _crashAt;
    int _failedSaves = 0;
    double _retryDelaySeconds = 0.0;
    static constexpr double kMaxRetrySeconds = 60.0;
    // (key, type asked for) already warned about, so a read every frame warns once, not per frame.
    mutable std::set<std::pair<std::string, std::string>, std::less<>> _warned;
    std::thread::id _thread;
};

}  // namespace engine
