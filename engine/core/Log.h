#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogRecord {
    LogLevel level;
    std::string message;
};

// The one logger for warnings and errors. Writes to stderr and keeps the records in memory so
// tests can read what was reported. Main thread only.
class Log {
public:
    static Log& Instance();

    static void Info(std::string_view message) { Instance().Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Instance().Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Instance().Write(LogLevel::Error, message); }

    void Write(LogLevel level, std::string_view message);

    const std::vector<LogRecord>& Records() const { return _records; }
    void Clear() { _records.clear(); }
    // True when any record at `level` contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;

    // Tests and the headless simulator silence stderr; the records are still kept.
    void SetEcho(bool echo) { _echo = echo; }
    // Info records are echoed only when verbose.
    void SetVerbose(bool verbose) { _verbose = verbose; }

private:
    Log() = default;
    std::vector<LogRecord> _records;
    bool _echo = true;
    bool _verbose = false;
    static constexpr size_t kMaxRecords = 4096;
};

}  // namespace engine
