#pragma once

#include "engine/storage/PreferenceValue.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Points inside a save at which a test can make the save stop as if the process had died there.
enum class SaveStage {
    TempPartlyWritten,  // half of the new contents are in the temporary file
    TempWritten,        // the temporary file is complete and synced, but not yet renamed
};

// The preferences file on disk: a flat, human-readable JSON object, {"key": value}, where a JSON
// integer is an int, a number with a decimal point or exponent is a float and a string is a string.
//
// Writing never leaves a half-written file under the real name: the new contents go to a temporary
// file next to it, which is flushed to the disk and then renamed over the target (rename replaces
// atomically on POSIX file systems); the directory is synced afterwards so that the rename itself
// survives a power cut. A crash at any point leaves either the previous file or the new one.
class PreferenceFile {
public:
    enum class LoadStatus {
        Loaded,      // the file was read
        Missing,     // there is no file yet: an empty store
        MovedAside,  // the file was not readable JSON and now sits under BackupPath()
        Refused,     // the file exists but could not be read or moved aside; it must not be written
    };

    struct LoadResult {
        LoadStatus status = LoadStatus::Missing;
        PreferenceEntries entries;
        std::filesystem::path backup;  // set when MovedAside
    };

    explicit PreferenceFile(std::filesystem::path file);

    const std::filesystem::path& Path() const { return _file; }
    std::filesystem::path TempPath() const;

    // Reads the file. Reports through engine::Log everything that is not a plain load or a missing
    // file, naming the file (and the backup when the file is moved aside).
    LoadResult Load() const;

    // Replaces the file with `entries`. False (with an error logged) when the disk refused; the
    // previous file is then untouched. `crashAt` stops the save at that stage without cleaning up.
    bool Write(const PreferenceEntries& entries, std::optional<SaveStage> crashAt = std::nullopt) const;

    static std::string Serialize(const PreferenceEntries& entries);

private:
    std::filesystem::path NextBackupPath() const;

    std::filesystem::path _file;
};

}  // namespace engine
