#pragma once
// An instrument file on disk read for decoding: the container's header and checksum are
// checked on opening and the stream stands at the payload.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/codec/UzoStream.h"
#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/MetaData.h"

namespace Kivo::Codec::Util {

class DUzoInputVaskFile {
public:
    // The largest file opened: a payload of 32-bit positions and the container around it.
    static constexpr uint64_t kMaxFileBytes = 0x7FFFFFFFull + 4096;

    explicit DUzoInputVaskFile(const wxString& path);
    virtual ~DUzoInputVaskFile();

    // The container opened, passed its checks and has read nothing wrong since.
    bool IsOpen() const;
    // Payload bytes.
    int64_t GetLength() const;
    // Reads up to count bytes; returns how many arrived.
    uint64_t Read(void* buffer, uint64_t count);
    // Moves to a payload position; false when the stream refused it.
    bool Seek(int64_t position);
    // Up to count bytes from a payload position without moving the stream: the count that
    // arrived (0 on any failure). Safe from several threads at once while nothing else
    // reads or moves the stream.
    uint64_t ReadAt(void* buffer, uint64_t count, int64_t position) const;
    const Kivo::FileStream::CMetaData& GetMetaData() const { return *m_meta; }

private:
    std::unique_ptr<Kivo::FileStream::CMetaData> m_meta;
    std::unique_ptr<Kivo::FileStream::DUZOFileInputStream> m_stream;
};

// A read-only byte stream over an open file's payload, read block by block on demand: for
// reading the header sections without loading the strokes.
class DUzoStreamFile : public DUzoStream {
public:
    explicit DUzoStreamFile(std::unique_ptr<DUzoInputVaskFile> file);
    ~DUzoStreamFile() override;

    int32_t Flush() override { return m_size; }
    void WriteBlock(const uint8_t*, int32_t, int32_t) override {}
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override;

    const DUzoInputVaskFile& File() const { return *m_file; }

private:
    std::unique_ptr<DUzoInputVaskFile> m_file;
    int32_t m_size;
};

// A read-only byte stream over an open file it does not own, read by position: each stroke
// job of a decode reads its own section through one of these, so the jobs read the one file
// in parallel without a shared position. Reading on from where the last read ended fetches
// kReadAhead bytes at once; a jump (a section walk) reads at most kJumpRead bytes, so a walk
// over many sections copies little. Blocks may come back shorter than asked for.
class DUzoStreamAt : public DUzoStream {
public:
    static constexpr int32_t kReadAhead = 65536;
    static constexpr int32_t kJumpRead = 256;

    explicit DUzoStreamAt(const DUzoInputVaskFile& file);

    int32_t Flush() override { return m_size; }
    void WriteBlock(const uint8_t*, int32_t, int32_t) override {}
    // Copies up to length bytes from the position, none at or past the end.
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override;

private:
    const DUzoInputVaskFile& m_file;
    int32_t m_size;
    std::vector<uint8_t> m_ahead;
    int32_t m_aheadStart = 0;
    int32_t m_aheadFill = 0;
    int32_t m_lastEnd = -1;  // where the last read ended
};

}  // namespace Kivo::Codec::Util
