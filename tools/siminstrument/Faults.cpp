/*
 * Reads the header of a raw frame, decides whether an armed fault applies to it, and makes an
 * altered frame consistent again.
 */
#include "tools/siminstrument/Faults.h"

#include "tumo/port/PortUSBBase.h"

namespace SimInstrument {

namespace {

// The casts come before the shifts, as a byte of 0x80 or more would otherwise reach the sign bit
// of int.
uint32_t Word(const Bytes& f, size_t at)
{
    return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
}

void PutWord(Bytes& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

SFrameHead ReadHead(const Bytes& frame)
{
    SFrameHead head;
    if (frame.size() >= Tumo::Port::kUsbHeaderSize) {
        head.protocolId = Word(frame, 4);
        head.version = Word(frame, 8);
        head.msgId = Word(frame, 12);
    }
    return head;
}

bool Matches(const SFault& fault, const Bytes& frame)
{
    // A fault whose count has run out matches nothing.
    if (fault.count <= 0)
        return false;
    const SFrameHead head = ReadHead(frame);
    return (fault.protocolId < 0 || head.protocolId == static_cast<uint32_t>(fault.protocolId)) &&
           (fault.msgId < 0 || head.msgId == static_cast<uint32_t>(fault.msgId));
}

void Reframe(Bytes& frame)
{
    if (frame.size() < Tumo::Port::kUsbMinFrame)
        return;
    const auto n = static_cast<uint32_t>(frame.size());
    PutWord(frame, 0, n);
    // The length must be written first, because the CRC covers it and all else but its own two
    // bytes.
    const uint16_t crc = Tumo::Port::FrameCrc(frame.data(), n - 2);
    frame[n - 2] = static_cast<uint8_t>(crc >> 8);
    frame[n - 1] = static_cast<uint8_t>(crc);
}

}  // namespace SimInstrument
