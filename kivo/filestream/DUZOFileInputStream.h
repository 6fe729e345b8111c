#pragma once
// Reads an "OBIN" container: checks header and checksum, fills the caller's
// metadata and then reads the payload as if it were the whole file.

#include "kivo/filestream/BinHeader.h"
#include "kivo/filestream/FileStreamBase.h"

namespace Kivo::FileStream {

class DUZOFileInputStream : public CVaskFileInputStreamBase, public CMetaData::ILazyCRC {
public:
    // With skipChecksum a version-1 file is not verified (its stored CRC
    // becomes the metadata's) and a version-0 file is verified when its
    // metadata is first asked for the CRC.
    DUZOFileInputStream(const wxString& path, CMetaData* meta, bool skipChecksum);
    // The same over a file already opened on the path.
    DUZOFileInputStream(const wxString& path, CMetaData* meta, bool skipChecksum,
                        std::unique_ptr<CFileReadStream> file);
    ~DUZOFileInputStream() override;

    // Payload positions: 0 <= p < payload length.
    Stream::IInput& Read(void* buffer, uint64_t count) override;
    int64_t Seek(int64_t position) override;
    int64_t Tell() const override;
    int64_t GetLength() const override;
    int32_t GetStreamKind() const override { return kStreamContainer; }

    // Up to count payload bytes from a payload position, without moving the stream: the
    // count read (0 past the payload's end) or -1. Any number of threads may call it at once
    // while the stream is open and nothing else reads through it.
    int64_t ReadPayloadAt(void* buffer, uint64_t count, int64_t position) const;

    // Checks the stored checksum once; a good result is remembered.
    bool VerifyChecksum();
    int32_t ComputeCRC(int32_t* crc) override;

    const SBinHeader& GetHeader() const { return m_header; }

private:
    enum EChecksumState { kUnverified = 0, kGood = 1, kBad = 2 };

    int32_t Open(bool skipChecksum);
    bool VerifyCRC16(uint32_t* crc32);
    void FillMetaData();
    int64_t PayloadEnd() const { return m_fileLength - m_header.TrailerSize(); }

    int m_checksumState = kUnverified;
    SBinHeader m_header;
    int64_t m_fileLength = 0;
    int64_t m_readPos = 0;  // absolute file offset of the next payload byte
    uint32_t m_payloadCRC = 0;  // CRC-32 of the payload from the last verification
};

}  // namespace Kivo::FileStream
