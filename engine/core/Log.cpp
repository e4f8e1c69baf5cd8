/*
 * Keeps log records in memory and echoes them to stderr. Recording comes before the echo checks,
 * so a silenced message can still be found.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

Log& Log::Instance() {
    static Log s_log;
    return s_log;
}

void Log::Write(LogLevel level, std::string_view message) {
    // At 4096 records the oldest 2048 go in one step, so the remaining ones are not shifted on
    // each write.
    if (_records.size() >= kMaxRecords) _records.erase(_records.begin(), _records.begin() + kMaxRecords / 2);
    _records.push_back({level, std::string(message)});
    if (!_echo) return;
    if (level == LogLevel::Info && !_verbose) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

bool Log::Contains(LogLevel level, std::string_view fragment) const {
    for (const LogRecord& r : _records) {
        if (r.level == level && r.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
