#pragma once
// Reads "OVSP" package files: recognises them, checks their additive checksum
// and takes bank, location and version from the big-endian header.
//
// Header: 0 "OVSP", 4 type word (u16), 6 checksum (u32, sum of every byte from
// offset 22 on), 22 second code (u16), 24 bank, 26 minor version digit,
// 124 location + 1 (0: none). Bytes 0..21 are the header block, 22..124 the
// second block; a package is at least 125 bytes long.

#include "kivo/filestream/FileStreamBase.h"

namespace Kivo::FileStream {

inline constexpr int64_t kVSPHeaderBlockSize = 22;
inline constexpr int64_t kVSPSecondBlockSize = 103;
inline constexpr int64_t kVSPMinFileSize = kVSPHeaderBlockSize + kVSPSecondBlockSize;

bool IsAcceptedVSPTypeWord(uint32_t typeWord);
bool IsAcceptedVSPSecondCode(uint32_t secondCode);

class CVSPFileInputStream : public CVaskFileInputStreamBase {
public:
    // Opens, verifies (unless skipChecksum) and parses a package file. A file
    // shorter than the 125 header bytes gives 2 "Header error".
    CVSPFileInputStream(const wxString& path, CMetaData* meta, bool skipChecksum);
    // The same over a file already opened on the path.
    CVSPFileInputStream(const wxString& path, CMetaData* meta, bool skipChecksum,
                        std::unique_ptr<CFileReadStream> file);
    int32_t GetStreamKind() const override { return kStreamPackage; }

    // Sum of the bytes from offset 22 to the end against the expected sum: 0 or 3.
    int32_t VerifyChecksum(uint32_t expected);
    // Fills the metadata from the header: 0, 2, or the stream's result.
    int32_t ParseHeader();

private:
    int32_t Open(bool skipChecksum);

    int64_t m_fileLength = 0;
};

// These work through any input stream (on a container they read its payload)
// and restore the stream position.
// Bank byte of the package: 0, 7 (no package magic) or 8 (codes not accepted).
int32_t ReadVSPBank(Stream::IInput& stream, int32_t* bank);
// Version major x 100 + minor digit x 10: 0, 7 or 8.
int32_t ReadVSPVersion(Stream::IInput& stream, int32_t* version);
bool IsVSPFile(Stream::IInput& stream);

}  // namespace Kivo::FileStream
