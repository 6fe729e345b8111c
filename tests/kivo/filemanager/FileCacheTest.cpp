/*
 * Checks the file cache and its XML index against real files in scratch folders. A cache keeps its
 * copies in a Data folder beside cache_db.xml, finds them by name and CRC, and evicts the oldest
 * stamps once the limit is passed. Time comes from a manual clock, and file operations can be
 * replaced to count calls or make them fail. An asynchronous copy runs on a worker thread and
 * reports through a timer of that clock, so a test pumps events until the timer runs and then
 * advances the clock to deliver the report.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>

#include "FileManagerTestUtil.h"
#include "kivo/app/ManualClock.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/thread/ThreadBase.h"
#include "tests/support/Gate.h"
#include "tests/support/NumberedName.h"

using namespace Kivo::FileManager;
using FmTest::Wx;

namespace {

constexpr int64_t kMiB = 1048576;

// Setting the length without writing data lets a test claim gigabytes at little cost where the
// file system supports sparse files. A failed assertion leaves this helper only, not the calling
// test.
void MakeSparse(const std::filesystem::path& path, int64_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
}

// Entries go in as given, neither escaped nor checked, so a test can plant malformed ones.
std::string IndexDocument(const std::string& version, const std::vector<std::string>& entries)
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root version=\"" + version + "\">\n";
    for (const std::string& e : entries)
        doc += "  " + e + "\n";
    return doc + "</root>\n";
}

std::string Entry(const std::string& name, const std::string& time = "10:00:00", const std::string& date = "2024-01-02")
{
    return "<entry date=\"" + date + "\" time=\"" + time + "\" name=\"" + name + "\"/>";
}

// Worker results and CallAfter calls arrive as pending events, so waiting has to handle them.
// 30000 rounds of at least 1 ms give half a minute before a hang is reported as false.
bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 30000; ++i) {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        if (done())
            return true;
        wxMilliSleep(1);
    }
    return false;
}

// Members are built in this order: the clock before its registration, the scratch folder before
// the paths derived from it. A cache local to a test is destroyed before all of them, so its
// destructor still finds the clock and the folder.
class CCacheTest : public ::testing::Test {
protected:
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScratchDir m_dir;
    std::filesystem::path m_cache = m_dir / "cache";
    std::filesystem::path m_data = m_cache / "Data";

    // Size and seed decide the payload and so the CRC. A second call with the same name overwrites
    // the first file, which is how tests get another version under one name.
    std::filesystem::path Source(const std::string& name, size_t size = 4000, unsigned seed = 7)
    {
        std::filesystem::create_directories(m_dir / "src");
        const auto path = m_dir / "src" / name;
        FmTest::WriteContainer(path, 1, "vsmp", 1, 2, FmTest::Payload(size, seed));
        return path;
    }
    // The CRC is cast to a signed 32-bit value as the key holds it, so a large one becomes
    // negative with the same bits.
    static SCacheKey KeyOf(const std::filesystem::path& path)
    {
        CLocalFileRef f = CLocalFile::Create(Wx(path));
        return SCacheKey{f->GetFullName(), static_cast<int32_t>(f->GetMetaData()->GetCRC())};
    }
};

// Keeps each report in order, so a test can tell no report, one report and a repeated report
// apart.
class CListener : public ICacheCopy {
public:
    std::vector<bool> calls;
    void OnCacheCopyDone(bool success) override { calls.push_back(success); }
};

using VaskTest::CGate;

}  // namespace

TEST_F(CCacheTest, AddCopiesOnceAndRenewsTime)
{
    CFileCache cache(Wx(m_cache), 1024);
    const auto src = Source("Pad.vsmp");
    EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(src))), 0);
    EXPECT_EQ(VaskTest::ReadBytes(m_data / "Pad.vsmp"), VaskTest::ReadBytes(src));
    const int64_t first = cache.GetEntries().at("Pad.vsmp");
    m_clock.SetWallMillis(m_clock.WallMillis() + 60000);
    // No fault is set here; the object serves to count copies, and the count of 0 shows that
    // adding a known file renews its stamp without copying.
    FmTest::CFaultyOps ops;
    {
        Kivo::TScopedService<IFileOps> guard(ops);
        EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(src))), 0);
    }
    EXPECT_EQ(ops.copies, 0);
    EXPECT_EQ(cache.GetEntries().at("Pad.vsmp"), first + 60000);
    bool found = false;
    EXPECT_EQ(cache.IsInCache(KeyOf(src), found), 0);
    EXPECT_TRUE(found);
    // The return value tells whether the lookup worked and the flag tells the answer, so a miss
    // also returns 0. The name alone is not a match.
    EXPECT_EQ(cache.IsInCache(SCacheKey{"Pad.vsmp", 12345}, found), 0);
    EXPECT_FALSE(found);

    // Another CRC under the same name replaces the copy.
    const auto other = Source("Pad.vsmp", 5000, 99);
    EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(other))), 0);
    EXPECT_EQ(VaskTest::ReadBytes(m_data / "Pad.vsmp"), VaskTest::ReadBytes(other));
}

// Two kinds of refusal: 1 for a wrong type, a missing file or one cut off after six bytes, and 4
// for a complete container whose contents fail the check. Neither may leave anything in the data
// folder.
TEST_F(CCacheTest, AddRefusesWhatItCannotRead)
{
    CFileCache cache(Wx(m_cache), 1024);
    std::filesystem::create_directories(m_dir / "src");
    VaskTest::WriteText(m_dir / "src" / "a.wav", "RIFF");
    VaskTest::WriteBytes(m_dir / "src" / "short.vsmp", {'O', 'B', 'I', 'N', 1, 0});
    FmTest::WriteContainer(m_dir / "src" / "bad.vsmp", 1, "vsmp", 1, 2, FmTest::Payload(100));
    FmTest::Corrupt(m_dir / "src" / "bad.vsmp");
    EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(m_dir / "src" / "a.wav"))), 1);
    EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(m_dir / "src" / "none.vsmp"))), 1);
    EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(m_dir / "src" / "short.vsmp"))), 1);
    EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(m_dir / "src" / "bad.vsmp"))), 4);
    EXPECT_TRUE(FmTest::ListFolder(m_data).empty());
}

// A download of the caller's own is moved in rather than copied, but checked the same way.
TEST_F(CCacheTest, AddMovesOnlyAFileThatPassesTheCheck)
{
    CFileCache cache(Wx(m_cache), 1024);
    for (const bool move : {false, true}) {
        // The seeds differ so that the second round brings a new CRC and really replaces the copy;
        // the same contents would just have their stamp renewed.
        const auto src = Source("Pad.vsmp", 3000, move ? 2 : 1);
        // Read ahead of the add, since a move takes the source away.
        const auto bytes = VaskTest::ReadBytes(src);
        EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(src)), move), 0) << move;
        EXPECT_EQ(VaskTest::ReadBytes(m_data / "Pad.vsmp"), bytes) << move;
        EXPECT_EQ(std::filesystem::exists(src), !move) << move;
    }
    const auto bad = Source("Bad.vsmp");
    FmTest::Corrupt(bad);
    EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(bad)), true), 4);
    EXPECT_TRUE(std::filesystem::exists(bad));
    EXPECT_FALSE(std::filesystem::exists(m_data / "Bad.vsmp"));
}

TEST_F(CCacheTest, FailedCopyKeepsTheOlderCopyAndLeavesNoPart)
{
    CFileCache cache(Wx(m_cache), 1024);
    const auto old = Source("Pad.vsmp", 3000, 1);
    ASSERT_EQ(cache.Add(CLocalFile::Create(Wx(old))), 0);
    const auto before = VaskTest::ReadBytes(m_data / "Pad.vsmp");
    const auto newer = Source("Pad.vsmp", 3000, 2);
    // A pointer to member picks the fault, so copying and renaming fail in separate rounds with
    // fresh counters. The new file is still not cached after the first round, so the second one
    // attempts the replacement again.
    for (int FmTest::CFaultyOps::*fault : {&FmTest::CFaultyOps::failCopy, &FmTest::CFaultyOps::failRename}) {
        FmTest::CFaultyOps ops;
        ops.*fault = 1;
        Kivo::TScopedService<IFileOps> guard(ops);
        EXPECT_EQ(cache.Add(CLocalFile::Create(Wx(newer))), 6);
        EXPECT_EQ(VaskTest::ReadBytes(m_data / "Pad.vsmp"), before);
        // The exact listing also catches a temporary file left beside the old copy.
        EXPECT_EQ(FmTest::ListFolder(m_data), (std::vector<std::string>{"Pad.vsmp"}));
    }
}

TEST_F(CCacheTest, LimitEvictsLeastRecentlyUsedCacheableFilesOnly)
{
    struct SCase {
        int files;
        int64_t mibEach;
        int evicted;
    };
    // Against the limit of 1024 MiB: 10 files of 103 make 1030, and dropping one gives 927. 8 of
    // 128 make exactly 1024, which is allowed. 12 of 100 make 1200, so two must go to reach 1000.
    const SCase cases[] = {{10, 103, 1}, {8, 128, 0}, {12, 100, 2}};
    for (const SCase& c : cases) {
        VaskTest::CScratchDir dir;
        std::filesystem::create_directories(dir / "Data");
        std::vector<std::string> entries;
        for (int i = 0; i < c.files; ++i) {
            const std::string name = VaskTest::NumberedName("s", i, ".vsmp");
            MakeSparse(dir / "Data" / name, c.mibEach * kMiB);
            // Ages run against the numbers within a day: s9 gets 10:00:00 and s0 gets 10:00:09,
            // while s10 and s11 fall on the next day. Evicting by name or folder order would
            // therefore remove the wrong files.
            entries.push_back(Entry(name, VaskTest::NumberedName("10:00:0", 9 - i % 10),
                                    VaskTest::NumberedName("2024-01-0", 1 + i / 10)));
        }
        // Foreign files share the folder and are never counted or deleted.
        MakeSparse(dir / "Data" / "library.bin", 4000 * kMiB);
        VaskTest::WriteText(dir / "cache_db.xml", IndexDocument("1", entries));
        // Opened with a wide limit so that nothing is evicted before the used size is checked;
        // lowering the limit is what triggers the eviction.
        CFileCache cache(Wx(dir.Path()), 102400);
        EXPECT_EQ(cache.GetUsedMiB(), static_cast<uint64_t>(c.files * c.mibEach));
        EXPECT_EQ(cache.SetLimit(1024), 0);
        const auto left = FmTest::ListFolder(dir / "Data");
        // The extra one is library.bin. At 4000 MiB it would exceed the limit on its own if it
        // were counted.
        EXPECT_EQ(left.size(), static_cast<size_t>(c.files - c.evicted + 1)) << c.files;
        // The oldest stamps belong to the highest numbers of the first day.
        for (int i = 0; i < c.evicted; ++i) {
            // For 12 files this gives s9 and then s8, since s10 and s11 are a day younger.
            const int victim = std::min(c.files, 10) - 1 - i;
            EXPECT_FALSE(std::filesystem::exists(dir / "Data" / VaskTest::NumberedName("s", victim, ".vsmp"))) << victim;
        }
        EXPECT_TRUE(std::filesystem::exists(dir / "Data" / "library.bin"));
    }
}

TEST_F(CCacheTest, SizesAreSixtyFourBit)
{
    std::filesystem::create_directories(m_data);
    // More than 4 GiB, so a 32-bit byte count would wrap. The 17 odd bytes are dropped when
    // rounding down to 5120 MiB.
    MakeSparse(m_data / "huge.vsmp", 5 * 1024 * kMiB + 17);
    CFileCache cache(Wx(m_cache), 102400);
    EXPECT_EQ(cache.GetUsedMiB(), 5120u);
}

// The used size is kept as files come and go, not counted again on each add: it must stay
// what the folder holds, and the limit must act on it.
TEST_F(CCacheTest, UsedSizeFollowsAddReplaceRemoveAndEviction)
{
    std::filesystem::create_directories(m_data);
    std::vector<std::string> entries;
    for (int i = 0; i < 10; ++i) {
        const std::string name = VaskTest::NumberedName("s", i, ".vsmp");
        MakeSparse(m_data / name, 102 * kMiB);
        // Here the stamps rise with the number, so s0 is the first to be evicted.
        entries.push_back(Entry(name, "10:00:0" + std::to_string(i)));
    }
    VaskTest::WriteText(m_cache / "cache_db.xml", IndexDocument("1", entries));
    m_clock.SetWallMillis(1'800'000'000'000);  // added files are the newest
    CFileCache cache(Wx(m_cache), 1024);
    // Sums bytes and divides once at the end; rounding each file down first could lose up to a MiB
    // per file.
    const auto onDisk = [this] {
        uint64_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_data))
            total += entry.file_size();
        return total / static_cast<uint64_t>(kMiB);
    };
    const auto add = [&](const std::string& name, int64_t bytes, unsigned seed) {
        return cache.Add(CLocalFile::Create(Wx(Source(name, static_cast<size_t>(bytes), seed))));
    };
    EXPECT_EQ(cache.GetUsedMiB(), 1020u);

    // 1020 and 2 make 1022. The containers are slightly larger than their payloads, but those few
    // bytes vanish in rounding down.
    ASSERT_EQ(add("a.vsmp", 2 * kMiB, 1), 0);
    EXPECT_EQ(cache.GetUsedMiB(), 1022u);
    // A replaced copy counts once, with its new size.
    ASSERT_EQ(add("a.vsmp", 1 * kMiB, 2), 0);
    EXPECT_EQ(cache.GetUsedMiB(), 1021u);
    // 1021 and 2 make 1023, still under the limit, so s0 has to survive this add.
    ASSERT_EQ(add("b.vsmp", 2 * kMiB, 3), 0);
    EXPECT_EQ(cache.GetUsedMiB(), onDisk());
    EXPECT_TRUE(std::filesystem::exists(m_data / "s0.vsmp"));
    EXPECT_EQ(cache.RemoveFile(CLocalFile::Create(Wx(m_data / "b.vsmp"))), 0);
    EXPECT_EQ(cache.GetUsedMiB(), 1021u);

    // Past 1024 MiB: the oldest file goes, and only it.
    ASSERT_EQ(add("c.vsmp", 4 * kMiB, 4), 0);
    EXPECT_FALSE(std::filesystem::exists(m_data / "s0.vsmp"));
    EXPECT_TRUE(std::filesystem::exists(m_data / "s1.vsmp"));
    EXPECT_EQ(cache.GetUsedMiB(), onDisk());
    EXPECT_EQ(cache.GetUsedMiB(), 923u);
}

TEST_F(CCacheTest, LimitRange)
{
    // The constructor raises a limit that is too small to 1024, whereas SetLimit refuses a value
    // outside 1024 to 102400 with 2 and keeps the old one.
    CFileCache cache(Wx(m_cache), 5);
    EXPECT_EQ(cache.GetLimit(), 1024u);
    EXPECT_EQ(cache.SetLimit(1023), 2);
    EXPECT_EQ(cache.GetLimit(), 1024u);
    EXPECT_EQ(cache.SetLimit(102401), 2);
    EXPECT_EQ(cache.SetLimit(102400), 0);
    EXPECT_EQ(cache.GetLimit(), 102400u);
}

TEST_F(CCacheTest, IndexOfAnotherVersionIsIgnoredAndFilesAdopted)
{
    std::filesystem::create_directories(m_data);
    VaskTest::WriteText(m_data / "a.vsmp", "x");
    VaskTest::WriteText(m_data / "b.VPNO", "x");
    VaskTest::WriteText(m_data / "c.wav", "x");
    // Entry a.vsmp carries a stamp from the unusable index and gone.vsmp has no file behind it.
    // The cache must list what the folder holds, stamped with the clock's time, and leave out the
    // .wav file.
    VaskTest::WriteText(m_cache / "cache_db.xml", IndexDocument("2", {Entry("a.vsmp"), Entry("gone.vsmp")}));
    CFileCache cache(Wx(m_cache), 1024);
    const auto entries = cache.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("a.vsmp"), m_clock.WallMillis());
    EXPECT_EQ(entries.at("b.VPNO"), m_clock.WallMillis());
}

// A bad entry costs just itself, while a bad document fails the read as a whole. Accepted stamps
// are taken as local time.
TEST(CacheIndex, ReadSkipsBadEntries)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard(clock);
    VaskTest::CScratchDir dir;
    const std::string longName(125, 'n');
    const std::vector<std::string> entries = {
        Entry(longName + ".vsm"),                      // 129 characters
        Entry(longName.substr(0, 123) + ".vsmp"),     // 128 characters
        Entry("caf\xc3\xa9.vsmp"),                     // not ASCII
        "<entry date=\"2024-01-02\" name=\"notime.vsmp\"/>",
        Entry("baddate.vsmp", "10:00:00", "2024-13-45"),
        Entry("first.vsmp", "01:00:00"),
        Entry("first.vsmp", "02:00:00"),
        "<other date=\"2024-01-02\" time=\"03:00:00\" name=\"any.vsmp\"/>",
        Entry("../x.vsmp"), Entry("a/b.vsmp"), Entry(".."), Entry(""), Entry("/etc/x.vsmp"), Entry("a\\b.vsmp"),
    };
    VaskTest::WriteText(dir / "cache_db.xml", IndexDocument("1", entries));
    CCacheIndex index(Wx(dir / "cache_db.xml"));
    EXPECT_EQ(index.Read(), 0);
    std::vector<wxString> names;
    for (const auto& [name, time] : index.GetEntries())
        names.push_back(name);
    // The element's own name is not checked, so any.vsmp counts, and 128 characters are still
    // accepted. The names come out sorted, not in document order.
    EXPECT_EQ(names, (std::vector<wxString>{"any.vsmp", "first.vsmp", wxString(longName.substr(0, 123) + ".vsmp")}));
    wxDateTime first;
    first.ParseFormat("2024-01-02 01:00:00", "%Y-%m-%d %H:%M:%S");
    // Of two entries with one name, the earlier in the document wins, even though its stamp is
    // older.
    EXPECT_EQ(index.GetEntries().at("first.vsmp"), first.GetValue().GetValue());

    struct SCase {
        std::string text;
        int32_t result;
    };
    // 1 means the text does not parse, 5 that the version is missing or not a number, 4 that it is
    // a number other than 1. The missing file below gives 3, so a caller can tell a first start
    // from a damaged index.
    const SCase documents[] = {
        {"", 1}, {"<root", 1}, {"<?xml version=\"1.0\"?><root/>", 5},
        {"<root version=\"x\"/>", 5}, {"<root version=\"2\"/>", 4}, {"<root version=\"1\"/>", 0},
    };
    for (const SCase& c : documents) {
        VaskTest::WriteText(dir / "other.xml", c.text);
        CCacheIndex other(Wx(dir / "other.xml"));
        EXPECT_EQ(other.Read(), c.result) << c.text;
    }
    CCacheIndex missing(Wx(dir / "none.xml"));
    EXPECT_EQ(missing.Read(), 3);
}

// Sets the process time zone for one test and puts the old one back.
class CScopedTimeZone {
public:
    explicit CScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            m_had = true;
            // Copied at once, because the pointer from getenv may become invalid when setenv
            // changes the variable.
            m_old = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~CScopedTimeZone()
    {
        // An unset TZ is not the same as an empty one, so the two cases are restored differently.
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST(CacheIndex, StampsReadAsTheToolkitParsesThem)
{
    // A zone with summer time: 2024-03-31 02:00-03:00 does not exist there.
    CScopedTimeZone zone("Europe/Berlin");
    VaskTest::CScratchDir dir;
    // Beside ordinary times this covers a leap day, the edges of the skipped hour, a repeated
    // hour's end, a date past 2038, fields of one digit, a 29 February in a common year and hour
    // 24.
    const std::vector<std::pair<std::string, std::string>> stamps = {
        {"2024-01-02", "10:00:00"}, {"2024-01-02", "10:30:15"}, {"2024-01-02", "10:59:59"},
        {"2024-01-02", "23:59:59"}, {"2024-02-29", "00:00:01"}, {"2024-03-31", "01:59:59"},
        {"2024-03-31", "02:30:00"}, {"2024-03-31", "03:00:00"}, {"2024-07-01", "12:34:56"},
        {"2024-10-27", "03:30:00"}, {"1970-06-01", "08:00:00"}, {"2040-01-01", "00:00:00"},
        {"2024-1-2", "9:05:00"},    {"2023-02-29", "10:00:00"}, {"2024-01-02", "24:00:00"},
    };
    std::vector<std::string> entries;
    for (size_t i = 0; i < stamps.size(); ++i)
        entries.push_back(Entry(VaskTest::NumberedName("s", i, ".vsmp"), stamps[i].second, stamps[i].first));
    VaskTest::WriteText(dir / "cache_db.xml", IndexDocument("1", entries));
    CCacheIndex index(Wx(dir / "cache_db.xml"));
    ASSERT_EQ(index.Read(), 0);
    for (size_t i = 0; i < stamps.size(); ++i) {
        const wxString text = stamps[i].first + " " + stamps[i].second;
        wxDateTime expected;
        wxString::const_iterator end;
        // Text left over after the last field counts as a failure, so a stamp is accepted only
        // when the toolkit consumes all of it.
        const bool parses = expected.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) && end == text.end();
        const wxString name = VaskTest::NumberedName("s", i, ".vsmp");
        // The expected values are not written down here: whatever wxDateTime decides, even for the
        // skipped hour, the index has to decide too.
        ASSERT_EQ(parses, index.Contains(name)) << text;
        if (parses) {
            EXPECT_EQ(index.GetEntries().at(name), expected.GetValue().GetValue()) << text;
        }
    }
}

TEST(CacheIndex, WrittenNamesAreEscapedAndReadBack)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard(clock);
    VaskTest::CScratchDir dir;
    const auto path = dir / "cache_db.xml";
    CCacheIndex empty(Wx(path));
    ASSERT_EQ(empty.Write(), 0);
    // Without entries the root is a single closed element, the same form the reader accepts with
    // result 0.
    EXPECT_EQ(VaskTest::ReadText(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root version=\"1\"/>\n");
    CCacheIndex index(Wx(path));
    const std::vector<wxString> names = {"a&b.vsmp", "<c>.vsmp", "d\"e'.vsmp", "plain.vsmp"};
    for (const wxString& name : names)
        index.Touch(name);
    ASSERT_EQ(index.Write(), 0);
    CCacheIndex back(Wx(path));
    ASSERT_EQ(back.Read(), 0);
    // Compares stamps as well as names. The document stores whole seconds, so this needs a clock
    // time without a millisecond part.
    EXPECT_EQ(back.GetEntries(), index.GetEntries());
}

TEST(CacheIndex, WriteIsAtomicAndRespectsReadOnly)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard(clock);
    VaskTest::CScratchDir dir;
    const auto path = dir / "cache_db.xml";
    CCacheIndex index(Wx(path));
    // Touched in reverse order, so finding a before b in the text shows that entries are written
    // sorted by name.
    index.Touch("b.vsmp");
    index.Touch("a.vsmp");
    // A name outside ASCII can be touched but is left out of the document, in line with the
    // reader, which skips such entries. That is why two entries come back.
    index.Touch(wxString::FromUTF8("caf\xc3\xa9.vsmp"));
    ASSERT_EQ(index.Write(), 0);
    EXPECT_FALSE(index.IsDirty());
    const std::string text = VaskTest::ReadText(path);
    const wxDateTime stamp{wxLongLong(clock.WallMillis())};
    const std::string a = "<entry date=\"" + stamp.Format("%Y-%m-%d").ToStdString() + "\" time=\"" +
                          stamp.Format("%H:%M:%S").ToStdString() + "\" name=\"a.vsmp\"/>";
    EXPECT_NE(text.find("<root version=\"1\">"), std::string::npos) << text;
    EXPECT_NE(text.find(a), std::string::npos) << text;
    EXPECT_LT(text.find("a.vsmp"), text.find("b.vsmp"));
    EXPECT_EQ(text.find("caf"), std::string::npos);
    CCacheIndex back(Wx(path));
    EXPECT_EQ(back.Read(), 0);
    EXPECT_EQ(back.GetEntries().size(), 2u);

    // A failed rename keeps the old index and leaves no temporary file.
    index.Touch("c.vsmp");
    // Replaced only for the failing write; the scope below ends the replacement so that the later
    // write meets the real operations.
    FmTest::CFaultyOps ops;
    ops.failRename = 1;
    {
        Kivo::TScopedService<IFileOps> opsGuard(ops);
        EXPECT_EQ(index.Write(), 2);
    }
    EXPECT_EQ(VaskTest::ReadText(path), text);
    EXPECT_EQ(FmTest::ListFolder(dir.Path()), (std::vector<std::string>{"cache_db.xml"}));

    ::chmod(path.c_str(), 0444);
    // Renaming over a file needs write permission on the folder, not on the file, so a plain
    // rename would replace a read-only index. The refusal must come from a check of the file
    // itself.
    EXPECT_EQ(index.Write(), 2);
    EXPECT_EQ(VaskTest::ReadText(path), text);
}

TEST_F(CCacheTest, IndexWrittenWhenTheCacheGoes)
{
    {
        CFileCache cache(Wx(m_cache), 1024);
        ASSERT_EQ(cache.Add(CLocalFile::Create(Wx(Source("Pad.vsmp")))), 0);
        // An add does not write the index; the destructor does. A program that ends without
        // destroying the cache leaves the stamps of that session unsaved.
        EXPECT_FALSE(std::filesystem::exists(m_cache / "cache_db.xml"));
    }
    CCacheIndex index(Wx(m_cache / "cache_db.xml"));
    EXPECT_EQ(index.Read(), 0);
    EXPECT_EQ(index.GetEntries().count("Pad.vsmp"), 1u);
}

// The copy is checked again when it is used. One that fails the check yields 4, leaves no
// destination file and is removed together with its entry, so asking again is a plain miss with 1
// and the file can be added anew.
TEST_F(CCacheTest, CorruptCachedFileIsDeletedOnUse)
{
    CFileCache cache(Wx(m_cache), 1024);
    const auto src = Source("Pad.vsmp");
    ASSERT_EQ(cache.Add(CLocalFile::Create(Wx(src))), 0);
    const SCacheKey key = KeyOf(src);
    // The source stays intact and the key comes from it, so the lookup matches by name and CRC and
    // the damage has to be found in the contents.
    FmTest::Corrupt(m_data / "Pad.vsmp");
    const auto dest = m_dir / "out.vsmp";
    EXPECT_EQ(cache.CopyFromCache(key, CLocalFile::Create(Wx(dest)), false), 4);
    EXPECT_FALSE(std::filesystem::exists(m_data / "Pad.vsmp"));
    EXPECT_FALSE(std::filesystem::exists(dest));
    EXPECT_EQ(cache.GetEntries().count("Pad.vsmp"), 0u);
    EXPECT_EQ(cache.CopyFromCache(key, CLocalFile::Create(Wx(dest)), false), 1);
}

TEST_F(CCacheTest, CopyFromCacheSynchronously)
{
    CFileCache cache(Wx(m_cache), 1024);
    const auto src = Source("Pad.vsmp");
    ASSERT_EQ(cache.Add(CLocalFile::Create(Wx(src))), 0);
    const auto dest = m_dir / "out.vsmp";
    // The destination exists already and is longer-lived than the call: a copy has to replace its
    // contents, not refuse or append.
    VaskTest::WriteText(dest, "old contents");
    EXPECT_EQ(cache.CopyFromCache(KeyOf(src), CLocalFile::Create(Wx(dest)), false), 0);
    EXPECT_EQ(VaskTest::ReadBytes(dest), VaskTest::ReadBytes(src));
    EXPECT_EQ(cache.CopyFromCache(SCacheKey{"Pad.vsmp", 1}, CLocalFile::Create(Wx(dest)), false), 1);
}

TEST_F(CCacheTest, NamesNeverReachOutsideTheDataFolder)
{
    const auto canary = m_dir / "canary.vsmp";
    // A valid container whose real CRC goes into the keys below. Nothing but the check of the name
    // can then keep the cache from reaching it.
    FmTest::WriteContainer(canary, 1, "vsmp", 1, 2, FmTest::Payload(2 * kMiB));
    const auto canaryBytes = VaskTest::ReadBytes(canary);
    const SCacheKey canaryKey = KeyOf(canary);
    // A real file in a subfolder of the data folder: a name with a separator is refused even when
    // it stays inside.
    std::filesystem::create_directories(m_data / "a");
    FmTest::WriteContainer(m_data / "a" / "b.vsmp", 1, "vsmp", 1, 2, FmTest::Payload(100));
    const std::vector<std::string> names = {"../canary.vsmp", "a/b.vsmp", "..", "", canary.string(), ".",
                                            "..\\canary.vsmp"};
    std::vector<std::string> entries;
    for (const std::string& n : names)
        entries.push_back(Entry(n, "00:00:01"));
    VaskTest::WriteText(m_cache / "cache_db.xml", IndexDocument("1", entries));
    CFileCache cache(Wx(m_cache), 1024);
    EXPECT_TRUE(cache.GetEntries().empty());
    const auto dest = m_dir / "dest.vsmp";
    for (const std::string& n : names) {
        const SCacheKey key{wxString(n), canaryKey.crc};
        // Set to true beforehand, so the lookup has to write the answer itself for the check to
        // pass.
        bool found = true;
        EXPECT_EQ(cache.IsInCache(key, found), 0) << n;
        EXPECT_FALSE(found) << n;
        EXPECT_EQ(cache.CopyFromCache(key, CLocalFile::Create(Wx(dest)), false), 1) << n;
        // Lives for one round of the loop, so a copy that is refused at the start must not keep
        // the pointer.
        CListener listener;
        EXPECT_EQ(cache.CopyFromCacheAsync(key, CLocalFile::Create(Wx(dest)), &listener), 1) << n;
        // Joined to the data folder, the names give paths such as Data/../canary.vsmp; the empty
        // name gives the folder itself.
        EXPECT_NE(cache.RemoveFile(CLocalFile::Create(Wx(m_data) + "/" + n)), 0) << n;
    }
    EXPECT_NE(cache.RemoveFile(CLocalFile::Create(Wx(canary))), 0);
    EXPECT_EQ(cache.SetLimit(1024), 0);
    EXPECT_EQ(VaskTest::ReadBytes(canary), canaryBytes);
    EXPECT_TRUE(std::filesystem::exists(m_data / "a" / "b.vsmp"));
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST_F(CCacheTest, AsynchronousCopyReportsOnceThroughTheTimer)
{
    CFileCache cache(Wx(m_cache), 1024);
    const auto src = Source("Pad.vsmp");
    ASSERT_EQ(cache.Add(CLocalFile::Create(Wx(src))), 0);
    const SCacheKey key = KeyOf(src);
    CGate gate;
    std::atomic<bool> entered{false};
    // The hook runs on the worker thread, which is why the flag is atomic. Holding the worker at
    // the gate keeps the copy unfinished while the checks below run.
    cache.SetCopyHook([&](const CCopyThread&) {
        entered = true;
        gate.Wait();
    });
    CListener listener;
    const auto dest = m_dir / "out.vsmp";
    ASSERT_EQ(cache.CopyFromCacheAsync(key, CLocalFile::Create(Wx(dest)), &listener), 0);
    // One copy at a time: while the first is held, another start is refused with 6.
    EXPECT_EQ(cache.CopyFromCacheAsync(key, CLocalFile::Create(Wx(dest)), &listener), 6);
    ASSERT_TRUE(PumpUntil([&] { return entered.load(); }));
    // The worker is held; the event loop still runs what is posted to it.
    bool handled = false;
    // If starting the copy blocked the main thread or its events, this call would not be handled
    // while the gate is shut.
    wxAppConsole::GetInstance()->CallAfter([&] { handled = true; });
    ASSERT_TRUE(PumpUntil([&] { return handled; }));
    EXPECT_TRUE(listener.calls.empty());
    gate.Open();
    // A running timer shows that the worker is done and its result has reached the main thread.
    // The listener hears of it only when the clock moves on, not from within the event.
    ASSERT_TRUE(PumpUntil([&] { return m_clock.RunningTimers() == 1; }));
    EXPECT_TRUE(listener.calls.empty());
    m_clock.Advance(1);
    EXPECT_EQ(listener.calls, (std::vector<bool>{true}));
    EXPECT_EQ(VaskTest::ReadBytes(dest), VaskTest::ReadBytes(src));
    EXPECT_FALSE(cache.IsCopyRunning());
    // More time passes to show that the timer does not repeat the report.
    m_clock.Advance(10);
    EXPECT_EQ(listener.calls.size(), 1u);
    // The hook refers to the gate and the flag, which were declared after the cache and so are
    // destroyed before it.
    cache.SetCopyHook(nullptr);

    // A destination that cannot be written reports failure, once.
    CListener failing;
    // The start still succeeds, because the missing folder is met by the worker; the failure
    // arrives as a report, not as a return value.
    ASSERT_EQ(cache.CopyFromCacheAsync(key, CLocalFile::Create(Wx(m_dir / "no" / "out.vsmp")), &failing), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_clock.RunningTimers() == 1; }));
    m_clock.Advance(1);
    EXPECT_EQ(failing.calls, (std::vector<bool>{false}));
    // The count covers the whole process, so waiting for zero keeps a worker from running on into
    // the next test.
    ASSERT_TRUE(PumpUntil([] { return Kivo::Thread::CThreadBase::GetLiveCount() == 0; }));
}

// A cache destroyed during a copy stops it and waits for its worker: nothing of the copy
// runs afterwards, nothing is written, and no listener hears of it.
TEST_F(CCacheTest, DestroyedCacheStopsItsCopyAndWaitsForIt)
{
    // Held by pointer so that the cache can be destroyed in the middle of the test, while the
    // hook's flags and the listener are still alive.
    auto cache = std::make_unique<CFileCache>(Wx(m_cache), 1024);
    const auto src = Source("Pad.vsmp");
    ASSERT_EQ(cache->Add(CLocalFile::Create(Wx(src))), 0);
    // Installed after the add, whose own copy would otherwise be counted.
    FmTest::CFaultyOps ops;
    Kivo::TScopedService<IFileOps> guard(ops);
    std::atomic<bool> entered{false};
    std::atomic<bool> sawStop{false};
    std::atomic<bool> hookLeft{false};
    cache->SetCopyHook([&](const CCopyThread& job) {
        entered = true;
        // Keeps the worker busy until it is told to stop. The destructor therefore has to give the
        // signal before it waits; in the other order this would spin to its limit and record
        // false.
        sawStop = FmTest::SpinUntil([&] { return job.IsStopping(); });
        hookLeft = true;
    });
    CListener listener;
    const auto dest = m_dir / "out" / "Pad.vsmp";
    std::filesystem::create_directories(dest.parent_path());
    ASSERT_EQ(cache->CopyFromCacheAsync(KeyOf(src), CLocalFile::Create(Wx(dest)), &listener), 0);
    ASSERT_TRUE(PumpUntil([&] { return entered.load(); }));
    cache.reset();
    // Set as the hook's last act, so finding it true right after the reset shows that the
    // destructor waited for the worker.
    EXPECT_TRUE(hookLeft);
    EXPECT_TRUE(sawStop);
    // The worker saw the stop before it copied (the index write on destruction renames).
    EXPECT_EQ(ops.copies, 0);
    ASSERT_TRUE(PumpUntil([] { return Kivo::Thread::CThreadBase::GetLiveCount() == 0; }));
    // A timer left behind by the destroyed cache would fire now and reach the listener.
    m_clock.Advance(10);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(FmTest::ListFolder(dest.parent_path()).empty());
}

// A withdrawn listener hears nothing: a copy it withdrew from before the rename leaves no
// file; one already in place stays; another listener's copy is left alone.
TEST_F(CCacheTest, WithdrawnListenerHearsNothing)
{
    CFileCache cache(Wx(m_cache), 1024);
    const auto src = Source("Pad.vsmp");
    ASSERT_EQ(cache.Add(CLocalFile::Create(Wx(src))), 0);
    const SCacheKey key = KeyOf(src);
    const auto out = m_dir / "out";
    std::filesystem::create_directories(out);

    CGate gate;
    std::atomic<bool> entered{false};
    cache.SetCopyHook([&](const CCopyThread&) {
        entered = true;
        gate.Wait();
    });
    CListener held;
    ASSERT_EQ(cache.CopyFromCacheAsync(key, CLocalFile::Create(Wx(out / "held.vsmp")), &held), 0);
    ASSERT_TRUE(PumpUntil([&] { return entered.load(); }));
    CListener other;
    // Neither a listener without a copy nor null matches the running one, so these two calls have
    // no effect; the third names the listener of the held copy.
    cache.WithdrawCopyListener(&other);
    cache.WithdrawCopyListener(nullptr);
    cache.WithdrawCopyListener(&held);
    // Withdrawing does not free the cache for another copy. The job still runs to its end and its
    // timer, and only then does IsCopyRunning turn false.
    EXPECT_TRUE(cache.IsCopyRunning());
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return m_clock.RunningTimers() == 1; }));
    m_clock.Advance(1);
    EXPECT_TRUE(held.calls.empty());
    EXPECT_FALSE(cache.IsCopyRunning());
    EXPECT_TRUE(FmTest::ListFolder(out).empty());
    cache.SetCopyHook(nullptr);

    // The copy is complete before the withdrawal: the file is the caller's to remove.
    CListener late;
    ASSERT_EQ(cache.CopyFromCacheAsync(key, CLocalFile::Create(Wx(out / "late.vsmp")), &late), 0);
    // The worker has finished but the report is still pending, so the withdrawal falls between the
    // finished file and its delivery.
    ASSERT_TRUE(PumpUntil([&] { return m_clock.RunningTimers() == 1; }));
    cache.WithdrawCopyListener(&late);
    m_clock.Advance(1);
    EXPECT_TRUE(late.calls.empty());
    EXPECT_EQ(VaskTest::ReadBytes(out / "late.vsmp"), VaskTest::ReadBytes(src));

    // Withdrawing someone else leaves the copy and its listener alone.
    CListener kept;
    ASSERT_EQ(cache.CopyFromCacheAsync(key, CLocalFile::Create(Wx(out / "kept.vsmp")), &kept), 0);
    // The copy of this listener is over, so its pointer matches nothing although the object still
    // exists.
    cache.WithdrawCopyListener(&late);
    ASSERT_TRUE(PumpUntil([&] { return m_clock.RunningTimers() == 1; }));
    m_clock.Advance(1);
    EXPECT_EQ(kept.calls, (std::vector<bool>{true}));
    EXPECT_EQ(VaskTest::ReadBytes(out / "kept.vsmp"), VaskTest::ReadBytes(src));
    ASSERT_TRUE(PumpUntil([] { return Kivo::Thread::CThreadBase::GetLiveCount() == 0; }));
}

// The copy hook is the cache's own: another cache's copies run without it.
TEST_F(CCacheTest, CopyHookIsEachCachesOwn)
{
    CFileCache hooked(Wx(m_cache), 1024);
    CFileCache plain(Wx(m_dir / "plain"), 1024);
    const auto src = Source("Pad.vsmp");
    ASSERT_EQ(hooked.Add(CLocalFile::Create(Wx(src))), 0);
    ASSERT_EQ(plain.Add(CLocalFile::Create(Wx(src))), 0);
    std::atomic<int> calls{0};
    hooked.SetCopyHook([&](const CCopyThread&) { ++calls; });
    // Runs one whole copy on the given cache. The timer must have fired before it returns, as the
    // listener is local to it.
    const auto copy = [&](CFileCache& cache, const char* name) {
        CListener listener;
        ASSERT_EQ(cache.CopyFromCacheAsync(KeyOf(src), CLocalFile::Create(Wx(m_dir / name)), &listener), 0);
        ASSERT_TRUE(PumpUntil([&] { return m_clock.RunningTimers() == 1; }));
        m_clock.Advance(1);
        EXPECT_EQ(listener.calls, (std::vector<bool>{true}));
    };
    // The unhooked cache goes first, while the other's hook is already set, so a shared hook would
    // raise the count to 1. The second copy then proves that the hook works at all.
    copy(plain, "plain.vsmp");
    EXPECT_EQ(calls, 0);
    copy(hooked, "hooked.vsmp");
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(PumpUntil([] { return Kivo::Thread::CThreadBase::GetLiveCount() == 0; }));
}

// The move copies first and deletes the originals last, so a failure on the way can be undone by
// clearing the new folder. Until all copies exist, the old folder stays the current one.
TEST_F(CCacheTest, SetFolderMovesOnlyWhenEveryCopySucceeded)
{
    CFileCache cache(Wx(m_cache), 1024);
    ASSERT_EQ(cache.Add(CLocalFile::Create(Wx(Source("A.vsmp")))), 0);
    ASSERT_EQ(cache.Add(CLocalFile::Create(Wx(Source("B.vsmp", 100, 3)))), 0);
    // Not a cacheable type: it has to stay behind when the cache moves, and must not be deleted.
    VaskTest::WriteText(m_data / "library.bin", "not ours");

    // The same folder by another spelling or through a link.
    std::filesystem::create_directory_symlink(m_cache, m_dir / "link");
    // Links and dots are resolved before comparing, so this counts as the same folder. It succeeds
    // without moving anything, and the folder keeps its first spelling.
    EXPECT_EQ(cache.SetFolder(Wx(m_dir / "link")), 0);
    EXPECT_EQ(cache.SetFolder(Wx(m_dir.Path()) + "/./cache/"), 0);
    EXPECT_EQ(cache.GetFolder(), Wx(m_cache));
    // Nested in the data folder.
    EXPECT_EQ(cache.SetFolder(Wx(m_data / "inner")), 5);

    const auto moved = m_dir / "moved";
    FmTest::CFaultyOps ops;
    // Set so that copying fails while the two files are being moved. The checks after it expect
    // both originals in place and nothing left in the new data folder.
    ops.failCopy = 2;
    {
        Kivo::TScopedService<IFileOps> guard(ops);
        EXPECT_EQ(cache.SetFolder(Wx(moved)), 6);
    }
    EXPECT_EQ(cache.GetFolder(), Wx(m_cache));
    EXPECT_EQ(FmTest::ListFolder(m_data), (std::vector<std::string>{"A.vsmp", "B.vsmp", "library.bin"}));
    EXPECT_TRUE(FmTest::ListFolder(moved / "Data").empty());

    // The same target works once the fault is gone, so the failed attempt left nothing there that
    // blocks a second one.
    EXPECT_EQ(cache.SetFolder(Wx(moved)), 0);
    EXPECT_EQ(cache.GetFolder(), Wx(moved));
    EXPECT_EQ(FmTest::ListFolder(moved / "Data"), (std::vector<std::string>{"A.vsmp", "B.vsmp"}));
    EXPECT_EQ(FmTest::ListFolder(m_data), (std::vector<std::string>{"library.bin"}));
    // The entries move along with the files, without a new cache having to be opened.
    EXPECT_EQ(cache.GetEntries().size(), 2u);
}
