/*
 * Frames and checks messages for USB. On sending, WriteHeader leaves the length field open, the
 * body follows, and WriteTrailer fills in the length and appends the CRC; the frame has to start
 * at stream position 0. On receipt, size, CRC and protocol id are checked in that order before
 * Deliver runs.
 */
#include "tumo/port/PortUSBBase.h"

#include "tumo/CRC.h"

namespace Tumo::Port {

uint16_t FrameCrc(const uint8_t* data, uint32_t length)
{
    uint16_t reg;
    CRC::CRC16Compute(&reg, data, length);
    return CRC::CRC16Get(&reg);
}

int32_t CPortUSBBase::Receive(CBitStreamI& stream)
{
    const uint32_t n = stream.GetSize() / 8;
    // Below 4 bytes there is no length field to read.
    if (n < 4)
        return kPortSizeError;
    stream.Seek(0);
    const uint32_t length = stream.ReadU32();
    // An 18-byte transfer is the smallest accepted: header, no body and CRC, for a payload length
    // of 0.
    if (length != n || n < kUsbMinFrame)
        return kPortSizeError;
    const uint32_t stored = stream.ReadBitsAt(8 * n - 16, 16);
    if (stored != FrameCrc(stream.GetData(), n - kUsbTrailerSize))
        return kPortCrcError;
    const uint32_t id = stream.ReadU32();
    if (id >= static_cast<uint32_t>(kProtocolSlots))
        return kPortUnknownProtocol;
    SMsgHeader header;
    header.protocolId = static_cast<int32_t>(id);
    header.version = stream.ReadS32();
    header.msgId = stream.ReadS32();
    header.sysEx = false;
    header.payloadLength = static_cast<int32_t>(n - kUsbMinFrame);
    Deliver(stream, header);
    return kPortOk;
}

void CPortUSBBase::WriteHeader(CProtocolBase& protocol, CBitStreamO& stream, int32_t msgId, bool* sysEx) const
{
    stream.Seek(32);
    stream.WriteU32(static_cast<uint32_t>(protocol.GetProtocolId()));
    stream.WriteU32(static_cast<uint32_t>(protocol.GetVersion()));
    stream.WriteU32(static_cast<uint32_t>(msgId));
    if (sysEx)
        *sysEx = false;
}

uint32_t CPortUSBBase::ReadTrailer(CProtocolBase&, CBitStreamI& stream) const
{
    return stream.ReadU16();
}

void CPortUSBBase::WriteTrailer(CProtocolBase&, CBitStreamO& stream) const
{
    const uint32_t n = stream.GetPosition() / 8;
    // The length counts the trailer too and must be in place before the CRC is taken, because the
    // CRC covers it. With no body n is 16 and the field gets 18.
    stream.WriteAt(0, n + kUsbTrailerSize, 32);
    stream.WriteU16(FrameCrc(stream.GetData(), n));
}

}  // namespace Tumo::Port
