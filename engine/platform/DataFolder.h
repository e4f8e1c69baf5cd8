#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileRequest.h"

namespace engine {

// The game's read-only data folder ("assets"). Looked up, first match wins:
//   1. an explicit override (a command-line option, or the LOAMLINE_DATA_DIR environment variable);
//   2. "assets" next to the executable (installed and packaged builds);
//   3. the source tree's assets folder, baked in at configure time (development builds run from
//      the build directory).
class DataFolder {
public:
    // Resolves once; an empty override falls through to the environment and the other places.
    // Logs a warning and returns an empty path when no candidate exists.
    static std::filesystem::path Resolve(const std::filesystem::path& overridePath = {});

    // The candidates in the order they are tried (for messages and tests).
    static std::vector<std::filesystem::path> Candidates(const std::filesystem::path& overridePath = {});

    // The folder the executable is in; empty when the system cannot say.
    static std::filesystem::path ExecutableFolder();
    // Where the game keeps what it can rebuild (built collision trees): "cache" in the per-user
    // folder the platform gives the game; empty when there is none.
    static std::filesystem::path UserCacheFolder();

    explicit DataFolder(std::filesystem::path root) : _root(std::move(root)) {}
    const std::filesystem::path& Root() const { return _root; }
    std::filesystem::path Path(const std::string& relative) const { return _root / relative; }
    bool Exists(const std::string& relative) const;
    // Whole file as bytes; nullopt (and a warning naming the file) when it cannot be read.
    std::optional<std::string> ReadFile(const std::string& relative) const;
    // The same as a request; a failure is in Error() (naming the file) rather than the log.
    std::shared_ptr<FileRequest> Request(const std::string& relative) const;

private:
    std::filesystem::path _root;
};

}  // namespace engine
