#pragma once
// The benchmarks' program-file writer: a temporary file beside the target renamed over it,
// unflushed, so their figures time the format code and not the disk.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "programs/Archive.h"

namespace Bench {

inline bool WriteProgramFileForBench(const std::string& path, const std::string& bytes, std::string& error)
{
    static const unsigned salt = std::random_device()();
    static std::atomic<unsigned> counter{0};
    const std::string temp = path + ".tmp" + std::to_string(salt) + "-" + std::to_string(counter++);
    std::error_code ec;
    if (FILE* f = std::fopen(temp.c_str(), "wbx")) {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) == 0 && written) {
            std::filesystem::rename(temp, path, ec);
            if (!ec)
                return true;
        }
    }
    error = "cannot write " + path;
    std::filesystem::remove(temp, ec);
    return false;
}

inline void InstallProgramFileWriterForBench() { Programs::SetProgramFileWriter(&WriteProgramFileForBench); }

}  // namespace Bench
