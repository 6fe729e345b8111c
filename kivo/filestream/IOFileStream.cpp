#include "kivo/filestream/IOFileStream.h"

#include <cerrno>
#include <cstdio>

#include <wx/log.h>

#include "kivo/filesystem/OutputFile.h"

namespace Kivo::FileStream {

CIOFileStream::CIOFileStream(const wxString& path, const wxString& mode)
    : wxFFileInputStream(m_ioFile), wxFFileOutputStream(m_ioFile)
{
    wxLogNull quiet;
    errno = 0;
    if (!m_ioFile.Open(path, mode))
        m_systemError = errno != 0 ? errno : EIO;
}

CIOFileStream::~CIOFileStream()
{
    Close();
}

wxFileOffset CIOFileStream::GetLength() const
{
    return m_ioFile.IsOpened() ? m_ioFile.Length() : wxInvalidOffset;
}

size_t CIOFileStream::OnSysWrite(const void* buffer, size_t size)
{
    using Kivo::FileSystem::EWriteFault;
    if (Kivo::FileSystem::WriteFaultDue(EWriteFault::kWrite)) {
        if (m_systemError == 0)
            m_systemError = ENOSPC;
        wxFFileOutputStream::m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    // Written here rather than through the toolkit, whose failure log resets errno before
    // the system's reason could be kept.
    FILE* file = m_ioFile.fp();
    errno = 0;
    const size_t written = file ? std::fwrite(buffer, 1, size, file) : 0;
    if (written < size) {
        if (m_systemError == 0)
            m_systemError = errno != 0 ? errno : EIO;
        wxFFileOutputStream::m_lasterror = wxSTREAM_WRITE_ERROR;
    } else {
        wxFFileOutputStream::m_lasterror = wxSTREAM_NO_ERROR;
    }
    return written;
}

bool CIOFileStream::Close()
{
    if (!m_ioFile.IsOpened())
        return true;
    // fclose releases the handle even when it fails: the file must not keep it.
    FILE* file = m_ioFile.fp();
    m_ioFile.Detach();
    const bool fault = Kivo::FileSystem::WriteFaultDue(Kivo::FileSystem::EWriteFault::kClose);
    errno = 0;
    // A file that missed a write is no complete file, however the close went.
    if (std::fclose(file) == 0 && !fault)
        return m_systemError == 0;
    if (m_systemError == 0)
        m_systemError = fault ? ENOSPC : errno != 0 ? errno : EIO;
    return false;
}

}  // namespace Kivo::FileStream
