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
    // Closes the file once, whatever fclose answers; false when data could not be written.
    bool Close() override;
    wxFFile& File() { return m_ioFile; }
    // The errno of a failed close, else 0.
    int GetSystemError() const { return m_systemError; }

private:
    int m_systemError = 0;
};

}  // namespace Kivo::FileStream
