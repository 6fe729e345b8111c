/*
 * Wraps protocol messages in system-exclusive frames and unwraps received ones. A sender calls
 * WriteHeader at stream position 0, writes the body, then calls WriteTrailer, whose checksum
 * covers everything written so far. Receive finishes its checks before it calls Deliver, so a
 * refused message goes no further.
 */
#include "tumo/port/PortMIDIBase.h"

#include "tumo/port/PortUSBBase.h"

namespace Tumo::Port {

namespace {

// Keeps bits 15 to 9 of the frame CRC so that the byte stays below 0x80, as MIDI data bytes must:
// 0xFFFF gives 0x7F.
uint8_t Crc7(const uint8_t* data, uint32_t length)
{
    return static_cast<uint8_t>((FrameCrc(data, length) >> 9) & 0x7F);
}

}  // namespace

int32_t CPortMIDIBase::Receive(CBitStreamI& stream)
{
    const uint32_t n = stream.GetSize() / 8;
    if (n < kMidiHeaderSize + kMidiTrailerSize)
        return kPortSizeError;
    stream.Seek(0);
    stream.ReadU8();
    if (stream.ReadU8() != kMidiManufacturerId)
        return kPortWrongManufacturer;
    stream.ReadU8();
    const uint8_t device = stream.ReadU8();
    // Either side may be the wildcard: with own id 5, messages for 5 and 127 pass and one for 6 is
    // refused.
    if (device != kMidiAnyDevice && m_ownDeviceId != kMidiAnyDevice && device != m_ownDeviceId)
        return kPortWrongDevice;
    SMsgHeader header;
    header.protocolId = stream.ReadU8();
    header.version = stream.ReadU8();
    header.msgId = stream.ReadU8();
    // The checksum sits just before the last byte; in a 9-byte message it is byte 7 and covers
    // bytes 0 to 6.
    if (stream.ReadBitsAt(8 * (n - 2), 8) != Crc7(stream.GetData(), n - 2))
        return kPortCrcError;
    if (header.protocolId >= kProtocolSlots)
        return kPortUnknownProtocol;
    header.sysEx = true;
    header.payloadLength = static_cast<int32_t>(n - kMidiHeaderSize - kMidiTrailerSize);
    Deliver(stream, header);
    return kPortOk;
}

void CPortMIDIBase::WriteHeader(CProtocolBase& protocol, CBitStreamO& stream, int32_t msgId, bool* sysEx) const
{
    stream.WriteU8(0xF0);
    stream.WriteU8(kMidiManufacturerId);
    stream.WriteU8(0x7F);
    stream.WriteU8(m_ownDeviceId);
    stream.WriteU8(static_cast<uint8_t>(protocol.GetProtocolId()));
    stream.WriteU8(static_cast<uint8_t>(protocol.GetVersion()));
    stream.WriteU8(static_cast<uint8_t>(msgId));
    if (sysEx)
        *sysEx = true;
}

uint32_t CPortMIDIBase::ReadTrailer(CProtocolBase&, CBitStreamI& stream) const
{
    stream.ReadU8();
    return stream.ReadU8();
}

void CPortMIDIBase::WriteTrailer(CProtocolBase&, CBitStreamO& stream) const
{
    const uint32_t n = stream.GetPosition() / 8;
    stream.WriteU8(Crc7(stream.GetData(), n));
    stream.WriteU8(0xF7);
}

}  // namespace Tumo::Port
