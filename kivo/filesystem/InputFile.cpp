/*
 * Decides whether a path may be read as an input file and opens it, with the outcome held in an
 * SInputFile. CheckInputFile looks with stat, and OpenInputFile calls fopen only after that look
 * gives kOk. Failures of either step go through TakeSystemError, which separates a missing file
 * from a refusal, and DescribeInputFile turns the record into text. An installed IOpenFaults
 * service can make the look or the open fail with an error of its choice.
 */
#include "kivo/filesystem/InputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <string>

#include <sys/stat.h>

#include <wx/filename.h>

#include "kivo/app/Services.h"
#include "kivo/filesystem/FolderWalk.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileSystem {

namespace {

// The error the open-fault seam gives for the path's folder, else 0.
int RefusedFolderError(const wxString& path)
{
    const Walk::IOpenFaults* faults = Kivo::TService<Walk::IOpenFaults>::Get();
    if (!faults)
        return 0;
    return faults->FolderOpenError(std::string(wxFileName(path).GetPath().fn_str()));
}

// The error the open-fault seam gives for the file itself, else 0.
int RefusedFileError(const wxString& path)
{
    const Walk::IOpenFaults* faults = Kivo::TService<Walk::IOpenFaults>::Get();
    return faults ? faults->FileOpenError(std::string(path.fn_str())) : 0;
}

// The system's error at a look or an open: a missing path, or one through a file, is no
// file; any other failure is a refusal.
void TakeSystemError(SInputFile& check, int error)
{
    // An open can fail after the look has stored a size, so it is cleared here.
    check.size = 0;
    if (error == ENOENT || error == ENOTDIR) {
        check.result = EInputFile::kMissing;
        return;
    }
    check.result = EInputFile::kRefused;
    check.error = error != 0 ? error : EIO;
}

}  // namespace

SInputFile CheckInputFile(const wxString& path, uint64_t maxBytes)
{
    SInputFile check;
    if (path.empty())
        return check;
    struct stat st {};
    int error = RefusedFolderError(path);
    // A refused folder wins and stat is not called. stat follows links, so a link is judged by its
    // target.
    if (error == 0 && ::stat(path.fn_str(), &st) != 0)
        error = errno;
    if (error != 0) {
        TakeSystemError(check, error);
        return check;
    }
    if (!S_ISREG(st.st_mode)) {
        check.result = EInputFile::kNotRegular;
        return check;
    }
    check.size = static_cast<uint64_t>(st.st_size);
    // The bound itself is allowed: with maxBytes 100, a size of 100 is kOk and 101 is kTooLarge.
    // The size stays set for the message.
    check.result = check.size > maxBytes ? EInputFile::kTooLarge : EInputFile::kOk;
    return check;
}

wxString DescribeInputFile(const SInputFile& check, uint64_t maxBytes)
{
    switch (check.result) {
    case EInputFile::kOk: return wxString();
    case EInputFile::kMissing: return wxS("No such file");
    case EInputFile::kRefused: return SystemErrorText(check.error);
    case EInputFile::kNotRegular: return wxS("Not a regular file");
    case EInputFile::kTooLarge:
        return wxString::Format("File too large: %llu bytes (at most %llu)",
                                static_cast<unsigned long long>(check.size),
                                static_cast<unsigned long long>(maxBytes));
    }
    return wxString();
}

SInputFile OpenInputFile(const wxString& path, uint64_t maxBytes, FILE*& file)
{
    file = nullptr;
    SInputFile check = CheckInputFile(path, maxBytes);
    if (check.result != EInputFile::kOk)
        return check;
    int error = RefusedFileError(path);
    if (error == 0) {
        // Cleared so that a failed fopen which sets no errno does not report a stale one;
        // TakeSystemError turns the 0 into EIO.
        errno = 0;
        file = std::fopen(path.fn_str(), "rb");
        error = file ? 0 : errno;
    }
    if (!file)
        TakeSystemError(check, error);
    return check;
}

bool ReadInputFile(const wxString& path, uint64_t maxBytes, std::vector<uint8_t>& bytes, wxString& error)
{
    return ReadInputFileInto(path, maxBytes, bytes, error);
}

}  // namespace Kivo::FileSystem
