/*
 * Decodes a file-transfer frame by sending it through the protocol's receive path instead of
 * parsing it separately. PrintFileTransferFrame registers a forwarding protocol on a port without
 * a device and feeds it the frame's bits. A message that gets through arrives at SPrint, which
 * prints its name and lets it walk its own fields through CFieldPrinter. SPrint also sets the
 * caller's flag, the one sign that the frame was accepted.
 */
#include "tools/vask-tool/FrameFileTransfer.h"

#include <cstdio>
#include <string>

#include "tumo/port/PortUSBBase.h"
#include "tumo/protocol/FileTransfer.h"

namespace VaskTool {
namespace {

namespace F = Tumo::Protocol::FileTransfer;

// Walks a message's field list like the writer and prints each field in order.
class CFieldPrinter {
public:
    static constexpr bool kWrites = true;
    explicit CFieldPrinter(int32_t version) : m_version(version) {}
    int32_t Version() const { return m_version; }
    // Widening to int64_t keeps both signs right: 0xFFFFFFFF prints as 4294967295 from an unsigned
    // field and as -1 from a signed one. The explicit cast also admits scoped enums.
    template <class T>
    void U32(T& v) { Line("u32", std::to_string(int64_t(v))); }
    template <class T>
    void U8(T& v) { Line("u8", std::to_string(unsigned(v))); }
    void Bool32(bool& v) { Line("bool32", v ? "true" : "false"); }
    void Flag8(bool& v) { Line("flag", v ? "1" : "0"); }
    void Flag8Exact(bool& v) { Flag8(v); }
    void Text(F::SText& t)
    {
        std::string quoted = "\"";
        quoted += t.Get();
        quoted += '"';
        Line("text", quoted);
    }
    void Bulk(F::SBulk& b)
    {
        std::string hex;
        // At most 32 bytes are dumped, while the full length is printed: 40 bytes give "40 bytes",
        // 64 hex digits and "...".
        for (uint32_t i = 0; i < b.m_length && i < 32; ++i) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", b.m_data[i]);
            hex += two;
        }
        Line("data", std::to_string(b.m_length) + " bytes " + hex + (b.m_length > 32 ? "..." : ""));
    }
    void Deps(uint32_t& count, F::SDepSpec (&specs)[F::kMaxDeps])
    {
        Line("count", std::to_string(count));
        // The count is printed as the message holds it, but the loop also stops at the array's
        // size, so fewer dependency lines than the count may follow.
        for (uint32_t i = 0; i < count && i < F::kMaxDeps; ++i) {
            const F::SDepSpec& d = specs[i];
            std::printf("  dependency %u: flag %d state %d partition %d reserved %d name \"%s\"", i, int(d.m_flag),
                        d.m_state, d.m_partition, d.m_reserved, d.m_name);
            // These three fields are printed only from protocol version 9 on.
            if (m_version >= 9)
                std::printf(" mode %d bank %d location %d", d.m_mode, d.m_bank, d.m_location);
            std::printf("\n");
        }
    }

private:
    void Line(const char* kind, const std::string& value) { std::printf("  %s %s\n", kind, value.c_str()); }
    int32_t m_version;
};

// The call operator is const and a copy of this object may be the one called, so the flag is a
// pointer: a copy still reports to the caller's bool.
struct SPrint {
    int32_t version;
    bool* reached;
    template <class T>
    void operator()(const T& msg) const
    {
        *reached = true;
        std::printf("class: %s\n", F::GetMessageName(uint32_t(T::kId)));
        CFieldPrinter printer(version);
        // Chosen at compile time: a message without Fields prints just its result. The const_cast
        // is needed because the printer takes its fields by non-const reference, though it assigns
        // to none of them.
        if constexpr (requires(T& m) { m.Fields(printer); })
            const_cast<T&>(msg).Fields(printer);
        else
            std::printf("  u32 %u\n", msg.m_result);
    }
};

// Supplies the overrides for a port with no device behind it: both send calls return fixed answers
// and leave the stream alone.
class CDecodePort : public Tumo::Port::CPortUSBBase {
public:
    int32_t SendSync(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return 1; }
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return -1; }
    std::string GetPortErrorText(const Tumo::Port::SPortError&) const override { return {}; }
};

}  // namespace

bool PrintFileTransferFrame(const std::vector<uint8_t>& frame, int32_t version)
{
    bool reached = false;
    CDecodePort port;
    F::TFileTransferForward<SPrint> protocol(&port, version, SPrint{version, &reached});
    // Registration has to precede Receive, which finds the protocol through the port.
    port.RegisterProtocol(protocol);
    Tumo::CBitStreamI s(frame.data(), static_cast<uint32_t>(8 * frame.size()));
    port.Receive(s);
    if (!reached)
        std::printf("class: none (the frame reaches no message)\n");
    return reached;
}

}  // namespace VaskTool
