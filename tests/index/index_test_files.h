// Files that the index tests write: each test gets a directory of its own, removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vx::test {

class TestFiles {
public:
    TestFiles() {
        static int made = 0;
        directory_ = std::filesystem::temp_directory_path() /
                     ("vantorix-index-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::filesystem::create_directories(directory_);
    }
    ~TestFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    TestFiles(const TestFiles&) = delete;
    TestFiles& operator=(const TestFiles&) = delete;

    std::string path(const std::string& name) const { return (directory_ / name).string(); }

    // Writes the bytes as the named file, replacing it; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

private:
    std::filesystem::path directory_;
};

inline void put16(std::string& image, size_t offset, uint16_t value) {
    image[offset] = static_cast<char>(value & 0xff);
    image[offset + 1] = static_cast<char>(value >> 8);
}

inline void put32(std::string& image, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace vx::test
