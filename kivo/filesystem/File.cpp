#include "kivo/filesystem/File.h"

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
    m_path.swap(path);
}

wxString CFile::GetFullName() const
{
    const size_t sep = m_path.find_last_of(wxFileName::GetPathSeparators());
    return sep == wxString::npos ? m_path : m_path.substr(sep + 1);
}

wxString CFile::GetName() const
{
    wxString name;
    wxFileName::SplitPath(m_path, nullptr, &name, nullptr);
    return name;
}

wxString CFile::GetExt() const
{
    wxString ext;
    wxFileName::SplitPath(m_path, nullptr, nullptr, &ext);
    return ext;
}

uint32_t CFile::GetSize() const
{
    wxLogNull quiet;  // failures are reported by the result only
    const wxULongLong size = wxFileName::GetSize(m_path);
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
