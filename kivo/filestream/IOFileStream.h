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
    // The errno of the failed open or the first failed write or close, else 0.
    int GetSystemError() const { return m_systemError; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    int m_systemError = 0;
};

}  // namespace Kivo::FileStream
