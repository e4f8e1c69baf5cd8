#include "engine/storage/PreferenceFile.h"

#include "engine/core/DataJson.h"
#include "engine/core/Errors.h"
#include "engine/core/FileDescriptor.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <climits>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A rename is durable only once the directory entry itself reaches the disk.
bool SyncDirectory(const std::filesystem::path& directory, std::string& problem) {
    const std::filesystem::path dir = directory.empty() ? std::filesystem::path(".") : directory;
    FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) {
        problem = ErrnoText(errno);
        return false;
    }
    // Some file systems cannot sync a directory and say so with EINVAL; there is nothing more to do.
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) {
        problem = ErrnoText(errno);
        return false;
    }
    return true;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::string RandomSuffix() {
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 s_generator{std::random_device{}() ^
                                       static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::string suffix(PreferenceFile::kRandomSuffixLength, '0');
    for (char& c : suffix) c = kDigits[s_generator() % (sizeof kDigits - 1)];
    return suffix;
}

PreferenceValue ToValue(const PreferenceJson& json) {
    if (json.is_string()) return json.get<std::string>();
    if (json.is_number_float()) return json.get<float>();
    if (json.is_number_unsigned()) {
        std::uint64_t u = json.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
    } else if (json.is_number_integer()) {
        std::int64_t i = json.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
    }
    return json;
}

}  // namespace

PreferenceFile::PreferenceFile(std::filesystem::path file) : _file(std::move(file)) {}


std::filesystem::path PreferenceFile::NextBackupPath() const {
    const std::string base = _file.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path candidate = base;
    for (int n = 2; std::filesystem::exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

PreferenceFile::LoadResult PreferenceFile::Load() const {
    LoadResult result;
    const std::string file = _file.string();

    // The file is checked before it is opened: a named pipe at this path would block the open and
    // a device (/dev/zero) would never end.
    DataFileRead read = TryReadDataFile(_file, kMaxBytes);
    std::string problem;
    switch (read.status) {
        case DataFileStatus::Read: break;
        case DataFileStatus::Missing: return result;
        case DataFileStatus::TooLarge: problem = read.problem; break;
        case DataFileStatus::NotRegular:
            Log::Error(Format("Preferences file \"{0}\" is not a regular file; preferences are kept in memory "
                              "only and it will not be overwritten.",
                              file));
            result.status = LoadStatus::Refused;
            return result;
        case DataFileStatus::Unreadable:
            Log::Error(Format("Preferences file \"{0}\" could not be read ({1}); preferences are kept in "
                              "memory only and the file will not be overwritten.",
                              file, read.problem));
            result.status = LoadStatus::Refused;
            return result;
    }

    PreferenceJson document;
    if (problem.empty()) {
        try {
            document = Parse(read.text, _file.filename().string());
        } catch (const DataError& e) {
            problem = e.what();
        }
    }

    if (problem.empty() && !document.is_object()) {
        problem = Format("its top level is {0}, not an object", document.type_name());
    }

    if (!problem.empty()) {
        // Never overwrite what the player had: the unreadable file moves aside under a dated name
        // and the store starts from defaults, so a later save cannot destroy it.
        const std::filesystem::path backup = NextBackupPath();
        std::error_code error;
        std::filesystem::rename(_file, backup, error);
        if (error) {
            Log::Error(Format("Preferences file \"{0}\" could not be read ({1}) and could not be moved to "
                              "\"{2}\" ({3}); preferences are kept in memory only and the file will not "
                              "be overwritten.",
                              file, problem, backup.string(), error.message()));
            result.status = LoadStatus::Refused;
            return result;
        }
        std::string syncProblem;
        SyncDirectory(_file.parent_path(), syncProblem);
        Log::Warning(Format("Preferences file \"{0}\" could not be read ({1}); moved it to \"{2}\" and "
                            "started from defaults.",
                            file, problem, backup.string()));
        result.status = LoadStatus::MovedAside;
        result.backup = backup;
        return result;
    }

    result.entries = ToEntries(document);
    for (const auto& [key, value] : result.entries) {
        if (std::holds_alternative<PreferenceJson>(value)) {
            Log::Warning(Format("Preference \"{0}\" in \"{1}\" holds {2}, which the store does not read; it is "
                                "kept unchanged.",
                                key, file, PreferenceTypeName(value)));
        }
    }
    result.status = LoadStatus::Loaded;
    return result;
}

PreferenceEntries PreferenceFile::ToEntries(const PreferenceJson& document) {
    PreferenceEntries entries;
    for (const auto& item : document.items()) entries.emplace(item.key(), ToValue(item.value()));
    return entries;
}

std::string PreferenceFile::Serialize(const PreferenceEntries& entries) {
    // One entry a line; a kept hand-written value (an array, an object) stays on its line, compact,
    // so the file grows with its contents and not with their nesting.
    std::string text = "{";
    for (const auto& entry : entries) {
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += PreferenceJson(entry.first).dump() + ": ";
        // The float writer always prints a decimal point or an exponent ("1.0", "1e-07"), which
        // is what keeps a float a float when the file is read back.
        text += std::visit([](const auto& v) { return PreferenceJson(v).dump(); }, entry.second);
    }
    text += entries.empty() ? "}\n" : "\n}\n";
    return text;
}

PreferenceJson PreferenceFile::Parse(std::string_view text, std::string_view source) {
    return ParseDataJson<PreferenceJson>(text, source, Limits());
}

DataLimits PreferenceFile::Limits() {
    DataLimits limits;
    limits.maxBytes = kMaxBytes;
    limits.maxDepth = kMaxDepth;
    return limits;
}

std::filesystem::path PreferenceFile::WriteTarget() const {
    // A link at the preferences path is kept: the new contents replace the file it points to.
    std::filesystem::path target = _file;
    std::error_code error;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, error); ++hops) {
        std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

std::string PreferenceFile::TempPrefix() const { return WriteTarget().filename().string() + ".tmp-"; }

bool PreferenceFile::Write(const PreferenceEntries& entries, std::optional<SaveStage> crashAt) const {
    const std::string file = _file.string();
    auto fail = [&](std::string_view what, const std::string& why) {
        Log::Error(Format("Could not save preferences to \"{0}\": {1} ({2}); the previous file is unchanged.",
                          file, what, why));
        return false;
    };

    std::string text;
    try {
        text = Serialize(entries);
    } catch (const nlohmann::json::exception& e) {
        return fail("encoding failed", e.what());
    }
    // What the next start could not read back is not written: it would only be moved aside then.
    try {
        Parse(text, _file.filename().string());
    } catch (const DataError& e) {
        return fail("the contents would not read back", e.what());
    }

    const std::filesystem::path target = WriteTarget();
    const std::filesystem::path directory = target.parent_path();
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error) return fail(Format("creating the folder \"{0}\" failed", directory.string()), error.message());
    }

    // The file keeps its permissions; one the player made read-only is not replaced.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return fail("it is not a regular file", "refused");
    // Mode bits first: with no write bit set the file is meant to stay as it is, even for a user
    // (root) whom the system would let write it.
    if (exists && (existing.st_mode & 0222) == 0) return fail("the file is read-only", "no write permission is set");
    if (exists && ::access(target.c_str(), W_OK) != 0) return fail("the file is read-only", ErrnoText(errno));

    // A name nobody else has, created here and now: O_EXCL refuses anything already at the name,
    // a link planted there included, so the write can only land in a file of our own.
    std::filesystem::path temp;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temp = directory / (TempPrefix() + RandomSuffix());
        descriptor = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    FileDescriptor fd(descriptor);
    if (!fd.Valid()) return fail(Format("creating \"{0}\" failed", temp.string()), ErrnoText(errno));

    if (crashAt == SaveStage::TempPartlyWritten) {
        WriteAll(fd.Get(), text.data(), text.size() / 2);
        return false;
    }

    auto failAndRemove = [&](std::string_view what) {
        const int error = errno;
        if (fd.Valid()) fd.Close();
        ::unlink(temp.c_str());
        return fail(Format("{0} \"{1}\" failed", what, temp.string()), ErrnoText(error));
    };
    if (exists && ::fchmod(fd.Get(), existing.st_mode & 07777) != 0) return failAndRemove("setting the mode of");
    if (!WriteAll(fd.Get(), text.data(), text.size())) return failAndRemove("writing");
    if (::fsync(fd.Get()) != 0) return failAndRemove("flushing");
    if (fd.Close() != 0) return failAndRemove("closing");

    if (crashAt == SaveStage::TempWritten) return false;

    if (::rename(temp.c_str(), target.c_str()) != 0) return failAndRemove("renaming");
    RemoveStaleTemporaries(directory, temp);

    std::string syncProblem;
    if (!SyncDirectory(directory, syncProblem)) {
        // The new file is in place; only its survival of a power cut in the next moments is in doubt.
        Log::Warning(Format("Saved preferences to \"{0}\" but could not sync its folder ({1}).", file, syncProblem));
    }
    return true;
}

void PreferenceFile::RemoveStaleTemporaries(const std::filesystem::path& directory,
                                            const std::filesystem::path& keep) const {
    // Left by a save that was cut short (the process killed between creating and renaming).
    const std::string prefix = TempPrefix();
    std::error_code error;
    const std::filesystem::path folder = directory.empty() ? std::filesystem::path(".") : directory;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + kRandomSuffixLength || name.rfind(prefix, 0) != 0) continue;
        if (entry.path().filename() == keep.filename()) continue;
        // unlink removes a link itself, never what it points to.
        ::unlink(entry.path().c_str());
    }
}

}  // namespace engine
