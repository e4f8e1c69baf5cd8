#pragma once

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed with everything in it when the
// test ends. mkdtemp makes the name unique, so tests can run in parallel processes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "loamline-storage-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("could not create a temporary folder");
        _path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

    // File names in the folder that start with `prefix`.
    std::vector<std::string> Names(const std::string& prefix = {}) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_path)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        return names;
    }

private:
    std::filesystem::path _path;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Each test gets its own folder and a quiet logger with no records from earlier tests.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Instance().SetEcho(false);
        engine::Log::Instance().Clear();
    }
    std::filesystem::path File() const { return _folder / "prefs.json"; }

    TempFolder _folder;
};
