// Hostile file-transfer frames that pass the framing: every truncation of every golden
// body, bulk lengths and text counts past the end, oversized lists and dependency
// counts. No read leaves the frame (the sanitizer build watches); a body whose fields
// do not fit reaches no handler.
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tumo/FtRecorder.h"

using namespace TumoTest;
namespace FTx = Tumo::Protocol::FileTransfer;

namespace {

struct SGolden {
    int32_t version = 0;
    int32_t id = 0;
    Bytes body;
};

std::map<std::string, SGolden> FtGoldens()
{
    std::map<std::string, SGolden> out;
    std::istringstream in(VaskTest::ReadText(VaskTest::DataDir() / "ft_frames.txt"));
    std::string name, hex;
    while (in >> name >> hex) {
        const Bytes f = FromHex(hex);
        SGolden g;
        g.version = f[11];
        g.id = f[15];
        g.body.assign(f.begin() + 16, f.end() - 2);
        out[name] = g;
    }
    return out;
}

// A frame with a valid length and CRC around any body; fed as an exact-size copy so
// that the sanitizer sees any read past it.
size_t FeedBody(int32_t version, int32_t id, const Bytes& body, SFtLink& link)
{
    Bytes f(16 + body.size() + 2);
    Tumo::CBitStreamO s(f.data(), static_cast<uint32_t>(8 * f.size()));
    link.port.WriteHeader(link.ft, s, id, nullptr);
    Tumo::WriteBytes(s, body.data(), static_cast<uint32_t>(body.size()));
    link.port.WriteTrailer(link.ft, s);
    auto exact = std::make_unique<uint8_t[]>(f.size());
    std::copy(f.begin(), f.end(), exact.get());
    Tumo::CBitStreamI in(exact.get(), static_cast<uint32_t>(8 * f.size()));
    link.port.Receive(in);
    return link.ft.m_ids.size();
}

}  // namespace

TEST(FileTransferCorrupt, EveryTruncatedBodyReachesNoHandler)
{
    for (const auto& [name, g] : FtGoldens()) {
        for (size_t n = 0; n < g.body.size(); ++n) {
            SFtLink link(g.version);
            const Bytes cut(g.body.begin(), g.body.begin() + static_cast<ptrdiff_t>(n));
            EXPECT_EQ(0u, FeedBody(g.version, g.id, cut, link)) << name << " cut to " << n;
        }
        // The whole body reaches its handler.
        SFtLink link(g.version);
        EXPECT_EQ(1u, FeedBody(g.version, g.id, g.body, link)) << name;
    }
}

TEST(FileTransferCorrupt, LengthsAndCountsPastTheEnd)
{
    const struct {
        const char* what;
        int32_t id;
        Bytes body;
        size_t handled;
    } cases[] = {
        {"write length one past", 16, FromHex("00000000 00000000 00000000 00000006 0102030405"), 0},
        {"write length wraps when counted in bits", 16, FromHex("00000000 00000000 00000000 20000001 01"), 0},
        {"write length all ones", 16, FromHex("00000000 00000000 00000000 FFFFFFFF 01"), 0},
        {"read data past end", 19, FromHex("00000000 00000000 00000000 00000000 00000004 010203"), 0},
        {"name count past end", 28, FromHex("00000000 00000000 00000005 61626364"), 0},
        {"name count wraps", 28, FromHex("00000000 00000000 E0000001 61"), 0},
        {"name count all ones", 10, FromHex("0000000000000000000000000000000000000000FFFFFFFF 00"), 0},
        {"bank list count past end", 3, FromHex("00000000 00000000 03 00000000 00000001"), 0},
        {"dependency entries missing", 53, FromHex("00000000 00000000 0000000A 01 00000000 00000000 00000000 00000000"), 0},
        {"empty name exactly fits", 28, FromHex("00000000 00000000 00000000"), 1},
        {"data exactly fits", 16, FromHex("00000000 00000000 00000000 00000002 0102"), 1},
    };
    for (const auto& c : cases) {
        SFtLink link(10);
        EXPECT_EQ(c.handled, FeedBody(10, c.id, c.body, link)) << c.what;
    }
}

TEST(FileTransferCorrupt, ListCounts33To255AreCutAt32)
{
    const Bytes record = FromHex("00000001 50 00000200 00000000 00000200 00000000 01 00 00 00 00 00 00 00 00 00 00 00 00");
    for (uint32_t count = 33; count <= 255; ++count) {
        Bytes body = FromHex("00000000");
        body.push_back(uint8_t(count));
        for (uint32_t i = 0; i < count; ++i)
            body.insert(body.end(), record.begin(), record.end());
        SFtLink link(10);
        ASSERT_EQ(1u, FeedBody(10, 1, body, link)) << count;
        const auto& list = link.ft.Last<FTx::CRpyPartList>();
        EXPECT_EQ(32u, list->m_list.m_count);
        EXPECT_TRUE(list->m_list.m_cut);
        // One record short of the announced count: the frame is dropped.
        body.resize(body.size() - record.size());
        SFtLink shortLink(10);
        EXPECT_EQ(0u, FeedBody(10, 1, body, shortLink)) << count;
    }
}

TEST(FileTransferCorrupt, DependencyCountTenReadsEightEntries)
{
    const Bytes entry = FromHex("01 00000000 00000002 00000000 00000001 41 00000001 00000003 00000004");
    Bytes body = FromHex("00000000 00000001 00000002 0000000A");
    for (int i = 0; i < 8; ++i)
        body.insert(body.end(), entry.begin(), entry.end());
    SFtLink link(9);
    ASSERT_EQ(1u, FeedBody(9, 41, body, link));
    const auto& rpy = link.ft.Last<FTx::CRpyFileGetDependency>();
    EXPECT_EQ(10u, rpy->m_count);
    EXPECT_EQ(8u, rpy->GetEntryCount());
    EXPECT_STREQ("A", rpy->m_specs[7].m_name);
    EXPECT_EQ(4, rpy->m_specs[7].m_location);
    // Two more entries after the eighth are left unread; the message still reads.
    body.insert(body.end(), entry.begin(), entry.end());
    SFtLink more(9);
    EXPECT_EQ(1u, FeedBody(9, 41, body, more));
}
