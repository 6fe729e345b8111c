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

// Bits first .. first + count - 1 of a payload, most significant first, read
// without the archive's accessor.
inline uint64_t PlainBits(const std::vector<uint8_t>& p, int first, int count)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) {
        const int b = first + i;
        v = (v << 1) | ((p[static_cast<size_t>(b / 8)] >> (7 - b % 8)) & 1u);
    }
    return v;
}

// Writes the low count bits of v at bit first, most significant first.
inline void PutPlainBits(std::vector<uint8_t>& p, int first, int count, uint64_t v)
{
    for (int i = 0; i < count; ++i) {
        const int b = first + i;
        const auto mask = static_cast<uint8_t>(0x80u >> (b % 8));
        const bool on = (v >> (count - 1 - i)) & 1u;
        p[static_cast<size_t>(b / 8)] = static_cast<uint8_t>(on ? p[static_cast<size_t>(b / 8)] | mask
                                                                : p[static_cast<size_t>(b / 8)] & ~mask);
    }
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
