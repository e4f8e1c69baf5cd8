#include "engine/storage/PreferenceFile.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Closes on every exit path so that an early return cannot leak the descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return _fd; }
    bool Valid() const { return _fd >= 0; }
    // Returns close()'s own result: on some file systems a deferred write error only shows here.
    int Close() {
        int result = ::close(_fd);
        _fd = -1;
        return result;
    }

private:
    int _fd;
};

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
    Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

std::filesystem::path PreferenceFile::TempPath() const {
    std::filesystem::path temp = _file;
    temp += ".tmp";
    return temp;
}

std::filesystem::path PreferenceFile::NextBackupPath() const {
    const std::string base = _file.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path candidate = base;
    for (int n = 2; std::filesystem::exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

PreferenceFile::LoadResult PreferenceFile::Load() const {
    LoadResult result;
    const std::string file = _file.string();

    Descriptor fd(::open(_file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        // ENOTDIR: a folder on the way is a plain file, so this file cannot exist either; the save
        // will report why it cannot be created.
        if (errno == ENOENT || errno == ENOTDIR) return result;
        Log::Error(Format("Preferences file \"{0}\" could not be opened ({1}); preferences are kept in "
                          "memory only and the file will not be overwritten.",
                          file, ErrnoText(errno)));
        result.status = LoadStatus::Refused;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Log::Error(Format("Preferences file \"{0}\" is not a regular file; preferences are kept in memory "
                          "only and it will not be overwritten.",
                          file));
        result.status = LoadStatus::Refused;
        return result;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Log::Error(Format("Preferences file \"{0}\" could not be read ({1}); preferences are kept in "
                              "memory only and the file will not be overwritten.",
                              file, ErrnoText(errno)));
            result.status = LoadStatus::Refused;
            return result;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    fd.Close();

    PreferenceJson document;
    std::string problem;
    try {
        document = PreferenceJson::parse(text);
    } catch (const nlohmann::json::exception& e) {
        problem = e.what();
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

    for (const auto& item : document.items()) {
        PreferenceValue value = ToValue(item.value());
        if (std::holds_alternative<PreferenceJson>(value)) {
            Log::Warning(Format("Preference \"{0}\" in \"{1}\" holds {2}, which the store does not read; it is "
                                "kept unchanged.",
                                item.key(), file, PreferenceTypeName(value)));
        }
        result.entries.emplace(item.key(), std::move(value));
    }
    result.status = LoadStatus::Loaded;
    return result;
}

std::string PreferenceFile::Serialize(const PreferenceEntries& entries) {
    PreferenceJson document = PreferenceJson::object();
    for (const auto& [key, value] : entries) {
        std::visit([&](const auto& v) { document[key] = v; }, value);
    }
    // The float writer always prints a decimal point or an exponent ("1.0", "1e-07"), which is
    // what keeps a float a float when the file is read back.
    return document.dump(2) + "\n";
}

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

    const std::filesystem::path directory = _file.parent_path();
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error) return fail(Format("creating the folder \"{0}\" failed", directory.string()), error.message());
    }

    const std::filesystem::path temp = TempPath();
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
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
    if (!WriteAll(fd.Get(), text.data(), text.size())) return failAndRemove("writing");
    if (::fsync(fd.Get()) != 0) return failAndRemove("flushing");
    if (fd.Close() != 0) return failAndRemove("closing");

    if (crashAt == SaveStage::TempWritten) return false;

    if (::rename(temp.c_str(), _file.c_str()) != 0) return failAndRemove("renaming");

    std::string syncProblem;
    if (!SyncDirectory(directory, syncProblem)) {
        // The new file is in place; only its survival of a power cut in the next moments is in doubt.
        Log::Warning(Format("Saved preferences to \"{0}\" but could not sync its folder ({1}).", file, syncProblem));
    }
    return true;
}

}  // namespace engine
