// The 63 file-transfer messages against frames computed independently
// (data/make_ft_frames.py) at versions 3 to 10, the worked examples byte for byte, the
// version gates, the dispatcher's checks and the status texts.
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tumo/FtRecorder.h"

using namespace TumoTest;

namespace {

// Keys have the form "ReqBegin.v5", a message name and the version its frame was computed for.
// Name and hex are split on white space, so the hex must be unbroken.
std::map<std::string, Bytes> LoadFtGoldens()
{
    std::map<std::string, Bytes> frames;
    std::istringstream in(VaskTest::ReadText(VaskTest::DataDir() / "ft_frames.txt"));
    std::string name, hex;
    while (in >> name >> hex)
        frames[name] = FromHex(hex);
    return frames;
}

void SetText(FT::SText& t, const char* s)
{
    t.Set(s);
}

// Packs four characters with the first in the high byte: "ABCD" gives 0x41424344. The uint8_t
// casts keep a character above 0x7F from sign-extending over its neighbours. The string must hold
// at least four characters.
uint32_t Tag(const char* four)
{
    return uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 | uint32_t(uint8_t(four[2])) << 8 |
           uint8_t(four[3]);
}

// Shared by the dependency reply and the set request, so both are checked with the same two
// entries.
void SetDeps(FT::CDepBase& d)
{
    d.m_count = 2;
    auto& a = d.m_specs[0];
    // The first entry has a name and leaves its address fields alone; the second does the reverse.
    // A reader that confuses the name with the address behind it fails on one of them.
    a.m_flag = true, a.m_state = 0, a.m_partition = 2, a.SetName("Piano A", 7);
    auto& b = d.m_specs[1];
    // The address words travel from version 9 on. In older frames these values are set but not
    // written, and the goldens for those versions lack them.
    b.m_flag = true, b.m_state = 0, b.m_partition = 3, b.m_reserved = 7, b.m_mode = 1, b.m_bank = 4, b.m_location = 6;
}

// Fills two records with different flag patterns, so a flag read from the wrong position or the
// wrong record changes the rewritten frame. GatedSizes uses it too and relies on there being
// exactly two records.
void SetPartList(FT::CRpyPartList& m)
{
    static const bool a[13] = {1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1};
    static const bool b[13] = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0};
    m.m_result = 0;
    m.m_list.m_count = 2;
    auto& p = m.m_list.m_records[0];
    SetText(p.m_name, "Program");
    p.m_unit = 8192, p.m_overhead = 64, p.m_granule = 512, p.m_fourth = 3;
    // Copies 13 bools, so m_flags must have room for at least 13. How many of them are written
    // depends on the version.
    std::memcpy(p.m_flags, a, sizeof a);
    auto& q = m.m_list.m_records[1];
    SetText(q.m_name, "Samp Lib");
    // The overhead and fourth fields keep their defaults here, in contrast to the first record.
    q.m_unit = 4096, q.m_granule = 1024;
    std::memcpy(q.m_flags, b, sizeof b);
}

// The fill helpers are templates because they need nothing but the field names; a message lacking
// one of the fields fails to compile.
template <class T>
void R(T& m, uint32_t result, int32_t bank, int32_t location)
{
    m.m_result = result, m.m_bank = bank, m.m_location = location;
}

template <class T>
void F(T& m, int32_t bank, int32_t location)
{
    m.m_bank = bank, m.m_location = location;
}

// Sets the two addresses and no result, so rows for acknowledgements set m_result themselves.
template <class T>
void Two(T& m, int32_t a, int32_t b, int32_t c, int32_t d)
{
    m.m_bank = a, m.m_location = b, m.m_destBank = c, m.m_destLocation = d;
}

// Static storage matters: the setter stores this pointer in the message, and the frame is written
// after the setter has returned.
const uint8_t kWriteData[] = {1, 2, 3, 4, 5};

// One message type with its type erased, so that 63 unrelated classes fit in one vector. The
// position in that vector serves as the message id.
struct SFtRow {
    std::string name;
    // Builds and fills a message on the link given, which is how the version reaches it.
    std::function<Bytes(SFtLink&)> write;
    // Writes the last received message of the type again, or returns no bytes when none was
    // received.
    std::function<Bytes(const SFtLink&)> rewriteLast;
};

// T is named explicitly at each row, which lets the generic lambdas convert to a function on that
// type. Rows without a setter send the message with its default fields.
template <class T>
SFtRow FtRow(std::string name, std::function<void(T&)> set = [](T&) {})
{
    return {std::move(name),
            [set](SFtLink& l) {
                // Made anew on each call, so no field value carries over from one version to the
                // next.
                T msg(l.ft);
                set(msg);
                return WriteFrame(msg);
            },
            [](const SFtLink& l) {
                const auto& last = l.ft.Last<T>();
                // An empty result differs from any golden, so a message that never arrived shows
                // as a failed comparison and not as a read of an empty optional.
                return last ? WriteFrame(*last) : Bytes{};
            }};
}

// The order is part of the test: row index equals message id, as with CReqBegin at index 4. A row
// inserted or moved shifts the ids expected for the rows after it.
std::vector<SFtRow> FtRows()
{
    using namespace Tumo::Protocol::FileTransfer;
    return {
        FtRow<CQryPartList>("QryPartList"),
        FtRow<CRpyPartList>("RpyPartList", SetPartList),
        FtRow<CQryBankList>("QryBankList", [](auto& m) { m.m_partition = 3; }),
        FtRow<CRpyBankList>("RpyBankList",
                          [](auto& m) {
                              // The count has to match the records filled below, since it tells
                              // how many are sent.
                              m.m_result = 0, m.m_partition = 1, m.m_list.m_count = 2;
                              SetText(m.m_list.m_records[0].m_name, "Bank A/B");
                              m.m_list.m_records[0].m_locations = 50;
                              SetText(m.m_list.m_records[1].m_name, "User");
                              m.m_list.m_records[1].m_locations = 25;
                          }),
        FtRow<CReqBegin>("ReqBegin", [](auto& m) { m.m_partition = 3; }),
        FtRow<CAckBegin>("AckBegin", [](auto& m) { m.m_result = 0, m.m_partition = 3; }),
        FtRow<CReqEnd>("ReqEnd"),
        FtRow<CAckEnd>("AckEnd", [](auto& m) { m.m_result = 2; }),
        FtRow<CQryPartState>("QryPartState", [](auto& m) { m.m_partition = 1; }),
        FtRow<CRpyPartState>("RpyPartState",
                           [](auto& m) { m.m_result = 0, m.m_files = 10, m.m_free = 100, m.m_used = 50, m.m_deleted = 25; }),
        FtRow<CReqFileCreate>("ReqFileCreate",
                            [](auto& m) {
                                // Location -1 here and time -1 below check that negative values
                                // survive writing and reading.
                                F(m, 2, -1);
                                m.m_size = 5000, m.m_type = Tag("ABCD"), m.m_time = -1, m.m_category = 9;
                                SetText(m.m_name, "Grand");
                            }),
        FtRow<CAckFileCreate>("AckFileCreate", [](auto& m) { R(m, 0, 2, 7); }),
        FtRow<CReqFileOpen>("ReqFileOpen", [](auto& m) { F(m, 1, 2); }),
        FtRow<CAckFileOpen>("AckFileOpen", [](auto& m) { R(m, 6, 1, 2); }),
        FtRow<CReqFileClose>("ReqFileClose", [](auto& m) { F(m, 1, 3); }),
        FtRow<CAckFileClose>("AckFileClose", [](auto& m) { R(m, 38, 1, 3); }),
        FtRow<CReqFileWrite>("ReqFileWrite",
                           [](auto& m) {
                               F(m, 0, 4);
                               m.m_offset = 1024, m.m_data = {kWriteData, 5};
                           }),
        FtRow<CAckFileWrite>("AckFileWrite", [](auto& m) { R(m, 0, 0, 4); }),
        FtRow<CReqFileRead>("ReqFileRead", [](auto& m) { F(m, 0, 4), m.m_offset = 2048, m.m_length = 4096; }),
        FtRow<CAckFileRead>("AckFileRead",
                          [](auto& m) {
                              R(m, 0, 0, 4);
                              // The literal lives for the whole program, so the pointer stays
                              // valid after the setter returns. Length 3 leaves out its
                              // terminating zero.
                              m.m_offset = 2048, m.m_data = {reinterpret_cast<const uint8_t*>("xyz"), 3};
                          }),
        FtRow<CReqFileDelete>("ReqFileDelete", [](auto& m) { F(m, 3, 1); }),
        FtRow<CAckFileDelete>("AckFileDelete", [](auto& m) { R(m, 1, 3, 1); }),
        FtRow<CReqFileCopy>("ReqFileCopy", [](auto& m) { Two(m, 0, 1, 2, 3); }),
        FtRow<CAckFileCopy>("AckFileCopy", [](auto& m) { m.m_result = 0, Two(m, 0, 1, 2, 3); }),
        FtRow<CReqFileMove>("ReqFileMove", [](auto& m) { Two(m, 4, 5, 6, 7); }),
        FtRow<CAckFileMove>("AckFileMove", [](auto& m) { m.m_result = 13, Two(m, 4, 5, 6, 7); }),
        FtRow<CReqFileSwap>("ReqFileSwap", [](auto& m) { Two(m, 1, 1, 2, 2); }),
        FtRow<CAckFileSwap>("AckFileSwap", [](auto& m) { m.m_result = 0; }),
        FtRow<CReqFileRename>("ReqFileRename", [](auto& m) { F(m, 0, 9), SetText(m.m_name, "New name"); }),
        FtRow<CAckFileRename>("AckFileRename", [](auto& m) { R(m, 0, 0, 9); }),
        FtRow<CQryFileInfo>("QryFileInfo", [](auto& m) { F(m, 1, 5); }),
        FtRow<CRpyFileInfo>("RpyFileInfo",
                          [](auto& m) {
                              R(m, 0, 1, 5);
                              m.m_size = 123456, m.m_type = Tag("ABCD"), m.m_category = 7, m.m_time = 1700000000;
                              // The CRC value has its top bit set, so a field narrowed or treated
                              // as a smaller type would not come back the same.
                              m.m_version = 2, m.m_span = 4, m.m_status = 6, m.m_crc = 0xCAFEBABE;
                              SetText(m.m_name, "Grand Piano");
                          }),
        FtRow<CQryFileIterate>("QryFileIterate", [](auto& m) { F(m, 0, -1); }),
        FtRow<CRpyFileIterate>("RpyFileIterate", [](auto& m) { R(m, 1, 2, -1); }),
        FtRow<CReqEraseBlock>("ReqEraseBlock", [](auto& m) { m.m_amount = 77; }),
        FtRow<CAckEraseBlock>("AckEraseBlock", [](auto& m) { m.m_result = 0; }),
        FtRow<CReqEraseAll>("ReqEraseAll"),
        FtRow<CAckEraseAll>("AckEraseAll", [](auto& m) { m.m_result = 11; }),
        FtRow<CQryEraseStatus>("QryEraseStatus"),
        FtRow<CRpyEraseStatus>("RpyEraseStatus",
                             [](auto& m) { m.m_result = 0, m.m_total = 400, m.m_done = 100, m.m_busy = 1; }),
        FtRow<CQryFileGetDependency>("QryFileGetDependency", [](auto& m) { F(m, 2, 8); }),
        FtRow<CRpyFileGetDependency>("RpyFileGetDependency", [](auto& m) { R(m, 0, 2, 8), SetDeps(m); }),
        FtRow<CInvalidatePart>("InvalidatePart", [](auto& m) { m.m_partition = 4; }),
        FtRow<CInvalidateBank>("InvalidateBank", [](auto& m) { m.m_partition = 4, m.m_bank = 1; }),
        FtRow<CInvalidateFile>("InvalidateFile", [](auto& m) { m.m_partition = 4, m.m_bank = 1, m.m_location = 9; }),
        FtRow<CReqInvalidateEnable>("ReqInvalidateEnable", [](auto& m) { m.m_partition = 2, m.m_enable = false; }),
        FtRow<CAckInvalidateEnable>("AckInvalidateEnable", [](auto& m) { m.m_result = 0, m.m_partition = 2; }),
        FtRow<CReqFileSetFocus>("ReqFileSetFocus", [](auto& m) { F(m, 1, 4); }),
        FtRow<CAckFileSetFocus>("AckFileSetFocus", [](auto& m) { R(m, 0, 1, 4); }),
        FtRow<CQryFileGetFocus>("QryFileGetFocus"),
        FtRow<CRpyFileGetFocus>("RpyFileGetFocus", [](auto& m) { R(m, 0, 3, 12); }),
        FtRow<CReqFileSetCategory>("ReqFileSetCategory", [](auto& m) { F(m, 1, 4), m.m_category = 17; }),
        FtRow<CAckFileSetCategory>("AckFileSetCategory", [](auto& m) { R(m, 0, 1, 4); }),
        FtRow<CReqFileSetDependency>("ReqFileSetDependency", [](auto& m) { F(m, 2, 8), SetDeps(m); }),
        FtRow<CAckFileSetDependency>("AckFileSetDependency", [](auto& m) { R(m, 19, 2, 8); }),
        FtRow<CReqEraseCancel>("ReqEraseCancel"),
        FtRow<CAckEraseCancel>("AckEraseCancel", [](auto& m) { m.m_result = 0; }),
        FtRow<CReqReset>("ReqReset"),
        FtRow<CAckReset>("AckReset", [](auto& m) { m.m_result = 0; }),
        FtRow<CReqFileConvert>("ReqFileConvert", [](auto& m) { F(m, 3, 3); }),
        FtRow<CAckFileConvert>("AckFileConvert", [](auto& m) { R(m, 21, 3, 3); }),
        FtRow<CQryContentVersion>("QryContentVersion"),
        FtRow<CRpyContentVersion>("RpyContentVersion", [](auto& m) { m.m_version = 5; }),
    };
}

// Lets tests send what the message classes would not: ids such as 63 or -1, versions such as 11,
// and bodies with chosen bytes.
Bytes Frame(int32_t version, int32_t id, const Bytes& body)
{
    // Built through a throwaway message so the header and trailer come from the port.
    Bytes out(16 + body.size() + 2);
    Tumo::CBitStreamO s(out.data(), static_cast<uint32_t>(8 * out.size()));
    // The header takes its version from this link, so the version argument needs no patching
    // afterwards.
    SFtLink link(version);
    link.port.WriteHeader(link.ft, s, id, nullptr);
    Tumo::WriteBytes(s, body.data(), static_cast<uint32_t>(body.size()));
    // The trailer comes last because it closes the frame over the header and body already in the
    // buffer.
    link.port.WriteTrailer(link.ft, s);
    return out;
}

}  // namespace

// For each version and message the frame is compared twice with the golden: once as written from
// the row's values, and once as rewritten from what the receiver stored.
TEST(FileTransferFrames, EveryMessageAtEveryVersionWritesItsGoldenAndReadsBack)
{
    const auto goldens = LoadFtGoldens();
    const auto rows = FtRows();
    ASSERT_EQ(63u, rows.size());
    // Six versions of 63 messages make 378 goldens. The comparison also catches goldens that no
    // row uses.
    ASSERT_EQ(rows.size() * 6, goldens.size());
    // Covers the versions on both sides of the size changes at 4, 5, 9 and 10 that GatedSizes
    // measures; 6 and 7 are not run.
    for (int32_t version : {3, 4, 5, 8, 9, 10})
        for (size_t id = 0; id < rows.size(); ++id) {
            const auto& row = rows[id];
            const std::string key = row.name + ".v" + std::to_string(version);
            SCOPED_TRACE(key);
            // Stops with the key in the trace; without it at() below would throw for a missing
            // golden.
            ASSERT_EQ(1u, goldens.count(key));
            const Bytes& golden = goldens.at(key);
            // A new link for each key, so the recorded ids belong to this frame alone.
            SFtLink link(version);
            EXPECT_EQ(golden, row.write(link));
            EXPECT_EQ(0, link.port.Feed(golden));
            // Comparing the whole list checks two things: the handler with this id ran, and no
            // other handler ran with it.
            ASSERT_EQ(std::vector<int32_t>{int32_t(id)}, link.ft.m_ids);
            // Every field read back: the received message writes the same frame again.
            EXPECT_EQ(golden, row.rewriteLast(link));
        }
}

TEST(FileTransferFrames, WorkedExamplesByteForByte)
{
    using namespace Tumo::Protocol::FileTransfer;
    SFtLink link(10);
    const CQryPartList query(link.ft);
    CReqBegin begin(link.ft);
    begin.m_partition = 3;
    // Length 0x12 is 18: 16 header bytes, no body and the 2-byte CRC. The other words are protocol
    // 12, version 10 and id 0.
    EXPECT_EQ(FromHex("00000012 0000000C 0000000A 00000000 05C6"), WriteFrame(query));
    // One 4-byte field raises the length to 0x16, which is 22.
    EXPECT_EQ(FromHex("00000016 0000000C 0000000A 00000004 00000003 D2FF"), WriteFrame(begin));

    CReqFileCreate create(link.ft);
    create.m_type = 0x41424344;
    const Bytes created = WriteFrame(create);
    // The type starts 12 bytes into the body, past three 4-byte fields. The first character goes
    // out first.
    EXPECT_EQ(Bytes({0x41, 0x42, 0x43, 0x44}), Bytes(created.begin() + 16 + 12, created.begin() + 16 + 16));

    CReqInvalidateEnable off(link.ft);
    off.m_enable = false;
    const Bytes offFrame = WriteFrame(off);
    // The enable flag is a full 4-byte word at offset 20, after the header and the partition.
    EXPECT_EQ(Bytes({0, 0, 0, 0}), Bytes(offFrame.begin() + 20, offFrame.begin() + 24));

    CReqFileRename rename(link.ft);
    rename.m_name.Set("abcde");
    const Bytes renamed = WriteFrame(rename);
    // The text follows bank and location as a 4-byte count and its bytes. The range runs up to the
    // CRC, so the check also proves that no terminator or padding is sent.
    EXPECT_EQ(FromHex("00000005 6162636465"), Bytes(renamed.begin() + 24, renamed.end() - 2));
}

// Values that the writer does not produce but a peer may send. The rules differ by field: the
// enable word and the partition flags take any non-zero value tried here as true, while a
// dependency flag of 2 is false.
TEST(FileTransferFrames, ReaderValueRules)
{
    using namespace Tumo::Protocol::FileTransfer;
    SFtLink link(9);
    // Enable word 2 reads as true.
    link.port.Feed(Frame(9, 45, FromHex("00000001 00000002")));
    ASSERT_TRUE(link.ft.Last<CReqInvalidateEnable>());
    EXPECT_TRUE(link.ft.Last<CReqInvalidateEnable>()->m_enable);
    // A dependency flag byte of 2 reads false; at version 9 the address follows the name.
    link.port.Feed(Frame(9, 53, FromHex("00000001 00000002 00000001 02 00000000 00000004 00000000 00000000 "
                                        "00000001 00000005 00000006")));
    const auto& set = link.ft.Last<CReqFileSetDependency>();
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->m_specs[0].m_flag);
    EXPECT_EQ(4, set->m_specs[0].m_partition);
    // Location is the last word of the entry. It reads 6 only if the empty name took exactly its
    // 4-byte count and the address began right behind it.
    EXPECT_EQ(6, set->m_specs[0].m_location);
    // Partition flags read true for any non-zero byte.
    link.port.Feed(Frame(9, 1, FromHex("00000000 01 00000001 41 00000000 00000000 00000000 00000000 "
                                       "FF 00 00 00 00 00 00 00 00 00 07 00")));
    const auto& list = link.ft.Last<CRpyPartList>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->m_list.m_records[0].m_flags[0]);
    // The twelve flag bytes hold FF at index 0 and 07 at index 10, with zeros elsewhere.
    EXPECT_TRUE(list->m_list.m_records[0].m_flags[10]);
    EXPECT_FALSE(list->m_list.m_records[0].m_flags[11]);
}

// Measures the version gates by frame size, so a gate moved to another version shows up even
// without the goldens.
TEST(FileTransferFrames, GatedSizes)
{
    using namespace Tumo::Protocol::FileTransfer;
    // Makes a link at the version asked for and hands its recorder to the callback, which builds a
    // message on it and returns the frame size.
    auto size = [](int32_t version, auto fill) {
        SFtLink link(version);
        return fill(link.ft);
    };
    auto partList = [](CFtRecorder& p) {
        CRpyPartList m(p);
        SetPartList(m);
        return WriteFrame(m).size();
    };
    // Two records: each is 2 bytes longer at version 5, 3 at version 10.
    EXPECT_EQ(size(4, partList) + 4, size(5, partList));
    // Three extra flag bytes in each of two records make 6.
    EXPECT_EQ(size(4, partList) + 6, size(10, partList));
    auto info = [](CFtRecorder& p) {
        CRpyFileInfo m(p);
        m.m_name.Set("n");
        return WriteFrame(m).size();
    };
    // The file info grows by one 4-byte field at version 4 and by a second one by version 10.
    EXPECT_EQ(size(3, info) + 4, size(4, info));
    EXPECT_EQ(size(3, info) + 8, size(10, info));
    auto deps = [](CFtRecorder& p) {
        CReqFileSetDependency m(p);
        m.m_count = 10;  // ten announced, eight travel
        return WriteFrame(m).size();
    };
    // 8 entries of 1 + 4 + 4 + 4 + 4 (empty name) bytes, 12 more each at version 9.
    EXPECT_EQ(16u + 8 + 4 + 8 * 17 + 2, size(8, deps));
    EXPECT_EQ(size(8, deps) + 8 * 12, size(9, deps));
    SFtLink link(10);
    CReqFileSetDependency ten(link.ft);
    ten.m_count = 10;
    const Bytes tenFrame = WriteFrame(ten);
    // The count field sits after the header and the bank and location words. It still says 10
    // although eight entries follow, so a reader has to limit the entries itself and cannot trust
    // the count.
    EXPECT_EQ(FromHex("0000000A"), Bytes(tenFrame.begin() + 24, tenFrame.begin() + 28));
    // The 20 bytes are result, bank, location, offset and a data length of 0; an empty block still
    // sends its length.
    EXPECT_EQ(16u + 20 + 2, WriteFrame(CAckFileRead(link.ft)).size());
    EXPECT_EQ(16u + 4 + 2, WriteFrame(CRpyContentVersion(link.ft, 5)).size());
    // The swap acknowledgement carries the result alone, whereas the copy acknowledgement below
    // adds both addresses: 4 + 4 * 4 = 20.
    EXPECT_EQ(16u + 4 + 2, WriteFrame(CAckFileSwap(link.ft)).size());
    EXPECT_EQ(16u + 20 + 2, WriteFrame(CAckFileCopy(link.ft)).size());
}

TEST(FileTransferFrames, TextsKeep127BytesAndStayInStep)
{
    using namespace Tumo::Protocol::FileTransfer;
    SFtLink link(10);
    // A 200-byte name goes out as 127 bytes.
    CReqFileRename rename(link.ft);
    const std::string longName(200, 'n');
    rename.m_name.Set(longName);
    const Bytes written = WriteFrame(rename);
    // The count is 0x7F, the cut length and not the 200 given, so count and bytes agree on the
    // wire.
    EXPECT_EQ(FromHex("0000007F"), Bytes(written.begin() + 24, written.begin() + 28));
    // 16 header, 8 address, 4 count, 127 text and 2 CRC bytes: 157 in all.
    EXPECT_EQ(16u + 8 + 4 + 127 + 2, written.size());
    // Received names of 128, 129 and 130 bytes: 127 kept, the following field intact.
    for (uint32_t n : {127u, 128u, 129u, 130u}) {
        SCOPED_TRACE(n);
        // Eight words come before the name in a file info reply, and the name count follows them.
        Bytes body = FromHex("00000000 00000001 00000002 00000003 00000004 00000005 00000006 00000007");
        const Bytes count = FromHex(n == 127 ? "0000007F" : n == 128 ? "00000080" : n == 129 ? "00000081" : "00000082");
        body.insert(body.end(), count.begin(), count.end());
        body.insert(body.end(), n, 'x');
        // Marker values for the three words behind the name. If the reader moved on by 127 bytes
        // instead of the announced count, a 130-byte name would leave three 'x' bytes at the front
        // of the span.
        const Bytes span = FromHex("0000000B 0000000C 0000000D");
        body.insert(body.end(), span.begin(), span.end());
        SFtLink l(10);
        l.port.Feed(Frame(10, 31, body));
        const auto& info = l.ft.Last<CRpyFileInfo>();
        ASSERT_TRUE(info);
        EXPECT_EQ(127u, info->m_name.GetLength());
        EXPECT_EQ(11, info->m_span);
        EXPECT_EQ(12, info->m_status);
        EXPECT_EQ(13u, info->m_crc);
    }
}

// Sends lists at the limit, one above it and at 255, the most a one-byte count can announce. All
// the announced records are present, so the surplus has to be cut without losing the message.
TEST(FileTransferFrames, ListsKeepAtMost32Records)
{
    using namespace Tumo::Protocol::FileTransfer;
    for (uint32_t count : {32u, 33u, 255u}) {
        SCOPED_TRACE(count);
        Bytes body = FromHex("00000000 00000002");
        body.push_back(uint8_t(count));
        for (uint32_t i = 0; i < count; ++i) {
            // A record is 9 bytes: a name count of 1, one letter and a 4-byte number of locations.
            const Bytes rec = FromHex("00000001");
            body.insert(body.end(), rec.begin(), rec.end());
            body.push_back(uint8_t('a' + i % 26));
            const Bytes n = FromHex("00000000");
            body.insert(body.end(), n.begin(), n.end());
            // Puts the record's index in the low byte of its locations, so each record can be told
            // apart after reading.
            body.back() = uint8_t(i);
        }
        SFtLink link(10);
        link.port.Feed(Frame(10, 3, body));
        const auto& list = link.ft.Last<CRpyBankList>();
        ASSERT_TRUE(list);
        EXPECT_EQ(32u, list->m_list.m_count);
        // Exactly 32 is a full list and not a cut one; the mark appears from 33 on.
        EXPECT_EQ(count > 32, list->m_list.m_cut);
        // The last slot holds record 31, so the first 32 records are kept and later ones do not
        // overwrite them.
        EXPECT_EQ(31u, list->m_list.m_records[31].m_locations);
    }
}

TEST(FileTransferFrames, Dispatcher)
{
    using namespace Tumo::Protocol::FileTransfer;
    const Bytes ackBody = FromHex("00000000 00000003");
    // The receiving link stays at version 10 while the header of the frame varies, so this tests
    // the version in the frame. Versions 3 and 10 are the accepted ends.
    for (int32_t version : {0, 2, 3, 4, 10, 11}) {
        SFtLink link(10);
        link.port.Feed(Frame(version, 5, ackBody));
        EXPECT_EQ(version >= 3 && version <= 10, link.ft.Last<CAckBegin>().has_value()) << version;
    }
    // Ids run from 0 to 62, so 63 is the first one past the table. The -1 checks that a negative
    // id does not slip under an upper bound.
    for (int32_t id : {63, -1, 64}) {
        SFtLink link(10);
        link.port.Feed(Frame(10, id, ackBody));
        EXPECT_TRUE(link.ft.m_ids.empty()) << id;
    }
    // An instrument's CReqBegin reaches that handler.
    SFtLink link(10);
    link.port.Feed(Frame(10, 4, FromHex("00000007")));
    ASSERT_TRUE(link.ft.Last<CReqBegin>());
    EXPECT_EQ(7, link.ft.Last<CReqBegin>()->m_partition);
    // A version-10 list read by a version-4 object: flags 11 to 13 are not read.
    const Bytes oneRecord = FromHex("00000000 01 00000001 50 00002000 00000000 00000200 00000000 "
                                    "01 01 01 01 01 01 01 01 01 01 01 01 01");
    // The object's own version governs the layout it reads, even though the frame header says 10.
    SFtLink v4(4);
    v4.port.Feed(Frame(10, 1, oneRecord));
    const auto& list = v4.ft.Last<CRpyPartList>();
    ASSERT_TRUE(list);
    EXPECT_EQ(1u, list->m_list.m_count);
    // The unit word 00002000 is 8192; it is read before the flags, so it does not depend on how
    // many of them the reader takes.
    EXPECT_EQ(8192u, list->m_list.m_records[0].m_unit);
    // All 13 flags are sent as 1. The version 4 reader takes ten and leaves the last three false,
    // and the unread bytes at the end do not drop the message.
    for (int flag = 0; flag < 13; ++flag)
        EXPECT_EQ(flag < 10, list->m_list.m_records[0].m_flags[flag]) << flag;

    // 0xFFFFFFFF is what -1 becomes as an unsigned version; it must fail the upper bound.
    for (uint32_t v : {0u, 2u, 11u, 0xFFFFFFFFu})
        EXPECT_FALSE(IsVersionSupported(v)) << v;
    for (uint32_t v = 3; v <= 10; ++v)
        EXPECT_TRUE(IsVersionSupported(v)) << v;
}

TEST(FileTransferFrames, StatusTexts)
{
    using Tumo::Protocol::FileTransfer::GetStatusText;
    // The position in the list is the status code, so an entry may not be removed or moved. Codes
    // 34 to 37 have no text of their own, 38 is the incomplete-file close error, and 52 is the
    // first code past the last USB text.
    const char* const expected[] = {
        "Success", "Not found", "Partition error", "File error", "File exists", "File create error",
        "File open error", "File close error", "File read error", "File write error", "File delete error",
        "Erase error", "Copy error", "Move error", "Swap error", "Add error", "Remove error", "Iterate error",
        "Internal error", "Too many dependencies error", "Rename error", "Not supported", "FFSFail",
        "FFSInitiationFail", "FFSFileExists", "FFSNotEnoughSpace", "FFSFailedToWriteFile", "FFSFileDoesNotExist",
        "FFSFileIsNotOpen", "FFSFileIsAlreadyOpen", "FFSEraseInProgress", "FFSNotEnoughDeletedBlocks",
        "FFSEraseSectorFailed", "FFSChecksumError", "Unknown error", "Unknown error", "Unknown error",
        "Unknown error", "File close error (File incomplete)", "USB error", "USB CRC error", "USB size error",
        "USB unknown protocol", "USB unregistered protocol", "USB send error", "USB unknown message",
        "USB handle data error", "USB disconnected", "USB timeout", "USB overflow", "USB reset",
        "USB unknown error", "Unknown error",
    };
    for (uint32_t code = 0; code < std::size(expected); ++code)
        EXPECT_STREQ(expected[code], GetStatusText(code)) << code;
    // The largest code must fall back to the general text too and not index beyond a table.
    EXPECT_STREQ("Unknown error", GetStatusText(0xFFFFFFFF));
}
