/*
 * Builds a stamp of a file on disk by hashing its bytes while they are read, for comparison with a
 * stamp taken earlier.
 */
#include "project/FileStamp.h"

#include <vector>

#include "kivo/filesystem/InputFile.h"
#include "project/FileReader.h"

namespace Project {

SFileStamp StampFile(const wxString& path)
{
    SFileStamp stamp;
    std::vector<uint8_t> bytes;
    wxString error;
    Kivo::FileSystem::SInputFile opened;
    const auto add = [&stamp](const uint8_t* data, size_t size) { stamp.Add(data, size); };
    stamp.m_readable = Kivo::FileSystem::ReadInputFileInto(path, kMaxProjectFileBytes, bytes, error, add, &opened);
    // A file that is there but cannot be read gives m_exists true and m_readable false.
    stamp.m_exists = opened.result != Kivo::FileSystem::EInputFile::kMissing;
    return stamp;
}

}  // namespace Project
