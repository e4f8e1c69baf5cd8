#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Limits for reading files that come from outside the program (rides, definitions, animators,
// preferences, anything in the data folder). Every such file is small; one far larger than these
// is a mistake or an attack, and reading it whole would exhaust memory.
struct DataLimits {
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{16} << 20;  // 16 MiB
    static constexpr int kDefaultMaxDepth = 64;                            // nested arrays and objects

    std::size_t maxBytes = kDefaultMaxBytes;
    int maxDepth = kDefaultMaxDepth;
};

// What reading a data file found.
enum class DataFileStatus {
    Read,        // the text is in `text`
    Missing,     // there is no such file (or a folder on the way is missing)
    NotRegular,  // a folder, a pipe, a device: refused before opening, so reading cannot block
    TooLarge,    // larger than the limit
    Unreadable,  // the system refused to open or read it
};

struct DataFileRead {
    DataFileStatus status = DataFileStatus::Missing;
    std::string text;
    std::string problem;  // what went wrong, for messages ("not a regular file", "larger than 16 MiB")
};

// Reads a whole file, refusing anything that is not a regular file before it is opened (a named
// pipe would block the open, /dev/zero never ends) and stopping at `maxBytes`. Symbolic links are
// followed. Never throws.
DataFileRead TryReadDataFile(const std::filesystem::path& file, std::size_t maxBytes = DataLimits::kDefaultMaxBytes);

// The same, throwing DataError "<name>: <what> cannot be read (<problem>)" for anything but Read.
// `name` stands for the file in the message.
std::string ReadDataFile(const std::filesystem::path& file, std::string_view name, std::string_view what,
                         std::size_t maxBytes = DataLimits::kDefaultMaxBytes);

// "16 MiB", "512 KiB", "300 bytes".
std::string ByteSizeText(std::size_t bytes);

}  // namespace engine
