// Writing and receiving a frame with a 49110-byte body (the largest download block over a
// 0xC000 buffer) and an 18-byte control frame, side by side with zlib's crc32 over the
// same bytes in alternating rounds (median and spread). Write + receive is two CRC-16 passes
// and two copies. Every frame must arrive whole: the received body equals the sent bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "bench/BenchTiming.h"
#include "tumo/BoundedReader.h"
#include "tumo/port/PortUSBBase.h"
#include "tumo/protocol/Ctrl.h"
#include "tumo/protocol/MsgTemplates.h"

using Clock = std::chrono::steady_clock;

namespace {

// With the 18 bytes of framing this makes 49128 bytes, which leaves 24 free in the 0xC000 (49152)
// byte buffer that main writes to.
constexpr uint32_t kBody = 49110;

// A block of bulk data, written and read as one run of bytes.
class CBlock final : public Tumo::Protocol::TMsg<1> {
public:
    using TMsg::TMsg;
    // Source of the body when sending and target when receiving. The block owns neither, and a
    // user sets just the one its direction needs: m_data before Write, m_out before Read. Both
    // must span kBody bytes.
    const uint8_t* m_data = nullptr;
    uint8_t* m_out = nullptr;

protected:
    void WriteBody(Tumo::CBitStreamO& s, bool) const override { Tumo::WriteBytes(s, m_data, kBody); }
    void ReadBody(Tumo::CBoundedReader& r) override { r.ReadBytes(m_out, kBody); }
};

// The receiving end for blocks. Every frame is read into the same m_sink, so after a run it holds
// the last body, and m_received tells how many were read without an error.
class CBulk : public Tumo::Port::CProtocolBase {
public:
    explicit CBulk(Tumo::Port::CPortBase* port) : CProtocolBase(port, 0) {}
    void Receive(Tumo::CBitStreamI& s, const Tumo::Port::SMsgHeader&) override
    {
        CBlock block(*this);
        block.m_out = m_sink.data();
        // Read gives 0 for a frame it rejects, which leaves the count behind the number sent and
        // fails the check in main.
        if (block.Read(s) != 0)
            ++m_received;
    }
    int32_t GetProtocolId() const override { return 12; }
    std::vector<uint8_t> m_sink = std::vector<uint8_t>(kBody);
    long m_received = 0;
};

// The control protocol's receiving end. The benchmark sends just CQryProtocol, so that handler
// counts and the others stay empty.
class CCtrl : public Tumo::Protocol::Ctrl::CCtrlBase {
public:
    using CCtrlBase::CCtrlBase;
    void OnReqSetSerial(const Tumo::Protocol::Ctrl::CReqSetSerial&) override {}
    void OnQryVersionSpec(const Tumo::Protocol::Ctrl::CQryVersionSpec&) override {}
    void OnReqBoot(const Tumo::Protocol::Ctrl::CReqBoot&) override {}
    void OnReqReboot(const Tumo::Protocol::Ctrl::CReqReboot&) override {}
    void OnQryProtocol(const Tumo::Protocol::Ctrl::CQryProtocol&) override { ++m_received; }
    void OnQryVersion(const Tumo::Protocol::Ctrl::CQryVersion&) override {}
    void OnAckSetSerial(const Tumo::Protocol::Ctrl::CAckSetSerial&) override {}
    void OnRpyVersionSpec(const Tumo::Protocol::Ctrl::CRpyVersionSpec&) override {}
    void OnRpyProtocol(const Tumo::Protocol::Ctrl::CRpyProtocol&) override {}
    void OnRpyVersion(const Tumo::Protocol::Ctrl::CRpyVersion&) override {}
    long m_received = 0;
};

// Sending hands the frame straight back to Receive, as a loop-back link would.
class CLoopPort : public Tumo::Port::CPortUSBBase {
public:
    int32_t SendSync(Tumo::Port::CProtocolBase& p, Tumo::CBitStreamO& s) override { return Send(p, s); }
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO& s) override
    {
        // Reads straight from the sender's buffer, up to the position the writer reached, so the
        // unused rest of the buffer is not taken for frame data. The buffer must stay untouched
        // until Receive returns.
        Tumo::CBitStreamI in(s.GetData(), s.GetPosition());
        return Receive(in);
    }
    std::string GetPortErrorText(const Tumo::Port::SPortError&) const override { return {}; }
};

}  // namespace

int main()
{
    std::vector<uint8_t> data(kBody);
    uint32_t x = 1;
    for (auto& b : data) {
        // A linear congruential generator with a fixed start gives the same body in every run. The
        // top byte is taken because the low bits of such a generator repeat after short periods.
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    std::vector<uint8_t> buffer(0xC000);
    CLoopPort port;
    CBulk bulk(&port);
    CCtrl ctrl(&port);
    // The port takes the protocols by reference and they hold its address, so all three live until
    // main ends.
    port.RegisterProtocol(bulk);
    port.RegisterProtocol(ctrl);

    constexpr int kRounds = 5;
    const int frames = 200;
    long sent = 0;
    bool same = true;
    const uint32_t frameBytes = kBody + 18;
    uLong crc = 0;
    const uLong expectedCrc = crc32_z(crc32(0, nullptr, 0), data.data(), kBody);
    bool crcOk = true;
    const Bench::SPaired large = Bench::Alternate(
        [&] {
            // Cleared outside the timing, so that a run which delivers nothing cannot pass the
            // comparison with the body of an earlier run.
            std::fill(bulk.m_sink.begin(), bulk.m_sink.end(), uint8_t(0));
            const double t = Bench::Time([&] {
                for (int i = 0; i < frames; ++i) {
                    // The stream's size is given in bits: 8 * 49152 = 393216.
                    Tumo::CBitStreamO s(buffer.data(), 8 * static_cast<uint32_t>(buffer.size()));
                    CBlock block(bulk);
                    block.m_data = data.data();
                    block.Write(s);
                    bulk.Send(s);
                }
            });
            sent += frames;
            // Compares the last of the 200 bodies; the frames before it are covered by the
            // received count checked after the rounds.
            same = same && bulk.m_sink == data;
            return t;
        },
        [&] {
            const double t = Bench::Time([&] {
                // Starts a new sum for each frame, over as many bytes as a whole frame has: 18 +
                // 49110.
                for (int i = 0; i < frames; ++i)
                    crc = crc32_z(crc32(0, nullptr, 0), buffer.data(), frameBytes);
            });
            // The peer's sum over the body alone, as a check that it read the bytes.
            crcOk = crcOk && crc32_z(crc32(0, nullptr, 0), data.data(), kBody) == expectedCrc;
            return t;
        },
        kRounds);
    Bench::Check(bulk.m_received == sent, "every large frame was received (" + std::to_string(bulk.m_received) +
                                               " of " + std::to_string(sent) + ")");
    Bench::Check(same, "every received body equals the sent bytes");
    // Using crc here also keeps the timed sums from being dropped as unused work.
    Bench::Check(crcOk && crc != 0, "zlib summed the same bytes");
    const Bench::SStats o = Bench::Stats(large.ours), z = Bench::Stats(large.peer);
    // Megabytes per run: 49128 * 200 / 1e6 = 9.83, so a median of 0.01 s prints as 983 MB/s.
    const double mb = double(frameBytes) * frames / 1e6;
    // Four times zlib's time is the same aim as the quarter of its throughput printed below.
    Bench::Line(("frame " + std::to_string(frameBytes) + " bytes write+receive, 200 frames").c_str(), large,
                "zlib crc32", 4.0);
    std::printf("  %.0f MB/s; zlib crc32 %.0f MB/s (throughput aim >= 0.25x zlib's)\n", mb / o.median,
                mb / z.median);

    const int small = 200000;
    long smallSent = 0;
    // The baseline for this part, so that the check compares just the frames sent from here on.
    const long before = ctrl.m_received;
    const Bench::SPaired control = Bench::Alternate(
        [&] {
            smallSent += small;
            return Bench::Time([&] {
                for (int i = 0; i < small; ++i) {
                    // An 18-byte frame fits the 32 bytes. A new stream per frame starts writing at
                    // the front again, and the loop-back is done with the array before the
                    // iteration ends.
                    uint8_t frame[32];
                    Tumo::CBitStreamO s(frame, 8 * sizeof frame);
                    Tumo::Protocol::Ctrl::CQryProtocol query(ctrl);
                    query.Write(s);
                    ctrl.Send(s);
                }
            });
        },
        [&] {
            return Bench::Time([&] {
                // Unlike the large frames, each sum continues from the previous one, so every call
                // has to wait for the result before it.
                for (int i = 0; i < small; ++i)
                    crc = crc32_z(crc, buffer.data(), 18);
            });
        },
        kRounds);
    Bench::Check(ctrl.m_received - before == smallSent, "every control frame was received (" +
                                                            std::to_string(ctrl.m_received - before) + " of " +
                                                            std::to_string(smallSent) + ")");
    Bench::Line("control frame 18 bytes write+receive, 200000 frames", control, "zlib crc32 over 18 bytes", -1);
    // Frames divided by seconds and by a million: 200000 frames in 0.02 s print as 10.00 M
    // frames/s.
    const Bench::SStats c = Bench::Stats(control.ours), cz = Bench::Stats(control.peer);
    std::printf("  %.2f M frames/s; zlib %.2f M/s%s\n", small / c.median / 1e6, small / cz.median / 1e6,
                crc == 1 ? " " : "");
    return 0;
}
