#pragma once
// An instrument file on disk read for decoding: the container's header and checksum are
// checked on opening and the stream stands at the payload.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/MetaData.h"

namespace Kivo::Codec::Util {

class DUzoInputVaskFile {
public:
    explicit DUzoInputVaskFile(const wxString& path);
    virtual ~DUzoInputVaskFile();

    // The container opened, passed its checks and has read nothing wrong since.
    bool IsOpen() const;
    // Payload bytes.
    int64_t GetLength() const;
    // Reads up to count bytes; returns how many arrived.
    uint64_t Read(void* buffer, uint64_t count);
    const Kivo::FileStream::CMetaData& GetMetaData() const { return *m_meta; }

private:
    std::unique_ptr<Kivo::FileStream::CMetaData> m_meta;
    std::unique_ptr<Kivo::FileStream::DUZOFileInputStream> m_stream;
};

}  // namespace Kivo::Codec::Util
