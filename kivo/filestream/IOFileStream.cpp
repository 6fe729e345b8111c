#include "kivo/filestream/IOFileStream.h"

#include <cerrno>
#include <cstdio>

#include <wx/log.h>

namespace Kivo::FileStream {

CIOFileStream::CIOFileStream(const wxString& path, const wxString& mode)
    : wxFFileInputStream(m_ioFile), wxFFileOutputStream(m_ioFile)
{
    wxLogNull quiet;
    m_ioFile.Open(path, mode);
}

CIOFileStream::~CIOFileStream()
{
    Close();
}

wxFileOffset CIOFileStream::GetLength() const
{
    return m_ioFile.IsOpened() ? m_ioFile.Length() : wxInvalidOffset;
}

bool CIOFileStream::Close()
{
    if (!m_ioFile.IsOpened())
        return true;
    // fclose releases the handle even when it fails: the file must not keep it.
    FILE* file = m_ioFile.fp();
    m_ioFile.Detach();
    errno = 0;
    if (std::fclose(file) == 0)
        return true;
    m_systemError = errno != 0 ? errno : EIO;
    return false;
}

}  // namespace Kivo::FileStream
