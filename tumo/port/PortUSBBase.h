#pragma once
// The USB framing: a 16-byte header (length, protocol id, protocol version, message
// id, each 32-bit big-endian), the body, and a CRC-16/CCITT-FALSE over everything
// before it. One transfer holds exactly one frame.

#include "tumo/port/Port.h"

namespace Tumo::Port {

constexpr uint32_t kUsbHeaderSize = 16;
constexpr uint32_t kUsbTrailerSize = 2;
constexpr uint32_t kUsbMinFrame = kUsbHeaderSize + kUsbTrailerSize;

class CPortUSBBase : public CPortBase {
public:
    // Checks one received transfer (the stream's size is its byte count × 8) and routes
    // it: 3 when it is shorter than a frame or its length field differs from its size,
    // 2 on a CRC mismatch, 4 for a protocol id outside 0..15, else 0.
    int32_t Receive(CBitStreamI& stream) override;
    uint32_t GetHeaderSize() const override { return kUsbHeaderSize; }
    uint32_t GetTrailerSize() const override { return kUsbTrailerSize; }
    bool IsSysEx() const override { return false; }
    uint32_t GetBufferSize() const override { return 0; }
    void WriteHeader(CProtocolBase& protocol, CBitStreamO& stream, int32_t msgId, bool* sysEx) const override;
    uint32_t ReadTrailer(CProtocolBase& protocol, CBitStreamI& stream) const override;
    void WriteTrailer(CProtocolBase& protocol, CBitStreamO& stream) const override;
};

// CRC-16/CCITT-FALSE over a byte run.
uint16_t FrameCrc(const uint8_t* data, uint32_t length);

}  // namespace Tumo::Port
