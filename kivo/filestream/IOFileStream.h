#pragma once
// A read-write stream over one file, so that a writer can read back what it
// has written. The file is owned; closing the output side closes it.

#include <wx/ffile.h>
#include <wx/wfstream.h>

namespace Kivo::FileStream {

namespace Detail {
// Holds the file so that it is constructed before the stream bases use it.
struct SFileHolder {
    wxFFile m_ioFile;
};
}  // namespace Detail

class CIOFileStream : private Detail::SFileHolder, public wxFFileInputStream, public wxFFileOutputStream {
public:
    CIOFileStream(const wxString& path, const wxString& mode);
    ~CIOFileStream() override;

    // True while the file is open.
    bool IsOk() const override { return m_ioFile.IsOpened(); }
    wxFileOffset GetLength() const override;
    // Closes the file once, whatever fclose answers; false when data could not be written,
    // now or by an earlier write.
    bool Close() override;
    wxFFile& File() { return m_ioFile; }
    // What the last write stored (the output side's).
    size_t LastWrite() const override { return wxFFileOutputStream::LastWrite(); }
    // The errno of the failed open or the first failed write, seek, flush or close, else 0.
    int GetSystemError() const { return m_systemError; }
    // Hands what is buffered to the system; false, with the reason kept, when it could not.
    bool FlushBuffered();

protected:
    // Seeks and writes go through stdio, not the toolkit's file, whose failure log would show
    // a window of its own: the reason is kept for the caller instead. A seek first writes
    // what is buffered, so on a full disk it is a seek that fails.
    size_t OnSysWrite(const void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset position, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override;

private:
    void KeepError(int error);

    int m_systemError = 0;
};

}  // namespace Kivo::FileStream
