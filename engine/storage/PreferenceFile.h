#pragma once

#include "engine/core/DataFile.h"
#include "engine/storage/PreferenceValue.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Points inside a save at which a test can make the save stop as if the process had died there.
enum class SaveStage {
    TempPartlyWritten,  // half of the new contents are in the temporary file
    TempWritten,        // the temporary file is complete and synced, but not yet renamed
};

// The preferences file on disk: a flat, human-readable JSON object, {"key": value}, where a JSON
// integer is an int, a number with a decimal point or exponent is a float and a string is a string.
//
// Writing never leaves a half-written file under the real name: the new contents go to a newly
// created temporary file of a unique name next to it (created exclusively, so a link planted at
// that name cannot redirect the write), which gets the file's permissions, is flushed to the disk
// and then renamed over the target (rename replaces atomically on POSIX file systems); the
// directory is synced afterwards so that the rename itself survives a power cut. A crash at any
// point leaves either the previous file or the new one. A link at the path is kept and the file it
// points to is replaced; a read-only file is not replaced.
//
// Reading refuses anything that is not a regular file before opening it, and a file that is larger
// than kMaxBytes, is not JSON, or nests deeper than kMaxDepth is moved aside as unreadable.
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

    // The largest file the store reads, and the deepest nesting of a kept hand-written value.
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kRandomSuffixLength = 8;

    const std::filesystem::path& Path() const { return _file; }
    // The file a save replaces: the path itself, or the file a link there points to.
    std::filesystem::path WriteTarget() const;
    // A save writes to a new file named this followed by random characters, next to WriteTarget().
    std::string TempPrefix() const;

    // Reads the file. Reports through engine::Log everything that is not a plain load or a missing
    // file, naming the file (and the backup when the file is moved aside).
    LoadResult Load() const;

    // Replaces the file with `entries`. False (with an error logged) when the disk refused; the
    // previous file is then untouched. `crashAt` stops the save at that stage without cleaning up.
    bool Write(const PreferenceEntries& entries, std::optional<SaveStage> crashAt = std::nullopt) const;

    static std::string Serialize(const PreferenceEntries& entries);
    // Parses the file's text with the store's limits; DataError naming `source`, element and fault.
    static PreferenceJson Parse(std::string_view text, std::string_view source);
    static DataLimits Limits();
    // The entries of a parsed file's top-level object, as Load() gives them.
    static PreferenceEntries ToEntries(const PreferenceJson& document);

private:
    std::filesystem::path NextBackupPath() const;
    void RemoveStaleTemporaries(const std::filesystem::path& directory, const std::filesystem::path& keep) const;

    std::filesystem::path _file;
};

}  // namespace engine
