#pragma once
// Helpers shared by the program tests: hex strings and scratch files.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ProgramTest {

inline std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t first, size_t count)
{
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(first),
                                bytes.begin() + static_cast<long>(first + count));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed at the end.
class CScratchDir {
public:
    CScratchDir()
    {
        static int counter = 0;
        static const unsigned salt = std::random_device()();
        m_path = std::filesystem::temp_directory_path() /
                 ("vask-programs-" + std::to_string(salt) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~CScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace ProgramTest
