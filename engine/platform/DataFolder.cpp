/*
 * Picks the data root by building an ordered candidate list and taking the first entry that is a
 * directory, then reads files beneath that root. ReadFile and Request share one reading helper and
 * differ in where a failure goes: ReadFile logs it, Request stores it in the returned object.
 */
#include "engine/platform/DataFolder.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/core/DataFile.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

fs::path DataFolder::ExecutableFolder() {
    // SDL_GetBasePath needs no SDL_Init and knows each platform's way of asking.
    char* base = SDL_GetBasePath();
    // Candidates leaves the executable's folder out when this is empty.
    if (!base) return {};
    fs::path folder(base);
    SDL_free(base);
    return folder;
}

std::vector<fs::path> DataFolder::Candidates(const fs::path& overridePath) {
    std::vector<fs::path> out;
    // The override and the environment variable exclude each other: with an override given, the
    // variable is not consulted even if the override turns out not to exist. A variable set to ""
    // counts as unset.
    if (!overridePath.empty()) {
        out.push_back(overridePath);
    } else if (const char* env = std::getenv("LOAMLINE_DATA_DIR"); env && *env) {
        out.emplace_back(env);
    }
    if (fs::path exe = ExecutableFolder(); !exe.empty()) out.push_back(exe / "assets");
#ifdef LOAMLINE_ASSETS_DIR
    out.emplace_back(LOAMLINE_ASSETS_DIR);
#endif
    return out;
}

// SDL_GetPrefPath creates the per-user folder itself, but "cache" is only appended to the path
// here, not created.
fs::path DataFolder::UserCacheFolder() {
    char* path = SDL_GetPrefPath("Loamline", "Loamline");
    if (!path) return {};
    fs::path folder = fs::path(path) / "cache";
    SDL_free(path);
    return folder;
}

fs::path DataFolder::Resolve(const fs::path& overridePath) {
    std::vector<fs::path> candidates = Candidates(overridePath);
    std::error_code ec;
    for (const fs::path& c : candidates) {
        // The error_code overload makes a candidate that cannot be examined count as no match
        // instead of throwing.
        if (fs::is_directory(c, ec)) return c;
    }
    std::string tried;
    for (const fs::path& c : candidates) tried += (tried.empty() ? "" : ", ") + c.string();
    Log::Warning(Format("No data folder found (tried: {0})", tried));
    return {};
}

bool DataFolder::Exists(const std::string& relative) const {
    std::error_code ec;
    // With an empty root, Path would give a bare relative path that resolves against the working
    // directory, so that case is answered first.
    return !_root.empty() && fs::exists(Path(relative), ec);
}

namespace {

std::optional<std::string> Slurp(const fs::path& path, std::string& problem) {
    DataFileRead read = TryReadDataFile(path);
    if (read.status != DataFileStatus::Read) {
        problem = read.problem;
        return std::nullopt;
    }
    // A member of a local is not moved implicitly on return; without std::move the whole file
    // would be copied.
    return std::move(read.text);
}

}  // namespace

std::optional<std::string> DataFolder::ReadFile(const std::string& relative) const {
    std::string problem;
    auto text = Slurp(Path(relative), problem);
    if (!text) Log::Warning(Format("Could not read data file \"{0}\" ({1})", relative, problem));
    return text;
}

std::shared_ptr<FileRequest> DataFolder::Request(const std::string& relative) const {
    auto request = std::make_shared<FileRequest>();
    std::string problem;
    request->_text = Slurp(Path(relative), problem);
    if (!request->_text) request->_error = Format("Could not read data file \"{0}\" ({1})", relative, problem);
    // Completes last, so whoever sees the request done finds its text or error already in place.
    request->_done.Complete();
    return request;
}

}  // namespace engine
