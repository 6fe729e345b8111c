#pragma once
// An instrument file on disk read for decoding: the container's header and checksum are
// checked on opening and the stream stands at the payload.

#include <cstdint>
#include <memory>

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

private:
    std::unique_ptr<DUzoInputVaskFile> m_file;
    int32_t m_size;
};

}  // namespace Kivo::Codec::Util
