// Hostile frames: truncations, bit flips, counts and lengths that point past the end,
// versions and ids the protocols do not accept. No read leaves the frame (the
// sanitizer build watches) and a frame whose fields do not fit reaches no handler.
#include <map>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tumo/Recorders.h"

using namespace TumoTest;
using Tumo::Port::FrameCrc;

namespace {

// Each entry is a name and one unbroken hex string, split on white space; a name that appears
// twice keeps its last frame. The map sorts by name, so tests walk the frames in the same order on
// each run, which RandomBitFlips needs to repeat its flips.
std::map<std::string, Bytes> Goldens()
{
    std::map<std::string, Bytes> frames;
    std::istringstream in(VaskTest::ReadText(VaskTest::DataDir() / "frames.txt"));
    std::string name, hex;
    while (in >> name >> hex)
        frames[name] = FromHex(hex);
    return frames;
}

// Gives the version for the receiving link: "ic.Stroke.v2" is read at 2, while "ic.Stroke" and the
// other names are read at 3.
int32_t VersionOf(const std::string& name)
{
    return name == "ic.Stroke.v2" ? 2 : 3;
}

// Rewrites the length field and the CRC so that the frame passes the framing.
Bytes Reframe(Bytes f)
{
    // The length counts the whole frame, CRC included, and goes out high byte first. Callers pass
    // at least 18 bytes, 16 of header and 2 of CRC; below 2 bytes the n - 2 under it would wrap.
    const auto n = static_cast<uint32_t>(f.size());
    f[0] = static_cast<uint8_t>(n >> 24), f[1] = static_cast<uint8_t>(n >> 16);
    f[2] = static_cast<uint8_t>(n >> 8), f[3] = static_cast<uint8_t>(n);
    // The CRC covers the length field too, so it has to be computed after the four length bytes
    // are in place.
    const uint16_t crc = FrameCrc(f.data(), n - 2);
    f[n - 2] = static_cast<uint8_t>(crc >> 8);
    f[n - 1] = static_cast<uint8_t>(crc);
    return f;
}

// Header words and body, framed.
Bytes Frame(uint32_t proto, uint32_t version, uint32_t msg, const Bytes& body)
{
    // The first four bytes stay zero here; Reframe fills them once the final size is known.
    Bytes f(16, 0);
    // Big-endian words: message 256 becomes 00 00 01 00, since i = 2 shifts by 8.
    for (int i = 0; i < 4; ++i) {
        f[4 + i] = static_cast<uint8_t>(proto >> (24 - 8 * i));
        f[8 + i] = static_cast<uint8_t>(version >> (24 - 8 * i));
        f[12 + i] = static_cast<uint8_t>(msg >> (24 - 8 * i));
    }
    f.insert(f.end(), body.begin(), body.end());
    // Room for the CRC, which Reframe writes over the last two bytes. Without it the end of the
    // body would be overwritten.
    f.resize(f.size() + 2);
    return Reframe(f);
}

// Feeds the bytes from an exact-size heap block, so an overread is a sanitizer finding.
int32_t FeedExact(SLink& link, const Bytes& bytes)
{
    // An empty input still gets one byte of storage, but the stream below is told it holds 0 bits.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    // The stream is sized in bits: an 18-byte frame is 144.
    Tumo::CBitStreamI s(exact.get(), static_cast<uint32_t>(8 * bytes.size()));
    return link.port.Receive(s);
}

Bytes Repeat(uint8_t value, size_t n)
{
    return Bytes(n, value);
}

// Takes its first argument by value and appends to that copy, so callers can pass a braced prefix
// such as a count and follow it with a Repeat.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Cuts twice: first the raw frame, which the framing must refuse with code 3, then the body inside
// a frame whose length and CRC are right, which must get as far as the body reader and stop there.
TEST(CorruptFrames, EveryTruncationOfEveryGolden)
{
    for (const auto& [name, golden] : Goldens()) {
        SCOPED_TRACE(name);
        for (size_t n = 0; n < golden.size(); ++n) {
            // A new link for each cut, so Handled() counts this frame alone.
            SLink raw(VersionOf(name));
            const Bytes cut(golden.begin(), golden.begin() + static_cast<long>(n));
            EXPECT_EQ(3, FeedExact(raw, cut)) << n;
            EXPECT_EQ(0u, raw.Handled()) << n;
        }
        // The body cut short inside a frame that passes the framing: no handler.
        for (size_t body = 0; body + 18 < golden.size(); ++body) {
            SLink link(VersionOf(name));
            // Keeps the 16 header bytes and the first part of the body. The loop bound stops one
            // byte short of the full body: a 22-byte golden has 4 body bytes and is tried with 0
            // to 3.
            Bytes f(golden.begin(), golden.begin() + static_cast<long>(16 + body));
            f.resize(f.size() + 2);
            // A body that does not fit still returns 0, because the code reports the framing. The
            // drop shows in the handler count alone.
            EXPECT_EQ(0, FeedExact(link, Reframe(f))) << body;
            EXPECT_EQ(0u, link.Handled()) << body;
        }
    }
}

TEST(CorruptFrames, RandomBitFlips)
{
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 rng(20261212);
    for (const auto& [name, golden] : Goldens()) {
        for (int round = 0; round < 64; ++round) {
            Bytes f = golden;
            // One to four flips. Two may hit the same bit and cancel out, so an intact frame is a
            // possible outcome and code 0 must be allowed.
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < flips; ++i)
                f[rng() % f.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            // Half of them with the CRC mended, so the flips reach the dispatchers.
            const bool mended = round % 2 == 0 && f.size() >= 18;
            if (mended) {
                // The length field is left as flipped, so damage there can still fail the framing
                // even when the CRC matches.
                const uint16_t crc = FrameCrc(f.data(), static_cast<uint32_t>(f.size() - 2));
                f[f.size() - 2] = static_cast<uint8_t>(crc >> 8);
                f.back() = static_cast<uint8_t>(crc);
            }
            SLink link(VersionOf(name));
            const int32_t code = FeedExact(link, f);
            EXPECT_TRUE(code == 0 || code == 2 || code == 3 || code == 4) << name << " " << code;
            // With code 0 a handler may or may not have run, as a flip can leave a readable
            // message. A refused frame must never reach one.
            if (code != 0) {
                EXPECT_EQ(0u, link.Handled());
            }
        }
    }
}

TEST(CorruptFrames, CountsAndLengthsPastTheEnd)
{
    // The announced size sits in the body next to too little data: the reply name says 64 and 63
    // bytes follow, and the 10 displays have 6 bytes where 3 each are needed.
    const struct {
        const char* name;
        Bytes frame;
    } cases[] = {
        {"255 protocol pairs, 2 present", Frame(7, 0, 3, {255, 6, 1, 12, 10})},
        {"10 displays, 2 present", Frame(6, 1, 5, Cat({0, 0, 0, 0, 10}, Repeat(1, 6)))},
        {"text length 40, 3 bytes", Frame(6, 1, 6, {0, 0, 0, 0, 0, 0, 40, 'a', 'b', 'c'})},
        {"text length 0xFFFFFFFF", Frame(6, 1, 6, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
        {"name length 70, 5 bytes", Frame(10, 3, 0, Cat({0, 0, 0, 70}, Repeat('x', 5)))},
        {"reply name length 64, 63 bytes", Frame(10, 3, 3, Cat({0, 0, 0, 0, 64}, Repeat('x', 63)))},
        {"stroke body of 18 bytes", Frame(10, 2, 256, Repeat(1, 18))},
        {"v3 stroke body of 19 bytes", Frame(10, 3, 256, Repeat(1, 19))},
        {"note map of 100 values", Frame(10, 3, 12, Cat({1}, Repeat(0, 400)))},
        {"note on of 11 bytes", Frame(13, 0, 2, Repeat(0, 11))},
        {"ack of 3 bytes", Frame(6, 1, 1, {0, 0, 0})},
        {"packed-free reply version of 10 bytes", Frame(7, 0, 1, Repeat(0, 10))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLink link(3);
        // Frame() gives each case a correct length and CRC, so the framing answers 0 and the body
        // reader has to do the dropping.
        EXPECT_EQ(0, FeedExact(link, c.frame));
        EXPECT_EQ(0u, link.Handled());
    }
}

TEST(CorruptFrames, VersionsAndIdsThatAreDropped)
{
    // Each row breaks either the version or the id and keeps the other acceptable, so a drop
    // points at one check.
    const struct {
        const char* name;
        Bytes frame;
    } cases[] = {
        {"control version 1", Frame(7, 1, 2, {})},
        {"control id 10", Frame(7, 0, 10, {})},
        {"ui version 2", Frame(6, 2, 0, {})},
        {"ui version 0", Frame(6, 0, 1, {0, 0, 0, 0})},
        {"ui id 8", Frame(6, 1, 8, {})},
        {"instrument control version 1", Frame(10, 1, 17, {0})},
        {"instrument control version 4", Frame(10, 4, 17, {0})},
        {"instrument control id 18", Frame(10, 3, 18, {0})},
        {"instrument control id 255", Frame(10, 3, 255, {0})},
        {"midix version 1", Frame(13, 1, 2, Repeat(0, 12))},
        {"midix id 8", Frame(13, 0, 8, Repeat(0, 12))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLink link(3);
        EXPECT_EQ(0, FeedExact(link, c.frame));
        EXPECT_EQ(0u, link.Handled());
    }
}

TEST(CorruptFrames, LongFieldsAreCutWhereTheyFit)
{
    SLink link(3);
    // The body is one byte, the length word 70 and 70 bytes of text, so the frame itself is
    // complete. The text is cut to 64 instead of the message being dropped.
    ASSERT_EQ(0, link.port.Feed(Frame(10, 3, 3, Cat({0, 0, 0, 0, 70}, Repeat('n', 70)))));
    ASSERT_TRUE(link.ic.Last<Tumo::Protocol::InstrCtrl::CRpyGetInstr>());
    EXPECT_EQ(std::string(64, 'n'), link.ic.Last<Tumo::Protocol::InstrCtrl::CRpyGetInstr>()->m_name.text);

    ASSERT_EQ(0, link.port.Feed(Frame(6, 1, 6, Cat({1, 0, 0, 0, 0, 0, 40}, Repeat('t', 40)))));
    ASSERT_TRUE(link.ui.Last<Tumo::Protocol::UI::CReqText>());
    EXPECT_EQ(std::string(32, 't'), link.ui.Last<Tumo::Protocol::UI::CReqText>()->m_text);

    // Ten displays of 3 bytes each are all present. The stored count becomes 8, not the announced
    // 10.
    ASSERT_EQ(0, link.port.Feed(Frame(6, 1, 5, Cat({0, 0, 0, 0, 10}, Repeat(2, 30)))));
    ASSERT_TRUE(link.ui.Last<Tumo::Protocol::UI::CRpyInfo>());
    EXPECT_EQ(8u, link.ui.Last<Tumo::Protocol::UI::CRpyInfo>()->m_count);

    // A reply listing id 20 reads past it to the pairs after it.
    ASSERT_EQ(0, link.port.Feed(Frame(7, 0, 3, {2, 20, 4, 12, 10})));
    const auto& reply = link.ctrl.Last<Tumo::Protocol::Ctrl::CRpyProtocol>();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->m_present[12]);
    EXPECT_EQ(10, reply->m_version[12]);
    // Exactly one flag is set, so the pair (20, 4) left no mark in the table.
    EXPECT_EQ(1, std::count(std::begin(reply->m_present), std::end(reply->m_present), true));
}

TEST(CorruptFrames, VersionThreeStrokeReadByVersionTwo)
{
    // Copied by value on purpose: the map is a temporary, and a reference into it would dangle
    // after this line.
    const Bytes v3 = Goldens().at("ic.Stroke");
    // Both links get the same version 3 frame; the version of the receiving side decides whether
    // the fourth field is read.
    SLink two(2), three(3);
    ASSERT_EQ(0, two.port.Feed(v3));
    ASSERT_EQ(0, three.port.Feed(v3));
    const auto& a = two.ic.Last<Tumo::Protocol::InstrCtrl::CStroke>();
    const auto& b = three.ic.Last<Tumo::Protocol::InstrCtrl::CStroke>();
    ASSERT_TRUE(a && b);
    // The version 2 reader leaves the field at 0 and ignores the extra data, and the message is
    // still handled.
    EXPECT_EQ(0, a->m_fourth);
    EXPECT_EQ(9, b->m_fourth);
    EXPECT_EQ(0x01020304u, a->m_word);
    EXPECT_EQ(3, a->m_third);
}
