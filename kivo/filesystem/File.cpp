#include "kivo/filesystem/File.h"

#include <iterator>
#include <utility>
#include <wx/filefn.h>
#include <wx/log.h>

namespace Kivo::FileSystem {

bool FileExists(const wxString& path)
{
    return !path.empty() && wxFileName::FileExists(path);
}

bool RemoveFile(const wxString& path)
{
    wxLogNull quiet;  // failures are reported by the result only
    return !path.empty() && wxRemoveFile(path);
}

bool RenameFile(const wxString& source, const wxString& destination)
{
    wxLogNull quiet;  // failures are reported by the result only
    return wxRenameFile(source, destination, true);
}

// Swapped in: wxString has no move constructor, and a swap copies nothing.
CFile::CFile(wxString path)
{
    std::get<wxString>(m_path).swap(path);
}

CFile CFile::FromAscii(std::string path)
{
    CFile file;
    file.m_path.emplace<std::string>(std::move(path));
    return file;
}

wxString CFile::Widened(const std::string& ascii)
{
    // Widened on the stack (or in one scratch buffer for a long path), then copied once.
    wchar_t local[256];
    std::wstring scratch;
    wchar_t* out = local;
    if (ascii.size() > std::size(local)) {
        scratch.resize(ascii.size());
        out = scratch.data();
    }
    for (size_t i = 0; i < ascii.size(); ++i)
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(ascii[i]));
    return wxString(out, ascii.size());
}

wxString CFile::GetFullName() const
{
    if (const std::string* ascii = std::get_if<std::string>(&m_path)) {
        const size_t sep = ascii->rfind('/');
        return Widened(sep == std::string::npos ? *ascii : ascii->substr(sep + 1));
    }
    const wxString& path = std::get<wxString>(m_path);
    const size_t sep = path.find_last_of(wxFileName::GetPathSeparators());
    return sep == wxString::npos ? path : path.substr(sep + 1);
}

wxString CFile::GetName() const
{
    wxString name;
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
    return RemoveFile(GetFullPath());
}

}  // namespace Kivo::FileSystem
