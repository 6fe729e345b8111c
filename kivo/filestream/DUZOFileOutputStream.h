#pragma once
// Writes an "OBIN" container: the payload first, then on Close the header
// (and, for format version 0, the CRC-16 trailer).

#include <memory>

#include "kivo/filestream/BinHeader.h"
#include "kivo/filestream/FileStreamBase.h"
#include "kivo/filestream/IOFileStream.h"

namespace Kivo::FileStream {

class DUZOFileOutputStream : public Stream::IOutput, public CVaskFileStreamBase {
public:
    // headerVersion 1 makes a version-1 container, anything else version 0.
    // The metadata is read when the header is written and must outlive Close.
    DUZOFileOutputStream(const wxString& path, CMetaData* meta, int headerVersion);
    ~DUZOFileOutputStream() override;
    DUZOFileOutputStream(const DUZOFileOutputStream&) = delete;
    DUZOFileOutputStream& operator=(const DUZOFileOutputStream&) = delete;

    // True while the file is open.
    bool IsOk() const override;
    Stream::IOutput& Write(const void* buffer, uint64_t count) override;
    uint64_t LastWrite() const override { return m_lastWrite; }
    // Payload positions.
    int64_t Seek(int64_t position) override;
    int64_t Tell() const override;
    // The file's current length, header space included.
    int64_t GetLength() const override;
    // Writes the header, closes the file, appends a version-0 trailer and
    // sets the file times; true when all of it worked.
    bool Close() override;
    int32_t GetStreamKind() const override { return kStreamContainer; }

    // The system's errno of the first failed write, seek, flush or close, else 0.
    int GetSystemError() const { return m_io->GetSystemError(); }

    // The CRC-32 of the whole payload as the writer folded it (as the metadata reports a
    // computed CRC): the version-1 header takes it instead of reading the payload back.
    void SetPayloadCRC(uint32_t crc)
    {
        m_payloadCRC = crc;
        m_payloadCRCKnown = true;
    }

    // Flushes what was written and lets the system start writing it to the disk (a hint;
    // a flush that fails makes Close fail).
    void StartWriteBack();

    int32_t WriteHeader();
    int32_t AppendCRC16();

private:
    std::unique_ptr<CIOFileStream> m_io;
    SBinHeader m_header;
    int32_t m_headerSize;
    CMetaData* m_meta;
    uint64_t m_lastWrite = 0;
    uint32_t m_payloadCRC = 0;
    bool m_payloadCRCKnown = false;
    bool m_writeBackFailed = false;
};

}  // namespace Kivo::FileStream
