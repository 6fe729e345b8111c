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
    bool Close() override;
    wxFFile& File() { return m_ioFile; }
};

}  // namespace Kivo::FileStream
