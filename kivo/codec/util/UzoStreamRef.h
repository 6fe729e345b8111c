#pragma once
// A read-only byte stream over a buffer it does not own. Every stroke job of a decode
// reads the one file content through its own reference, so the jobs share the bytes but
// not a read position or window.

#include <cstdint>

#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec::Util {

class DUzoStreamRef : public DUzoStream {
public:
    DUzoStreamRef(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}

    int32_t Flush() override { return static_cast<int32_t>(m_size); }
    void WriteBlock(const uint8_t*, int32_t, int32_t) override {}
    // Copies up to length bytes from the position, none at or past the end.
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override;

private:
    const uint8_t* m_data;  // not owned
    uint32_t m_size;
};

}  // namespace Kivo::Codec::Util
