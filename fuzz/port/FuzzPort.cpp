// Feeds arbitrary bytes to CPortUSBBase::Receive, with the control, user-interface,
// instrument-control and MIDI extension bases registered (recording handlers), and to
// CPortMIDIBase::Receive. Each input also goes in a second time with its length field
// and CRC mended, so that mutations reach the message readers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/tumo/Recorders.h"
#include "tumo/port/PortMIDIBase.h"

namespace {

class CMidiPort : public Tumo::Port::CPortMIDIBase {
public:
    CMidiPort() : CPortMIDIBase(5) {}
    int32_t SendSync(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return 0; }
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return 0; }
    std::string GetPortErrorText(const Tumo::Port::SPortError&) const override { return {}; }
};

void FeedUsb(const std::vector<uint8_t>& bytes, int32_t instrCtrlVersion)
{
    TumoTest::SLink link(instrCtrlVersion);
    Tumo::CBitStreamI s(bytes.data(), static_cast<uint32_t>(8 * bytes.size()));
    link.port.Receive(s);
}

void FeedMidi(const std::vector<uint8_t>& bytes)
{
    CMidiPort port;
    TumoTest::CCtrlRecorder ctrl(&port);
    TumoTest::CUIRecorder ui(&port);
    port.RegisterProtocol(ctrl);
    port.RegisterProtocol(ui);
    Tumo::CBitStreamI s(bytes.data(), static_cast<uint32_t>(8 * bytes.size()));
    port.Receive(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FeedUsb(bytes, 3);
    FeedMidi(bytes);
    if (size >= Tumo::Port::kUsbMinFrame) {
        std::vector<uint8_t> usb = bytes;
        const auto n = static_cast<uint32_t>(size);
        for (int i = 0; i < 4; ++i)
            usb[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (24 - 8 * i));
        const uint16_t crc = Tumo::Port::FrameCrc(usb.data(), n - 2);
        usb[n - 2] = static_cast<uint8_t>(crc >> 8);
        usb[n - 1] = static_cast<uint8_t>(crc);
        FeedUsb(usb, 2);
        FeedUsb(usb, 3);
    }
    if (size >= 9) {
        std::vector<uint8_t> midi = bytes;
        midi[1] = Tumo::Port::kMidiManufacturerId;
        midi[size - 2] = static_cast<uint8_t>((Tumo::Port::FrameCrc(midi.data(), static_cast<uint32_t>(size - 2)) >> 9) & 0x7F);
        FeedMidi(midi);
    }
    return 0;
}
