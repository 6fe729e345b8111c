#include "kivo/filestream/IOFileStream.h"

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
    if (m_ioFile.IsOpened())
        m_ioFile.Close();
}

wxFileOffset CIOFileStream::GetLength() const
{
    return m_ioFile.IsOpened() ? m_ioFile.Length() : wxInvalidOffset;
}

bool CIOFileStream::Close()
{
    if (!m_ioFile.IsOpened())
        return true;
    wxLogNull quiet;
    return m_ioFile.Close();
}

}  // namespace Kivo::FileStream
