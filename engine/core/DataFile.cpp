/*
 * Reads a whole file into memory under a size limit and reports a failure as a status with a short
 * text. The file type is checked by name before the open and again on the open descriptor, and the
 * size first from fstat and then against the bytes read. The throwing variant wraps the quiet one.
 */
#include "engine/core/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Errors.h"
#include "engine/core/FileDescriptor.h"
#include "engine/core/Format.h"

namespace engine {

namespace {

DataFileRead Fail(DataFileStatus status, std::string problem) {
    DataFileRead result;
    result.status = status;
    result.problem = std::move(problem);
    return result;
}

}  // namespace

// Picks the largest unit that divides the count evenly, so nothing is rounded: 1536 is above 1 KiB
// but leaves 512 over, and prints as "1536 bytes".
std::string ByteSizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) return Format("{0} MiB", bytes >> 20);
    if (bytes >= (std::size_t{1} << 10) && bytes % (std::size_t{1} << 10) == 0) return Format("{0} KiB", bytes >> 10);
    return Format("{0} bytes", bytes);
}

DataFileRead TryReadDataFile(const std::filesystem::path& file, std::size_t maxBytes) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        // Copied at once, since later library calls may change errno. ENOTDIR means a part of the
        // path is not a folder, which counts as missing too.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return Fail(DataFileStatus::Missing, "no such file");
        return Fail(DataFileStatus::Unreadable, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) return Fail(DataFileStatus::NotRegular, "not a regular file");
    // O_NONBLOCK: should the name have been swapped for a pipe since the check, the open returns
    // at once instead of waiting for a writer, and the check on the open file below refuses it.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return Fail(DataFileStatus::Missing, "no such file");
        return Fail(DataFileStatus::Unreadable, std::strerror(error));
    }
    if (::fstat(fd.Get(), &info) != 0) return Fail(DataFileStatus::Unreadable, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return Fail(DataFileStatus::NotRegular, "not a regular file");
    const std::string tooLarge = Format("larger than {0}", ByteSizeText(maxBytes));
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return Fail(DataFileStatus::TooLarge, tooLarge);

    DataFileRead result;
    // The size check above bounds this reservation by maxBytes.
    result.text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        // A signal can interrupt the read before any byte arrives, which is no failure, so it is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(DataFileStatus::Unreadable, std::strerror(errno));
        if (got == 0) break;
        // The file may grow while it is read; the limit holds for what is read, not what was stat'ed.
        if (result.text.size() + static_cast<std::size_t>(got) > maxBytes) return Fail(DataFileStatus::TooLarge, tooLarge);
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
    result.status = DataFileStatus::Read;
    return result;
}

std::string ReadDataFile(const std::filesystem::path& file, std::string_view name, std::string_view what,
                         std::size_t maxBytes) {
    DataFileRead read = TryReadDataFile(file, maxBytes);
    if (read.status != DataFileStatus::Read) {
        throw DataError(Format("{0}: {1} cannot be read ({2})", name, what, read.problem));
    }
    // A member of a local is not moved implicitly on return; without std::move the text would be
    // copied.
    return std::move(read.text);
}

}  // namespace engine
