/*
 * Wraps file operations so that failures show in the result, and stores a path in the smaller of
 * two forms. A CFile holds either ASCII bytes or a wide string, and neither for an empty path; the
 * constructor chooses by content. The getters build their strings from the stored form at each
 * call, and the disk operations pass the full path on to wxWidgets or the free functions.
 */
#include "kivo/filesystem/File.h"

#include <cstring>
#include <iterator>
#include <wx/filefn.h>
#include <wx/log.h>

namespace Kivo::FileSystem {

bool FileExists(const wxString& path)
{
    return !path.empty() && wxFileName::FileExists(path);
}

bool RemoveFile(const wxString& path)
{
    // Silences wxWidgets logging until the function returns.
    wxLogNull quiet;  // failures are reported by the result only
    return !path.empty() && wxRemoveFile(path);
}

bool RenameFile(const wxString& source, const wxString& destination)
{
    wxLogNull quiet;  // failures are reported by the result only
    return wxRenameFile(source, destination, true);
}

namespace {

// Plain ASCII: no NUL, nothing at or above 0x80.
bool IsPlainAscii(const wxString& path)
{
    // NUL is refused as well because the stored length is later found with strlen, which would cut
    // the path there.
    for (const wxUniChar c : path)
        if (c.GetValue() == 0 || c.GetValue() >= 0x80)
            return false;
    return true;
}

wxString Widened(const char* ascii, size_t length)
{
    // Widened on the stack (or in one scratch buffer for a long path), then copied once.
    wchar_t local[256];
    std::wstring scratch;
    wchar_t* out = local;
    // A path of exactly 256 characters still fits the stack array, as no terminator is written;
    // 257 needs the scratch buffer.
    if (length > std::size(local)) {
        scratch.resize(length);
        out = scratch.data();
    }
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(ascii[i]));
    return wxString(out, length);
}

}  // namespace

CFile::CFile(wxString path)
{
    if (path.empty())
        return;
    if (IsPlainAscii(path)) {
        const wxScopedCharBuffer bytes = path.ToAscii();
        SetAscii(bytes.data(), bytes.length());
        return;
    }
    // Swapped in: wxString has no move constructor, and a swap copies nothing.
    m_wide = std::make_unique<wxString>();
    m_wide->swap(path);
}

CFile CFile::FromAscii(const std::string& path)
{
    // The bytes are taken without a check, so the caller must make sure they are ASCII. An empty
    // string gives the same state as a default CFile.
    CFile file;
    file.SetAscii(path.data(), path.size());
    return file;
}

CFile::CFile(const CFile& other)
{
    if (other.m_ascii)
        SetAscii(other.m_ascii.get(), std::strlen(other.m_ascii.get()));
    else if (other.m_wide)
        m_wide = std::make_unique<wxString>(*other.m_wide);
}

CFile& CFile::operator=(const CFile& other)
{
    if (this != &other) {
        // Copying first means a failed allocation leaves this object unchanged. Swapping both
        // pointers also drops the old form when an ASCII path is replaced by a wide one, and the
        // old data goes with the temporary.
        CFile copy(other);
        m_ascii.swap(copy.m_ascii);
        m_wide.swap(copy.m_wide);
    }
    return *this;
}

void CFile::SetAscii(const char* bytes, size_t length)
{
    // Leaves m_ascii null, which the getters read as an empty path. m_wide is not touched, so this
    // is meant for an object that holds no path yet.
    if (length == 0)
        return;
    m_ascii.reset(new char[length + 1]);
    std::memcpy(m_ascii.get(), bytes, length);
    m_ascii[length] = '\0';
}

wxString CFile::GetFullPath() const
{
    if (m_ascii)
        return Widened(m_ascii.get(), std::strlen(m_ascii.get()));
    return m_wide ? *m_wide : wxString();
}

wxString CFile::GetFullName() const
{
    if (m_ascii) {
        const char* slash = std::strrchr(m_ascii.get(), '/');
        // "a/b.wav" gives "b.wav", and a path ending in a slash gives an empty name.
        const char* name = slash ? slash + 1 : m_ascii.get();
        return Widened(name, std::strlen(name));
    }
    if (!m_wide)
        return wxString();
    const size_t sep = m_wide->find_last_of(wxFileName::GetPathSeparators());
    return sep == wxString::npos ? *m_wide : m_wide->substr(sep + 1);
}

wxString CFile::GetName() const
{
    wxString name;
    // Only the last dot separates the extension: "a.tar.gz" has the name "a.tar" and the extension
    // "gz".
    wxFileName::SplitPath(GetFullPath(), nullptr, &name, nullptr);
    return name;
}

wxString CFile::GetExt() const
{
    wxString ext;
    wxFileName::SplitPath(GetFullPath(), nullptr, nullptr, &ext);
    return ext;
}

uint32_t CFile::GetSize() const
{
    wxLogNull quiet;  // failures are reported by the result only
    const wxULongLong size = wxFileName::GetSize(GetFullPath());
    // Tested on the full 64-bit value, before the upper half is dropped. A file of 5368709120
    // bytes (5 GiB) is reported as 1073741824.
    if (size == wxInvalidSize)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(size.GetValue() & 0xFFFFFFFFu);
}

bool CFile::Exists() const
{
    return FileExists(GetFullPath());
}

bool CFile::Remove()
{
    // Only the file on disk goes; the object keeps its path, so Exists can still be asked
    // afterwards.
    return RemoveFile(GetFullPath());
}

}  // namespace Kivo::FileSystem
