// "vask-tool frame decode [--version V] HEX": the fields and checks of one USB frame; a
// file-transfer frame also shows its message, read at protocol version V (10 by default).
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/FrameFileTransfer.h"
#include "tumo/protocol/FileTransferFields.h"
#include "tumo/port/PortUSBBase.h"

namespace {

// A framing with no protocols: Receive only checks.
class CCheckPort : public Tumo::Port::CPortUSBBase {
public:
    // This port has no connection behind it: both senders ignore their arguments and return fixed
    // values.
    int32_t SendSync(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return 1; }
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return -1; }
    std::string GetPortErrorText(const Tumo::Port::SPortError& e) const override
    {
        return "Unknown error " + std::to_string(e.code);
    }
};

// Collects the digits of all arguments before pairing them, so separators and argument breaks
// carry no meaning: "1 23:4" gives the bytes 12 34. An odd number of digits, none at all, or
// another character, such as the x of "0x", is refused.
bool ParseHex(const VaskTool::Args& args, std::vector<uint8_t>& out)
{
    std::string digits;
    for (const auto& a : args)
        for (char c : a) {
            // isxdigit is undefined for a negative char, hence the cast.
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits.push_back(c);
            else if (c != ' ' && c != ':' && c != ',')
                return false;
        }
    if (digits.empty() || digits.size() % 2 != 0)
        return false;
    // The text holds only pairs of hex digits by now, so stoul cannot throw and the value fits in
    // a byte.
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

// Reads four bytes with the highest first: 00 00 00 1C gives 28. It does not check the range, so
// the caller must know that at + 4 bytes are there.
uint32_t Word(const std::vector<uint8_t>& f, size_t at)
{
    return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
}

int FrameDecode(const VaskTool::Args& given)
{
    VaskTool::Args args = given;
    int32_t version = 10;
    // Recognised only in front of the digits; both arguments are then removed so that ParseHex
    // sees nothing but the frame.
    if (args.size() >= 2 && args[0] == "--version") {
        version = std::atoi(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    }
    std::vector<uint8_t> f;
    if (!ParseHex(args, f)) {
        std::fprintf(stderr, "frame decode: give the frame as hex digits\n");
        return 2;
    }
    const size_t n = f.size();
    std::printf("bytes: %zu\n", n);
    // Each group of fields is printed once its bytes are present, so a truncated frame still shows
    // its beginning.
    if (n >= 4)
        std::printf("length: %u\n", Word(f, 0));
    if (n >= 16) {
        std::printf("protocol: %u\nversion: %u\nmessage: %u\n", Word(f, 4), Word(f, 8), Word(f, 12));
    }
    if (n >= Tumo::Port::kUsbMinFrame) {
        std::printf("payload: %zu\n", n - Tumo::Port::kUsbMinFrame);
        const unsigned stored = unsigned(f[n - 2]) << 8 | f[n - 1];
        // The checksum covers everything before the last two bytes, which hold the stored value,
        // high byte first.
        const unsigned computed = Tumo::Port::FrameCrc(f.data(), static_cast<uint32_t>(n - 2));
        std::printf("crc: %04X %s (computed %04X)\n", stored, stored == computed ? "good" : "bad", computed);
    }
    CCheckPort port;
    // The stream is measured in bits: 20 bytes are 160.
    Tumo::CBitStreamI s(f.data(), static_cast<uint32_t>(8 * n));
    const int32_t code = port.Receive(s);
    std::printf("result: %d %s\n", code, code == 0 ? "OK" : port.GetErrorText({code, 0}).c_str());
    // Does not depend on the result code, so the message of a frame that failed its checks is
    // shown too.
    if (n >= Tumo::Port::kUsbMinFrame && Word(f, 4) == uint32_t(Tumo::Protocol::FileTransfer::kProtocolId))
        VaskTool::PrintFileTransferFrame(f, version);
    return code == 0 ? 0 : 1;
}

VaskTool::CRegister frameDecode("frame decode",
                                "[--version V] HEX  (fields, CRC check and result code of one USB frame)",
                                FrameDecode);

}  // namespace
