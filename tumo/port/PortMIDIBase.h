#pragma once
// The MIDI system-exclusive framing of the same protocols: F0, manufacturer id, 7F,
// device id, protocol id, version, message id (one byte each), the body in the
// packed 7-bit forms, the top 7 bits of the CRC-16, F7. No concrete MIDI port exists;
// the framing is complete all the same.

#include "tumo/port/Port.h"

namespace Tumo::Port {

// The manufacturer id byte of our system-exclusive messages.
constexpr uint8_t kMidiManufacturerId = 0x7D;
// Device id that addresses, or accepts, every device.
constexpr uint8_t kMidiAnyDevice = 127;
constexpr uint32_t kMidiHeaderSize = 7;
constexpr uint32_t kMidiTrailerSize = 2;

enum EMidiPortCode : int32_t {
    kPortWrongManufacturer = 47,
    kPortWrongDevice = 48,
};

class CPortMIDIBase : public CPortBase {
public:
    explicit CPortMIDIBase(uint8_t ownDeviceId = kMidiAnyDevice) : m_ownDeviceId(ownDeviceId) {}

    // 3 for a message shorter than 9 bytes, 47 for another manufacturer, 48 for another
    // device, 2 on a CRC mismatch, 4 for a protocol id above 15, else 0.
    int32_t Receive(CBitStreamI& stream) override;
    uint32_t GetHeaderSize() const override { return kMidiHeaderSize; }
    uint32_t GetTrailerSize() const override { return kMidiTrailerSize; }
    bool IsSysEx() const override { return true; }
    uint32_t GetBufferSize() const override { return 0; }
    void WriteHeader(CProtocolBase& protocol, CBitStreamO& stream, int32_t msgId, bool* sysEx) const override;
    uint32_t ReadTrailer(CProtocolBase& protocol, CBitStreamI& stream) const override;
    void WriteTrailer(CProtocolBase& protocol, CBitStreamO& stream) const override;

    uint8_t GetOwnDeviceId() const { return m_ownDeviceId; }
    // Kept for the concrete port; the framing does not read it.
    void SetDeviceId(uint8_t id) { m_deviceId = id; }

private:
    uint8_t m_ownDeviceId;
    uint8_t m_deviceId = kMidiAnyDevice;
};

}  // namespace Tumo::Port
