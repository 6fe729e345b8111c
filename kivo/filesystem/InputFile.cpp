#include "kivo/filesystem/InputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/stat.h>

namespace Kivo::FileSystem {

SInputFile CheckInputFile(const wxString& path, uint64_t maxBytes)
{
    SInputFile check;
    struct stat st {};
    if (path.empty() || ::stat(path.fn_str(), &st) != 0)
        return check;
    if (!S_ISREG(st.st_mode)) {
        check.result = EInputFile::kNotRegular;
        return check;
    }
    check.size = static_cast<uint64_t>(st.st_size);
    check.result = check.size > maxBytes ? EInputFile::kTooLarge : EInputFile::kOk;
    return check;
}

wxString DescribeInputFile(const SInputFile& check, uint64_t maxBytes)
{
    switch (check.result) {
    case EInputFile::kOk: return wxString();
    case EInputFile::kMissing: return wxS("No such file");
    case EInputFile::kNotRegular: return wxS("Not a regular file");
    case EInputFile::kTooLarge:
        return wxString::Format("File too large: %llu bytes (at most %llu)",
                                static_cast<unsigned long long>(check.size),
                                static_cast<unsigned long long>(maxBytes));
    }
    return wxString();
}

bool ReadInputFile(const wxString& path, uint64_t maxBytes, std::vector<uint8_t>& bytes, wxString& error)
{
    return ReadInputFileInto(path, maxBytes, bytes, error);
}

}  // namespace Kivo::FileSystem
