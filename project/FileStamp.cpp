#include "project/FileStamp.h"

#include <vector>

#include "kivo/filesystem/InputFile.h"
#include "project/FileReader.h"

namespace Project {

SFileStamp StampFile(const wxString& path)
{
    SFileStamp stamp;
    const Kivo::FileSystem::SInputFile check = Kivo::FileSystem::CheckInputFile(path, kMaxProjectFileBytes);
    if (check.result == Kivo::FileSystem::EInputFile::kMissing) {
        return stamp;
    }
    stamp.m_exists = true;
    std::vector<uint8_t> bytes;
    wxString error;
    if (!Kivo::FileSystem::ReadInputFile(path, kMaxProjectFileBytes, bytes, error)) {
        return stamp;
    }
    stamp.m_readable = true;
    stamp.m_size = bytes.size();
    uint64_t hash = 14695981039346656037ull;
    for (const uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    stamp.m_hash = hash;
    return stamp;
}

}  // namespace Project
