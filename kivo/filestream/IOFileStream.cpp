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
    // A file opened to be written may be refused by the file layer's fault seam.
    const bool writes = mode.find_first_of("wa+") != wxString::npos;
    if (writes && Kivo::FileSystem::WriteFaultDue(Kivo::FileSystem::EWriteFault::kOpen)) {
        m_systemError = errno;
        return;
    }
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
    wxLogNull quiet;  // a failure answers wxInvalidOffset
    return m_ioFile.IsOpened() ? m_ioFile.Length() : wxInvalidOffset;
}

void CIOFileStream::KeepError(int error)
{
    if (m_systemError == 0)
        m_systemError = error != 0 ? error : EIO;
}

bool CIOFileStream::FlushBuffered()
{
    FILE* file = m_ioFile.fp();
    errno = 0;
    if (file && std::fflush(file) == 0)
        return true;
    KeepError(errno);
    return false;
}

wxFileOffset CIOFileStream::OnSysSeek(wxFileOffset position, wxSeekMode mode)
{
    FILE* file = m_ioFile.fp();
    if (!file)
        return wxInvalidOffset;
    const int origin = mode == wxFromStart ? SEEK_SET : mode == wxFromCurrent ? SEEK_CUR : SEEK_END;
    errno = 0;
    if (::fseeko(file, position, origin) != 0) {
        KeepError(errno);
        return wxInvalidOffset;
    }
    return OnSysTell();
}

wxFileOffset CIOFileStream::OnSysTell() const
{
    FILE* file = m_ioFile.fp();
    const off_t at = file ? ::ftello(file) : -1;
    return at < 0 ? wxInvalidOffset : wxFileOffset(at);
}

size_t CIOFileStream::OnSysWrite(const void* buffer, size_t size)
{
    using Kivo::FileSystem::EWriteFault;
    if (Kivo::FileSystem::WriteFaultDue(EWriteFault::kWrite)) {
        KeepError(errno);
        wxFFileOutputStream::m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    // Written here rather than through the toolkit, whose failure log resets errno before
    // the system's reason could be kept.
    FILE* file = m_ioFile.fp();
    errno = 0;
    const size_t written = file ? std::fwrite(buffer, 1, size, file) : 0;
    if (written < size) {
        KeepError(errno);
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
    const int planned = errno;
    errno = 0;
    // A file that missed a write is no complete file, however the close went.
    if (std::fclose(file) == 0 && !fault)
        return m_systemError == 0;
    KeepError(fault ? planned : errno);
    return false;
}

}  // namespace Kivo::FileStream
