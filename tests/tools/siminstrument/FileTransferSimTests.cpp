// The simulated instrument's file side through the loopback port: a host-side
// file-transfer object sends requests and records the replies.
#include <cmath>
#include <functional>

#include "kivo/filestream/BinHeader.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/siminstrument/SimTestUtil.h"
#include "tests/tumo/FtRecorder.h"
#include "tumo/CRC.h"

using namespace SimTest;
using namespace SimInstrument;
namespace F = Tumo::Protocol::FileTransfer;

namespace {

// Protocol 12 is announced with the version under test, and FileSim hands the same number to its
// host object, so both ends of the loopback agree on the message layout.
SIdentity WithFileTransfer(int32_t version, const char* product = "Simulated Instrument")
{
    SIdentity id;
    id.protocols = {{12, version}, {6, 1}};
    id.product = product;
    return id;
}

// The bytes repeat only every 251 positions, a length that divides neither the 4096-byte write
// blocks nor the 3000-byte read blocks. A block put at the wrong offset therefore changes the
// data: offset 4096 falls 80 positions into the period, not at its start.
Bytes Pattern(size_t n)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(i * 7 % 251);
    return out;
}

// Received data lives only while its frame is handled: the host copies it there.
class CHost : public TumoTest::CFtRecorder {
public:
    using CFtRecorder::CFtRecorder;
    // The base class records the acknowledgement first, then the bytes are copied out while the
    // frame is still there. Each read replaces m_data, so a caller that needs several blocks has
    // to collect them between requests, as Fetch does.
    void OnMessage(const F::CAckFileRead& m) override
    {
        CFtRecorder::OnMessage(m);
        m_data.assign(m.m_data.m_data, m.m_data.m_data + m.m_data.m_length);
    }
    Bytes m_data;
};

// Fixture for a host and a simulated instrument that speak the same file-transfer version. Tests
// send requests with Ask, which also delivers the replies, and then look at the recorded reply
// through Last or at the simulator's own storage through Sim.
class FileSim : public CSimTest {
protected:
    explicit FileSim(int32_t version = 10, const char* product = "Simulated Instrument")
        : CSimTest(WithFileTransfer(version, product)), m_host(&m_port, version)
    {
        m_port.RegisterProtocol(m_host);
    }
    // The host leaves the port here because members are destroyed after this body runs, while the
    // port belongs to the base class and outlives them. Without this the port would keep a
    // reference to a destroyed host.
    ~FileSim() override { m_port.UnregisterProtocol(m_host); }

    CFileTransferResponder& Sim() { return *m_sim.GetFileTransfer(); }

    // Serialises the message, sends it and pumps the loopback, so replies to it are already
    // recorded when this returns. The buffer holds 0x11000 = 69632 bytes and the stream is given
    // its size in bits, hence the factor 8.
    template <class T>
    void Ask(const T& msg)
    {
        uint8_t buffer[0x11000];
        Tumo::CBitStreamO s(buffer, 8 * sizeof buffer);
        msg.Write(s);
        m_host.Send(s);
        Pump();
    }
    // Gives the latest recorded reply of type T. If there is none, the test is marked as failed
    // and a blank message is returned, so callers can read fields without a check. A recorded
    // reply outlives later requests of other types, so a result read here does not prove that the
    // last request was answered; tests that expect silence look at m_ids instead.
    template <class T>
    const T& Last()
    {
        const auto& last = m_host.Last<T>();
        EXPECT_TRUE(last.has_value());
        static T none(m_host);
        return last ? *last : none;
    }
    // Selects the partition for what follows: the file requests carry only bank and location, so
    // they act on the partition begun last. A test has to call this before Store, Fetch or a
    // delete.
    uint32_t Begin(int32_t partition)
    {
        F::CReqBegin req(m_host);
        req.m_partition = partition;
        Ask(req);
        return Last<F::CAckBegin>().m_result;
    }
    // Create, every block, close; answers the close result (or the first failure).
    uint32_t Store(int32_t bank, int32_t location, const Bytes& data, uint32_t block = 4096)
    {
        // For 10000 bytes in blocks of 4096 the loop below sends offsets 0, 4096 and 8192, the
        // last block with 1808 bytes. Empty data sends no block at all and goes straight to the
        // close.
        F::CReqFileCreate create(m_host);
        create.m_bank = bank, create.m_location = location, create.m_size = uint32_t(data.size());
        create.m_type = 0x76736D70, create.m_category = 3, create.m_time = 1000;
        create.m_name.Set("Grand");
        Ask(create);
        const auto& ack = Last<F::CAckFileCreate>();
        if (ack.m_result != 0)
            return ack.m_result;
        // The address comes from the acknowledgement, not from the arguments, because a location
        // of -1 leaves the choice to the instrument. Writes and close must use the chosen one. A
        // refused create returns earlier and leaves m_created as it was.
        m_created = {ack.m_bank, ack.m_location};
        for (size_t at = 0; at < data.size(); at += block) {
            F::CReqFileWrite write(m_host);
            write.m_bank = ack.m_bank, write.m_location = ack.m_location, write.m_offset = uint32_t(at);
            write.m_data = {data.data() + at, uint32_t(std::min<size_t>(block, data.size() - at))};
            Ask(write);
        }
        F::CReqFileClose close(m_host);
        close.m_bank = m_created.first, close.m_location = m_created.second;
        Ask(close);
        // Blocks are not acknowledged one by one, so the close result is where missing data shows
        // up. Write acknowledgements are not looked at here; a test that cares reads them with
        // Last afterwards.
        return Last<F::CAckFileClose>().m_result;
    }
    // Reads until size bytes have arrived, asking for a full block each time and relying on the
    // instrument to cut the last one: 10000 bytes in blocks of 3000 give 3000, 3000, 3000 and
    // 1000. The result of the open is not checked; a failure appears as a short result.
    Bytes Fetch(int32_t bank, int32_t location, uint32_t size, uint32_t block = 3000)
    {
        F::CReqFileOpen open(m_host);
        open.m_bank = bank, open.m_location = location;
        Ask(open);
        Bytes out;
        while (out.size() < size) {
            F::CReqFileRead read(m_host);
            read.m_bank = bank, read.m_location = location, read.m_offset = uint32_t(out.size());
            read.m_length = block;
            Ask(read);
            const auto& ack = m_host.Last<F::CAckFileRead>();
            // An empty block has to end the loop, since the offset is the number of bytes
            // collected so far and would never move on.
            if (!ack || ack->m_result != 0 || ack->m_data.m_length == 0)
                break;
            out.insert(out.end(), m_host.m_data.begin(), m_host.m_data.end());
        }
        return out;
    }
    // Returned by value, so a state kept in a variable still holds the old figures after later
    // requests and can be compared with a new one.
    F::CRpyPartState State(int32_t partition)
    {
        F::CQryPartState query(m_host);
        query.m_partition = partition;
        Ask(query);
        return Last<F::CRpyPartState>();
    }

    CHost m_host;
    // Address given by the latest successful create; {-1, -1} until there has been one.
    TFileKey m_created{-1, -1};
};

// Same fixture at version 4. The product name is set as well because below version 5 it takes part
// in deciding whether deleted space is freed at once.
class FileSimV4 : public FileSim {
protected:
    FileSimV4() : FileSim(4, "Vask Ribo") {}
};

}  // namespace

TEST_F(FileSim, ConfiguredLayoutListsBackExactly)
{
    // An additional partition with a different value in each numeric field, so that swapped fields
    // would show. The set flags include the first and the last of the 13, which exposes a list
    // shifted by one position.
    SSimPartition p;
    p.name = "Odd One";
    p.unit = 1000, p.overhead = 10, p.granule = 100, p.fourth = 7, p.capacity = 50;
    p.flags[0] = p.flags[9] = p.flags[12] = true;
    p.banks = {{"A/1", 3}, {"B", 4}};
    Sim().GetStorage().Partitions().push_back(p);

    Ask(F::CQryPartList(m_host));
    const auto& list = Last<F::CRpyPartList>();
    const auto& parts = Sim().GetStorage().Partitions();
    ASSERT_EQ(parts.size(), list.m_list.m_count);
    // A list that fits must not be marked as cut; FaultSwitches shows the other side, where 40
    // entries are reduced to 32.
    EXPECT_FALSE(list.m_list.m_cut);
    for (uint32_t i = 0; i < list.m_list.m_count; ++i) {
        const F::SPartRecord& r = list.m_list.m_records[i];
        EXPECT_EQ(parts[i].name, r.m_name.Get());
        EXPECT_EQ(parts[i].unit, r.m_unit);
        EXPECT_EQ(parts[i].overhead, r.m_overhead);
        EXPECT_EQ(parts[i].granule, r.m_granule);
        EXPECT_EQ(parts[i].fourth, r.m_fourth);
        for (int f = 0; f < 13; ++f)
            EXPECT_EQ(parts[i].flags[f], r.m_flags[f]) << i << " flag " << f + 1;
        F::CQryBankList banks(m_host);
        // The position in the partition list is the partition number used by other requests, so
        // the loop index can be sent as it is.
        banks.m_partition = int32_t(i);
        Ask(banks);
        const auto& rpy = Last<F::CRpyBankList>();
        EXPECT_EQ(0u, rpy.m_result);
        EXPECT_EQ(int32_t(i), rpy.m_partition);
        ASSERT_EQ(parts[i].banks.size(), rpy.m_list.m_count);
        for (uint32_t b = 0; b < rpy.m_list.m_count; ++b) {
            EXPECT_EQ(parts[i].banks[b].name, rpy.m_list.m_records[b].m_name.Get());
            EXPECT_EQ(parts[i].banks[b].locations, rpy.m_list.m_records[b].m_locations);
        }
    }
    F::CQryBankList bad(m_host);
    // Partition 40 does not exist and is answered with result 2, the same code that Begin gives
    // for partition -1.
    bad.m_partition = 40;
    Ask(bad);
    EXPECT_EQ(2u, Last<F::CRpyBankList>().m_result);
    EXPECT_EQ(2u, Begin(-1));
    EXPECT_EQ(0u, Begin(1));
}

TEST_F(FileSim, StoredBytesComeBackWithTheirCRC)
{
    ASSERT_EQ(0u, Begin(1));
    const Bytes data = Pattern(10000);
    // Location -1 asks for a free place; in this bank the instrument picks location 0, which the
    // next line checks.
    ASSERT_EQ(0u, Store(2, -1, data));
    EXPECT_EQ((TFileKey{2, 0}), m_created);
    // Written in 4096-byte blocks and read in 3000-byte ones, so reads cross the boundaries at
    // which the data arrived.
    EXPECT_EQ(data, Fetch(2, 0, uint32_t(data.size())));
    F::CQryFileInfo info(m_host);
    info.m_bank = 2, info.m_location = 0;
    Ask(info);
    const auto& rpy = Last<F::CRpyFileInfo>();
    EXPECT_EQ(0u, rpy.m_result);
    EXPECT_EQ(10000u, rpy.m_size);
    EXPECT_EQ("Grand", rpy.m_name.Get());
    EXPECT_EQ(0x5FDC1B6Cu, rpy.m_crc);  // zlib.crc32 of the same bytes
    // Reads are cut at the end of the file.
    F::CReqFileRead tail(m_host);
    tail.m_bank = 2, tail.m_location = 0, tail.m_offset = 9990, tail.m_length = 100;
    Ask(tail);
    EXPECT_EQ(10u, Last<F::CAckFileRead>().m_data.m_length);
}

// The CRC taken while a file arrived is reused only while the bytes are the ones it covers.
TEST_F(FileSim, FileInfoCRCFollowsChangedBytes)
{
    struct SCase {
        const char* what;
        std::function<TFileKey(SSimPartition&)> change;  // answers the location to ask about
    };
    // Each change goes straight into the storage, behind the protocol's back, so the CRC
    // remembered from the transfer may no longer fit. The cases of unchanged length matter most:
    // comparing sizes alone would miss them.
    const std::vector<SCase> cases = {
        {"new bytes of the same length", [](SSimPartition& p) {
             p.Find(2, 0)->bytes = Bytes(10000, 1);
             return TFileKey{2, 0};
         }},
        {"cut in place", [](SSimPartition& p) {
             p.Find(2, 0)->bytes.resize(5000);
             return TFileKey{2, 0};
         }},
        {"copied elsewhere", [](SSimPartition& p) {
             p.files[{2, 1}] = *p.Find(2, 0);
             return TFileKey{2, 1};
         }},
        {"emptied by a move, new bytes in", [](SSimPartition& p) {
             SSimFile taken = std::move(*p.Find(2, 0));
             p.Find(2, 0)->bytes = Bytes(10000, 5);
             p.files[{2, 1}] = std::move(taken);
             return TFileKey{2, 0};
         }},
        {"moved elsewhere", [](SSimPartition& p) {
             p.files[{2, 1}] = std::move(*p.Find(2, 0));
             p.Find(2, 0)->bytes = Bytes(10000, 2);
             return TFileKey{2, 1};
         }},
    };
    for (const SCase& c : cases) {
        // Starts each case from a fresh layout. Otherwise the file left at bank 2, location 0
        // would make the next Store fail with result 4.
        Sim().GetStorage() = CStorage::DefaultLayout();
        ASSERT_EQ(0u, Begin(1)) << c.what;
        ASSERT_EQ(0u, Store(2, 0, Pattern(10000))) << c.what;
        const TFileKey at = c.change(*Sim().GetStorage().Get(1));
        F::CQryFileInfo info(m_host);
        info.m_bank = at.first, info.m_location = at.second;
        Ask(info);
        const Bytes& now = Sim().GetStorage().Get(1)->Find(at.first, at.second)->bytes;
        // The expected value is computed from the bytes now in storage and not taken from the
        // file's own GetCRC, which could repeat the very mistake being tested.
        EXPECT_EQ(Tumo::CRC::CCRC32(now.data(), now.size()).GetValue(), Last<F::CRpyFileInfo>().m_crc) << c.what;
    }
}

TEST_F(FileSim, RequestFailures)
{
    ASSERT_EQ(0u, Begin(1));
    ASSERT_EQ(0u, Store(0, 3, Pattern(100)));
    EXPECT_EQ(4u, Store(0, 3, Pattern(10)));          // "File exists"
    F::CReqFileCreate huge(m_host);
    // Only the size is announced and no data follows: lack of space is reported at the create,
    // before any block is sent.
    huge.m_bank = 0, huge.m_location = 4, huge.m_size = 200000000;
    Ask(huge);
    EXPECT_EQ(25u, Last<F::CAckFileCreate>().m_result);  // "FFSNotEnoughSpace"

    // Close with bytes missing: 38 and nothing stored.
    F::CReqFileCreate create(m_host);
    create.m_bank = 0, create.m_location = 5, create.m_size = 1000;
    Ask(create);
    ASSERT_EQ(0u, Last<F::CAckFileCreate>().m_result);
    F::CReqFileWrite write(m_host);
    const Bytes half = Pattern(500);
    write.m_bank = 0, write.m_location = 5, write.m_data = {half.data(), 500};
    // Counts the replies so far, because silence can only be seen as an unchanged count.
    const size_t seen = m_host.m_ids.size();
    Ask(write);
    EXPECT_EQ(seen, m_host.m_ids.size());  // no reply per block
    F::CReqFileClose close(m_host);
    close.m_bank = 0, close.m_location = 5;
    Ask(close);
    EXPECT_EQ(38u, Last<F::CAckFileClose>().m_result);
    EXPECT_EQ(nullptr, Sim().GetStorage().Get(1)->Find(0, 5));

    // The cases run in table order and build on each other: the copy creates the file at bank 1,
    // location 0, which the move then takes to location 7. The checks after the loop depend on
    // that final state, so reordering or removing an entry affects them.
    const struct {
        const char* what;
        std::function<uint32_t()> run;
        uint32_t result;
    } cases[] = {
        {"delete missing", [&] { F::CReqFileDelete m(m_host); m.m_bank = 0, m.m_location = 9; Ask(m);
                                 return Last<F::CAckFileDelete>().m_result; }, 1},
        {"info of empty location", [&] { F::CQryFileInfo m(m_host); m.m_bank = 0, m.m_location = 9; Ask(m);
                                         return Last<F::CRpyFileInfo>().m_result; }, 1},
        {"rename", [&] { F::CReqFileRename m(m_host); m.m_bank = 0, m.m_location = 3; m.m_name.Set("B"); Ask(m);
                         return Last<F::CAckFileRename>().m_result; }, 0},
        {"copy onto itself", [&] { F::CReqFileCopy m(m_host); m.m_bank = 0, m.m_location = 3;
                                   m.m_destBank = 0, m.m_destLocation = 3; Ask(m);
                                   return Last<F::CAckFileCopy>().m_result; }, 4},
        {"copy", [&] { F::CReqFileCopy m(m_host); m.m_bank = 0, m.m_location = 3;
                       m.m_destBank = 1, m.m_destLocation = 0; Ask(m); return Last<F::CAckFileCopy>().m_result; }, 0},
        {"move", [&] { F::CReqFileMove m(m_host); m.m_bank = 1, m.m_location = 0;
                       m.m_destBank = 1, m.m_destLocation = 7; Ask(m); return Last<F::CAckFileMove>().m_result; }, 0},
        {"swap with empty", [&] { F::CReqFileSwap m(m_host); m.m_bank = 0, m.m_location = 3;
                                  m.m_destBank = 0, m.m_destLocation = 9; Ask(m);
                                  return Last<F::CAckFileSwap>().m_result; }, 1},
        {"too many dependencies", [&] { F::CReqFileSetDependency m(m_host); m.m_bank = 0, m.m_location = 3;
                                        // Nine is one more than the 8 entries a dependency message
                                        // can hold, and is refused with 19.
                                        m.m_count = 9; Ask(m); return Last<F::CAckFileSetDependency>().m_result; },
         19},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.run()) << c.what;
    EXPECT_EQ("B", Sim().GetStorage().Get(1)->Find(0, 3)->name);
    EXPECT_NE(nullptr, Sim().GetStorage().Get(1)->Find(1, 7));
    EXPECT_EQ(nullptr, Sim().GetStorage().Get(1)->Find(1, 0));
}

TEST_F(FileSim, IterateWalksOccupiedLocations)
{
    ASSERT_EQ(0u, Begin(1));
    for (int32_t l : {0, 5})
        ASSERT_EQ(0u, Store(0, l, Pattern(10)));
    std::vector<std::pair<uint32_t, int32_t>> walk;
    // Each query names the location reached so far and gets the next occupied one. Starting at -1
    // the answers are 0, then 5, then result 1 with location -1, which ends the walk.
    for (int32_t at = -1;;) {
        F::CQryFileIterate it(m_host);
        it.m_bank = 0, it.m_location = at;
        Ask(it);
        const auto& rpy = Last<F::CRpyFileIterate>();
        walk.emplace_back(rpy.m_result, rpy.m_location);
        if (rpy.m_result != 0)
            break;
        at = rpy.m_location;
    }
    EXPECT_EQ((std::vector<std::pair<uint32_t, int32_t>>{{0, 0}, {0, 5}, {1, -1}}), walk);
    EXPECT_EQ(0, Last<F::CRpyFileIterate>().m_bank);
}

TEST_F(FileSim, UsageFollowsTheUnitsRuleAndErasePollsFinish)
{
    // Program: unit 4096, overhead 64, flag D from flag 11 (set); Piano: flag 11 clear.
    ASSERT_EQ(0u, Begin(0));
    const uint32_t capacity = Sim().GetStorage().Get(0)->capacity;
    // A file takes (size + overhead) / unit units, rounded up. Here 4032 + 64 = 4096 fills one
    // unit exactly, while the next file has 4033 + 64 = 4097 bytes and needs two.
    ASSERT_EQ(0u, Store(0, 0, Pattern(4096 - 64)));  // exactly one unit
    ASSERT_EQ(0u, Store(0, 1, Pattern(4096 - 63)));  // two units
    auto state = State(0);
    EXPECT_EQ(2u, state.m_files);
    EXPECT_EQ(3u, state.m_used);
    EXPECT_EQ(capacity - 3, state.m_free);
    F::CReqFileDelete del(m_host);
    del.m_bank = 0, del.m_location = 1;
    Ask(del);
    state = State(0);
    EXPECT_EQ(1u, state.m_used);
    // With deferred freeing the two units move from used to deleted and free stays the same: 1
    // used + 2 deleted + (capacity - 3) free is still the whole capacity. Only the erase below
    // makes them available.
    EXPECT_EQ(2u, state.m_deleted);
    EXPECT_EQ(capacity - 3, state.m_free);

    F::CReqEraseBlock erase(m_host);
    erase.m_amount = 2;
    Ask(erase);
    EXPECT_EQ(0u, Last<F::CAckEraseBlock>().m_result);
    int polls = 0;
    // The limit of 10 polls turns an erase that never finishes into a failed expectation instead
    // of an endless loop.
    for (; polls < 10; ++polls) {
        Ask(F::CQryEraseStatus(m_host));
        if (Last<F::CRpyEraseStatus>().m_busy == 0)
            break;
    }
    EXPECT_LT(polls, 10);
    EXPECT_EQ(2u, Last<F::CRpyEraseStatus>().m_done);
    state = State(0);
    EXPECT_EQ(0u, state.m_deleted);
    EXPECT_EQ(capacity - 1, state.m_free);

    // Without flag D the units are free at once.
    ASSERT_EQ(0u, Begin(1));
    ASSERT_EQ(0u, Store(0, 0, Pattern(20000)));
    // Taken while the file is still stored, so the difference after the delete is exactly the
    // space it occupied.
    const uint32_t before = State(1).m_free;
    del.m_bank = 0, del.m_location = 0;
    Ask(del);
    EXPECT_EQ(0u, State(1).m_deleted);
    EXPECT_EQ(before + 3, State(1).m_free);  // ceil((20000 + 128) / 8192)

    // Format: the status advances per poll and the partition ends empty.
    ASSERT_EQ(0u, Store(0, 0, Pattern(10)));
    Ask(F::CReqEraseAll(m_host));
    std::vector<uint32_t> done;
    // The first poll is made without looking at the last status, because that still says "not
    // busy" from the block erase above and would end the loop before it began.
    for (int i = 0; i < 10 && (done.empty() || Last<F::CRpyEraseStatus>().m_busy); ++i) {
        Ask(F::CQryEraseStatus(m_host));
        done.push_back(Last<F::CRpyEraseStatus>().m_done);
    }
    EXPECT_EQ(4u, done.size());
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(0u, State(1).m_files);
}

TEST_F(FileSimV4, FlagDBelowVersion5FollowsTheProductAndName)
{
    // Program has flag 10 set and the product is "Vask Ribo": deferred. Piano has flag 10
    // clear: deferred on every instrument.
    const auto& parts = Sim().GetStorage().Partitions();
    EXPECT_TRUE(IsDeferredFree(parts[0], 4, "Vask Ribo"));
    EXPECT_FALSE(IsDeferredFree(parts[0], 4, "Vask Tovin"));
    EXPECT_TRUE(IsDeferredFree(parts[1], 4, "Vask Tovin"));
    EXPECT_FALSE(IsDeferredFree(parts[1], 5, "Vask Ribo"));
    ASSERT_EQ(0u, Begin(1));
    ASSERT_EQ(0u, Store(0, 0, Pattern(10)));
    F::CReqFileDelete del(m_host);
    del.m_bank = 0, del.m_location = 0;
    Ask(del);
    // Ten bytes still occupy one whole unit. It is counted as deleted here, whereas the same
    // partition at version 10 frees its units at once.
    EXPECT_EQ(1u, State(1).m_deleted);
}

TEST_F(FileSim, InvalidationNoticesOnlyWhileEnabled)
{
    EXPECT_FALSE(Sim().ChangedOnInstrument(1, 0, 2));
    F::CReqInvalidateEnable on(m_host);
    on.m_partition = 1;
    Ask(on);
    EXPECT_EQ(0u, Last<F::CAckInvalidateEnable>().m_result);
    // Drops the id of the enable acknowledgement, so the comparison below sees only the notices.
    m_host.m_ids.clear();
    EXPECT_TRUE(Sim().ChangedOnInstrument(1, 0, 2));
    EXPECT_FALSE(Sim().ChangedOnInstrument(0, 0, 2));
    // The change starts at the instrument and not through Ask, so the notices have to be pumped to
    // the host explicitly.
    Pump();
    EXPECT_EQ((std::vector<int32_t>{42, 43, 44}), m_host.m_ids);
    EXPECT_EQ(2, Last<F::CInvalidateFile>().m_location);
    F::CReqInvalidateEnable off(m_host);
    off.m_partition = 1, off.m_enable = false;
    Ask(off);
    m_host.m_ids.clear();
    EXPECT_FALSE(Sim().ChangedOnInstrument(1, 0, 2));
    Pump();
    EXPECT_TRUE(m_host.m_ids.empty());
}

TEST_F(FileSim, StorageFolderRoundTrip)
{
    ASSERT_EQ(0u, Begin(0));
    ASSERT_EQ(0u, Store(1, 4, Pattern(777)));
    // One dependency is given by name and one by numbers, so that both forms pass through the
    // saved folder.
    F::CReqFileSetDependency deps(m_host);
    deps.m_bank = 1, deps.m_location = 4, deps.m_count = 2;
    deps.m_specs[0].m_partition = 1, deps.m_specs[0].SetName("Grand Piano", 11);
    deps.m_specs[1] = F::SDepSpec(2, 0, 3);
    Ask(deps);
    ASSERT_EQ(0u, Last<F::CAckFileSetDependency>().m_result);
    F::CReqFileDelete del(m_host);
    Ask(del);
    // Set directly to a nonzero value, because a count of deleted units lost in saving would go
    // unnoticed if it were zero.
    Sim().GetStorage().Get(2)->deleted = 5;

    VaskTest::CScratchDir dir;
    const std::string folder = (dir / "storage").string();
    ASSERT_TRUE(Sim().GetStorage().Save(folder));
    CStorage loaded;
    ASSERT_TRUE(loaded.Load(folder));
    EXPECT_TRUE(loaded == Sim().GetStorage());
    // Saving again over the same folder leaves it loadable and equal.
    ASSERT_TRUE(loaded.Save(folder));
    CStorage again;
    ASSERT_TRUE(again.Load(folder));
    EXPECT_TRUE(again == Sim().GetStorage());
    EXPECT_FALSE(CStorage().Load((dir / "missing").string()));
}

TEST_F(FileSim, FaultSwitches)
{
    ASSERT_EQ(0u, Begin(1));
    ASSERT_EQ(0u, Store(0, 0, Pattern(9000)));
    F::CReqFileRead read(m_host);
    read.m_bank = 0, read.m_location = 0, read.m_offset = 100, read.m_length = 50;
    // Expected reply to the request above (location 0, offset 100, length 50) under each fault.
    // One field is off per case and the other two must stay as requested.
    const struct {
        EFtFault kind;
        uint32_t length;
        uint32_t offset;
        int32_t location;
    } reads[] = {
        {EFtFault::kReadEmpty, 0, 100, 0},
        {EFtFault::kReadLonger, 51, 100, 0},
        {EFtFault::kReadOtherOffset, 50, 101, 0},
        {EFtFault::kReadOtherLocation, 50, 100, 1},
    };
    for (const auto& c : reads) {
        // The 1 limits the fault to a single use; if it lasted longer, it would spill over into
        // the next case.
        Sim().Arm({c.kind, 1});
        Ask(read);
        const auto& ack = Last<F::CAckFileRead>();
        EXPECT_EQ(c.length, ack.m_data.m_length) << int(c.kind);
        EXPECT_EQ(c.offset, ack.m_offset) << int(c.kind);
        EXPECT_EQ(c.location, ack.m_location) << int(c.kind);
    }

    // An early write acknowledgement comes after the first block.
    Sim().Arm({EFtFault::kEarlyWriteAck, 1});
    F::CReqFileCreate create(m_host);
    // The file is announced with 8192 bytes but only 4096 are written, so the acknowledgement
    // arrives while half of the data is still due.
    create.m_bank = 0, create.m_location = 1, create.m_size = 8192;
    Ask(create);
    F::CReqFileWrite write(m_host);
    const Bytes block = Pattern(4096);
    write.m_bank = 0, write.m_location = 1, write.m_data = {block.data(), 4096};
    Ask(write);
    EXPECT_EQ(0u, Last<F::CAckFileWrite>().m_result);
    Sim().Arm({EFtFault::kWriteAckFailure, 1});
    // Store answers with the close result, which stays 0; the failure 9 is visible only in the
    // write acknowledgement.
    EXPECT_EQ(0u, Store(0, 2, Pattern(10)));
    EXPECT_EQ(9u, Last<F::CAckFileWrite>().m_result);

    Sim().Arm({EFtFault::kListOver32, 1, 40});
    Ask(F::CQryPartList(m_host));
    EXPECT_TRUE(Last<F::CRpyPartList>().m_list.m_cut);
    EXPECT_EQ(32u, Last<F::CRpyPartList>().m_list.m_count);
    Sim().Arm({EFtFault::kBankListOtherPartition, 1});
    F::CQryBankList banks(m_host);
    banks.m_partition = 0;
    Ask(banks);
    EXPECT_EQ(1, Last<F::CRpyBankList>().m_partition);

    Sim().Arm({EFtFault::kGranuleZero, 1});
    Ask(F::CQryPartList(m_host));
    EXPECT_EQ(0u, Last<F::CRpyPartList>().m_list.m_records[0].m_granule);
    Sim().Arm({EFtFault::kFull, 1});
    EXPECT_EQ(25u, Store(0, 3, Pattern(1)));

    Sim().Arm({EFtFault::kDepCountTen, 1});
    F::CQryFileGetDependency getDeps(m_host);
    getDeps.m_bank = 0, getDeps.m_location = 0;
    Ask(getDeps);
    // The count is kept as received, even beyond the 8 entries there is room for. Code that walks
    // the entries has to use GetEntryCount, which is limited to 8.
    EXPECT_EQ(10u, Last<F::CRpyFileGetDependency>().m_count);
    EXPECT_EQ(8u, Last<F::CRpyFileGetDependency>().GetEntryCount());

    F::CQryFileInfo info(m_host);
    info.m_bank = 0, info.m_location = 0;
    // Names longer than 127 characters are cut to 127. Span and CRC are checked too, because the
    // surplus characters must be skipped without disturbing the other fields.
    for (uint32_t n : {128u, 129u, 130u}) {
        Sim().Arm({EFtFault::kLongName, 1, n});
        Ask(info);
        EXPECT_EQ(127u, Last<F::CRpyFileInfo>().m_name.GetLength()) << n;
        EXPECT_EQ(1, Last<F::CRpyFileInfo>().m_span) << n;
        EXPECT_EQ(Sim().GetStorage().Get(1)->Find(0, 0)->GetCRC(), Last<F::CRpyFileInfo>().m_crc) << n;
    }
    // Cleared so that a missing reply can be seen; Last would still return the answer from the
    // loop above.
    m_host.m_ids.clear();
    Sim().Arm({EFtFault::kNamePastEnd, 1});
    Ask(info);
    EXPECT_TRUE(m_host.m_ids.empty());  // dropped: the waiting request would time out
    Sim().Arm({EFtFault::kInfoFails, 1});
    Ask(info);
    EXPECT_EQ(3u, Last<F::CRpyFileInfo>().m_result);

    // Asked for what follows location 0, the instrument answers 0 again with a success result. A
    // walk that merely follows the replies would make no progress on such an answer.
    Sim().Arm({EFtFault::kIterateRepeat, 1});
    F::CQryFileIterate it(m_host);
    it.m_bank = 0, it.m_location = 0;
    Ask(it);
    EXPECT_EQ(0u, Last<F::CRpyFileIterate>().m_result);
    EXPECT_EQ(0, Last<F::CRpyFileIterate>().m_location);
}

// A stored file reports the version its own header gives: a whole container its payload
// version, a bare sample file its format's content version; anything else 0.
TEST_F(FileSim, StoredFileReportsTheVersionOfItsOwnHeader)
{
    namespace FS = Kivo::FileStream;
    // Builds a header with the given format and version, followed by 300 payload bytes. The buffer
    // has the version 1 size, but only the HeaderSize() bytes of this header go into the file.
    auto container = [](uint32_t format, int32_t version) {
        FS::SBinHeader header;
        std::copy(std::begin(FS::kBinMagic), std::end(FS::kBinMagic), header.m_formatTag);
        header.m_formatVersion = format;
        std::copy_n("vsmp", 4, header.m_binTag);
        header.m_binVersion = version;
        uint8_t bytes[FS::kBinHeaderSizeV1];
        header.Serialize(bytes);
        Bytes out(bytes, bytes + header.HeaderSize());
        const Bytes payload = Pattern(300);
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    // Pads a short list of leading bytes with zeros to a 64-byte file.
    auto bare = [](Bytes head) {
        head.resize(64, 0);
        return head;
    };
    Bytes shortMagic = container(0, 300);
    // The same container that reports 300 when whole must report 0 once it is cut to 20 bytes.
    shortMagic.resize(20);
    // Container formats 0 and 1 report the version from their header, while format 2 reports 0
    // although its header also carries 300. Bare samples give 400 for format 4 and 200 for format
    // 2.
    const struct {
        const char* what;
        Bytes bytes;
        int32_t version;
    } cases[] = {
        {"format 0", container(0, 300), 300},
        {"format 1", container(1, 412), 412},
        {"format 2", container(2, 300), 0},
        {"cut header", shortMagic, 0},
        {"no container", Pattern(400), 0},
        {"bare format 4 sample", bare({'V', 'S', 'M', 'P', 0, 0, 0, 40, 0, 0, 0, 4, 0, 2, 0, 5}), 400},
        {"bare format 2 sample", bare({'V', 'R', 'S', 0, 11}), 200},
        {"bare sample of no known format", bare({'V', 'S', 'M', 'P', 0, 0, 0, 41}), 0},
    };
    ASSERT_EQ(0u, Begin(1));
    int32_t location = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0u, Store(0, location, c.bytes));
        F::CQryFileInfo info(m_host);
        // Each case gets a location of its own, since storing onto an occupied one is refused.
        info.m_bank = 0, info.m_location = location++;
        Ask(info);
        EXPECT_EQ(0u, Last<F::CRpyFileInfo>().m_result);
        EXPECT_EQ(c.version, Last<F::CRpyFileInfo>().m_version);
    }
}
