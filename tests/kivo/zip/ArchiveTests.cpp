// Packing and unpacking zip archives: entry layout, the odd-second field, progress and
// cancel, the all-or-nothing archive file, and archives that must not be unpacked.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include "kivo/app/Services.h"
#include "kivo/filesystem/FreeSpace.h"
#include "kivo/zip/Archive.h"
#include "kivo/zip/Directory.h"
#include "tests/kivo/zip/RawZip.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Kivo::Zip::CArchive;
using Kivo::Zip::SDirectoryEntry;

// Going through UTF-8 keeps names such as "Café ♪.bin" intact whatever the locale.
wxString Wx(const fs::path& p) { return wxString::FromUTF8(p.string()); }

// Listener that records each progress value and can cancel at a chosen call. With cancelAt at -1
// it does not cancel, since call indexes start at 0.
struct SRecorder : Kivo::Zip::IZip {
    std::vector<double> calls;
    int cancelAt = -1;  // call index answering non-zero
    int OnZipProgress(double percent) override
    {
        calls.push_back(percent);
        // The value is already stored, so size() - 1 is the index of this call: with cancelAt 0
        // the first call cancels and calls ends up with one value.
        return int(calls.size()) - 1 == cancelAt ? 1 : 0;
    }
};

// Seconds since the epoch of 2020-06-15 hh:mm:ss UTC.
time_t UtcTime(int h, int m, int s)
{
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 120 and 5 mean June 2020.
    tm.tm_year = 120;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // timegm reads the fields as UTC, whatever TZ says, where mktime would read them as local
    // time.
    return timegm(&tm);
}

// Sets the access and the modification time alike. ASSERT_EQ leaves only this function when it
// fails, so the calling test carries on.
void SetMtime(const fs::path& path, time_t seconds, long nanoseconds)
{
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// Answers whole seconds; a fraction is dropped. The check is an EXPECT because an ASSERT cannot be
// used in a function that returns a value; if stat fails, the zeroed struct makes the answer 0.
time_t Mtime(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st));
    return st.st_mtime;
}

// Names of all files and folders below root, relative to it. They are sorted because directory
// iteration has no fixed order. A missing root gives the same empty list as an empty one, so tests
// that care about the difference also check fs::exists.
std::vector<std::string> Listing(const fs::path& root)
{
    std::vector<std::string> out;
    if (!fs::exists(root))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.push_back(e.path().lexically_relative(root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Writes fail once the given number of bytes has gone through.
class CFailingOutput : public wxFileOutputStream {
public:
    CFailingOutput(const wxString& path, size_t allowed) : wxFileOutputStream(path), m_left(allowed) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        // Lets through what is left of the allowance and refuses the rest: with 100 bytes left, a
        // write of 250 puts 100 into the file, answers 100 and sets the error.
        const size_t n = std::min(size, m_left);
        m_left -= n;
        const size_t written = n ? wxFileOutputStream::OnSysWrite(buffer, n) : 0;
        // Set after the base call, which stores the outcome of its own write in m_lasterror and
        // would overwrite an earlier value.
        if (n < size)
            m_lasterror = wxSTREAM_WRITE_ERROR;
        return written;
    }

private:
    size_t m_left;
};

// An archive whose output streams and file moves can be made to fail at a chosen point, by
// overriding the functions through which CArchive opens its outputs and moves unpacked files.
// Untouched, the settings inject no fault, and it works like CArchive itself.
class CFaultyArchive : public CArchive {
public:
    using CArchive::CArchive;
    // size_t(-1) is the largest size_t, in effect no limit.
    size_t archiveBytes = size_t(-1);
    size_t entryBytes = size_t(-1);

protected:
    std::unique_ptr<wxOutputStream> OpenArchiveOutput(const wxString& path) override
    {
        return std::make_unique<CFailingOutput>(path, archiveBytes);
    }
    std::unique_ptr<wxOutputStream> OpenEntryOutput(const wxString& path) override
    {
        // Each unpacked file gets a new stream and with it the full allowance, so entryBytes
        // limits single files and not their sum.
        return std::make_unique<CFailingOutput>(path, entryBytes);
    }

public:
    int moveFailsAt = -1;  // the move into place or aside (counted from 1) refused as by permissions
    int moves = 0;

protected:
    bool MoveUnpackedFile(const wxString& from, const wxString& to) override
    {
        // Counting starts at 1, so the default of -1 does not match. Only the chosen move is
        // refused; those after it go through again. errno is set as a failed rename would set it,
        // because the expected error text ends in "Permission denied".
        if (++moves == moveFailsAt) {
            errno = EACCES;
            return false;
        }
        return CArchive::MoveUnpackedFile(from, to);
    }
};

// Gives each test a scratch folder with the sources in src, the archive a.zip and the destination
// out, which does not exist at first. The time zone is forced to UTC because zip files hold local
// time without a zone, so the expected file times would otherwise depend on the machine.
class ZipArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer getenv returned. m_hadTz tells an
        // unset TZ from an empty one, so that TearDown can restore either.
        m_oldTz = tz ? tz : "";
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it has read, so a change of TZ takes effect for certain
        // only after tzset.
        tzset();
    }

    // Writes a file below src and appends it to m_files, so the order of AddFile calls is the
    // order in which Create receives the files.
    fs::path AddFile(const std::string& name, const std::string& content)
    {
        const fs::path path = m_dir / "src" / name;
        fs::create_directories(path.parent_path());
        VaskTest::WriteText(path, content);
        m_files.push_back(Wx(path));
        return path;
    }
    int Create(SRecorder& listener)
    {
        CArchive archive(Wx(m_zip), listener);
        // The second argument is the base folder: entry names are the paths relative to src. The
        // tests expect 0 for success, 1 for a failure and 2 for a cancel by the listener.
        return archive.Create(m_files, Wx(m_dir / "src"));
    }
    int Extract(const fs::path& archive, SRecorder& listener)
    {
        // The archive object is gone after this line and its error text with it; tests that check
        // GetError build their own.
        return CArchive(Wx(archive), listener).Extract(Wx(m_out));
    }
    std::vector<std::string> FolderNames() { return Listing(m_dir.Path()); }
    // text with each "%o" replaced by the destination.
    std::string WithDestination(std::string text) const
    {
        // Handles several places in one text, as in "cannot write %o/file/e: %o/file is a file".
        // Each search restarts at the beginning, so the destination path must not itself contain
        // "%o".
        for (size_t at; (at = text.find("%o")) != std::string::npos;)
            text.replace(at, 2, m_out.string());
        return text;
    }

    // Declared before m_zip and m_out, which are initialised from it.
    VaskTest::CScratchDir m_dir;
    fs::path m_zip = m_dir / "a.zip";
    fs::path m_out = m_dir / "out";
    std::vector<wxString> m_files;
    std::string m_oldTz;
    bool m_hadTz = false;
};

TEST_F(ZipArchive, StoresEntriesInListOrderWithTheTimeFieldAndRestoresTimes)
{
    // Zip times have steps of two seconds, so the one-byte extra field carries the odd one: 31 is
    // stored as 30 with flag '1' and comes back as 31. Half a second past 30 is simply dropped:
    // flag '0', restored as 30.
    struct SCase {
        const char* name;
        int second;
        long nanoseconds;
        char flag;
        int restored;
    };
    const SCase cases[] = {
        {"Samp Lib/even.bin", 30, 0, '0', 30},
        {"Samp Lib/odd.bin", 31, 0, '1', 31},
        {"Prog/half.bin", 30, 500000000, '0', 30},
    };
    for (const SCase& c : cases)
        SetMtime(AddFile(c.name, std::string(70000, c.name[0])), UtcTime(10, 20, c.second), c.nanoseconds);
    SRecorder listener;
    ASSERT_EQ(0, Create(listener));

    std::vector<SDirectoryEntry> entries;
    ASSERT_TRUE(Kivo::Zip::ReadDirectory(Wx(m_zip), entries));
    ASSERT_EQ(3u, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // "Prog" comes last although it would sort first, so this also shows that the entries were
        // not sorted.
        EXPECT_EQ(cases[i].name, entries[i].m_rawName);
        EXPECT_EQ(std::string(1, cases[i].flag), entries[i].m_centralExtra);
        EXPECT_EQ(std::string(1, cases[i].flag), entries[i].m_localExtra);
        EXPECT_EQ(70000u, entries[i].m_size);
    }
    // Two chunks per file, the last call at 100.
    ASSERT_EQ(6u, listener.calls.size());
    EXPECT_DOUBLE_EQ(100.0, listener.calls.back());
    EXPECT_TRUE(std::is_sorted(listener.calls.begin(), listener.calls.end()));

    SRecorder unpack;
    ASSERT_EQ(0, Extract(m_zip, unpack));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is filled with the first letter of its name, so the contents of "Samp Lib" and
        // "Prog" cannot be mixed up unnoticed.
        EXPECT_EQ(std::string(70000, c.name[0]), VaskTest::ReadText(m_out / c.name));
        EXPECT_EQ(UtcTime(10, 20, c.restored), Mtime(m_out / c.name));
    }
    // Unpacking reports in the same steps as packing: two calls for each 70000-byte file, 3 * 2 =
    // 6.
    EXPECT_EQ(6u, unpack.calls.size());
}

TEST_F(ZipArchive, NonAsciiNamesAreUtf8WithTheLanguageFlag)
{
    AddFile("Samp Lib/Café ♪.bin", "x");
    AddFile("plain.bin", "y");
    SRecorder listener;
    ASSERT_EQ(0, Create(listener));
    std::vector<SDirectoryEntry> entries;
    ASSERT_TRUE(Kivo::Zip::ReadDirectory(Wx(m_zip), entries));
    ASSERT_EQ(2u, entries.size());
    // C3 A9 is é and E2 99 AA is ♪ in UTF-8.
    EXPECT_EQ("Samp Lib/Caf\xC3\xA9 \xE2\x99\xAA.bin", entries[0].m_rawName);
    // Bit 11 (0x0800) of the general purpose flags marks an entry name as UTF-8.
    EXPECT_TRUE(entries[0].m_flags & 0x0800);
    ASSERT_EQ(0, Extract(m_zip, listener));
    EXPECT_EQ("x", VaskTest::ReadText(m_out / "Samp Lib/Café ♪.bin"));
}

TEST_F(ZipArchive, ZeroLengthFilesAndEmptyLists)
{
    AddFile("empty.bin", "");
    SRecorder listener;
    ASSERT_EQ(0, Create(listener));
    // Progress comes with chunks of data; an empty file has none, so not even a final 100 is
    // reported.
    EXPECT_TRUE(listener.calls.empty());
    std::vector<SDirectoryEntry> entries;
    ASSERT_TRUE(Kivo::Zip::ReadDirectory(Wx(m_zip), entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(0u, entries[0].m_size);
    ASSERT_EQ(0, Extract(m_zip, listener));
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(0u, fs::file_size(m_out / "empty.bin"));

    m_files.clear();
    ASSERT_EQ(0, Create(listener));
    // The vector still holds the entry read above, so an empty result also shows that
    // ReadDirectory clears it first.
    ASSERT_TRUE(Kivo::Zip::ReadDirectory(Wx(m_zip), entries));
    EXPECT_TRUE(entries.empty());
    // Without this the folder from the first extraction would satisfy the check that an archive
    // with no entries still creates its destination.
    fs::remove_all(m_out);
    EXPECT_EQ(0, Extract(m_zip, listener));
    EXPECT_TRUE(fs::is_directory(m_out));
    EXPECT_TRUE(Listing(m_out).empty());
}

TEST_F(ZipArchive, FolderEntriesOnlyGiveJustTheDestination)
{
    using ZipTest::SRawEntry;
    SRawEntry a{"a/", "", ""};
    SRawEntry b{"a/b/", "", ""};
    // The upper 16 bits of the external attributes hold the Unix mode; 040755 is a folder with
    // rwxr-xr-x.
    a.attributes = b.attributes = 040755u << 16;
    VaskTest::WriteText(m_zip, ZipTest::BuildZip({a, b}));
    SRecorder listener;
    EXPECT_EQ(0, Extract(m_zip, listener));
    EXPECT_TRUE(fs::is_directory(m_out));
    // Folders arise only from the files in them, so entries for "a/" and "a/b/" alone create
    // nothing below the destination.
    EXPECT_TRUE(Listing(m_out).empty());
}

TEST_F(ZipArchive, ExtraFieldsOtherThanOneByteKeepTheStoredTime)
{
    using ZipTest::SRawEntry;
    // Only an extra field that is exactly the one byte '1' adds a second, turning 30 into 31. A
    // '0', no field at all, and the two bytes "11" leave the stored 30 as it is.
    struct SCase {
        const char* name;
        std::string extra;
        int second;
    };
    // The stored DOS time is 10:20:30.
    const SCase cases[] = {{"none", "", 30}, {"two", "11", 30}, {"one", "1", 31}, {"zero", "0", 30}};
    std::vector<SRawEntry> raw;
    for (const SCase& c : cases)
        raw.push_back(SRawEntry{c.name, "data", c.extra});
    VaskTest::WriteText(m_zip, ZipTest::BuildZip(raw));
    SRecorder listener;
    ASSERT_EQ(0, Extract(m_zip, listener));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UtcTime(10, 20, c.second), Mtime(m_out / c.name));
    }
}

TEST_F(ZipArchive, NamesWithoutTheFlagAreWindows1252)
{
    // The second byte tells Windows-1252 from Latin-1: 0x80 is the euro sign in the former and a
    // control character in the latter, while 0xE9 is é in both.
    VaskTest::WriteText(m_zip, ZipTest::BuildZip({{"Caf\xE9 \x80.bin", "z", "0"}}));
    SRecorder listener;
    ASSERT_EQ(0, Extract(m_zip, listener));
    EXPECT_EQ("z", VaskTest::ReadText(m_out / "Café €.bin"));
}

TEST_F(ZipArchive, CancelOrWriteFailureKeepsTheOldArchiveAndLeavesNoTemporaryFile)
{
    AddFile("one.bin", std::string(200000, 'a'));
    AddFile("two.bin", std::string(10, 'b'));
    const std::string old = "the previous archive";
    VaskTest::WriteText(m_zip, old);
    // Lists the whole scratch folder, so a temporary file left beside a.zip would show up as an
    // extra name.
    const auto before = FolderNames();

    SRecorder cancel;
    cancel.cancelAt = 0;
    EXPECT_EQ(2, Create(cancel));
    // The cancel takes effect at once: one.bin has 200000 bytes, but no second call comes.
    EXPECT_EQ(1u, cancel.calls.size());
    EXPECT_EQ(old, VaskTest::ReadText(m_zip));
    EXPECT_EQ(before, FolderNames());

    // The allowances run out at the first byte, early and midway in the data, and after the 200000
    // bytes of one.bin. The larger two can run out only because the data is stored uncompressed;
    // 200000 equal letters would deflate to far less than 70000 bytes.
    for (size_t allowed : {size_t(0), size_t(100), size_t(70000), size_t(200100)}) {
        SCOPED_TRACE(allowed);
        SRecorder listener;
        CFaultyArchive archive(Wx(m_zip), listener);
        archive.archiveBytes = allowed;
        EXPECT_EQ(1, archive.Create(m_files, Wx(m_dir / "src")));
        EXPECT_EQ(old, VaskTest::ReadText(m_zip));
        EXPECT_EQ(before, FolderNames());
    }

    // The missing file is last in the list, so the failure comes with two good files ahead of it,
    // and the old archive must still survive.
    m_files.push_back(Wx(m_dir / "src" / "missing.bin"));
    SRecorder listener;
    EXPECT_EQ(1, Create(listener));
    EXPECT_EQ(old, VaskTest::ReadText(m_zip));
    m_files.pop_back();
    // This file exists but lies outside src, the base folder, so it has no entry name below that
    // base and packing is refused.
    m_files.push_back(Wx(m_dir / "outside.bin"));
    VaskTest::WriteText(m_dir / "outside.bin", "o");
    EXPECT_EQ(1, Create(listener));
    EXPECT_EQ(old, VaskTest::ReadText(m_zip));
}

TEST_F(ZipArchive, FailedOrCancelledExtractRemovesThePartialFile)
{
    AddFile("big.bin", std::string(200000, 'a'));
    SRecorder listener;
    ASSERT_EQ(0, Create(listener));
    const auto archiveBytes = VaskTest::ReadBytes(m_zip);

    SRecorder cancel;
    cancel.cancelAt = 0;
    EXPECT_EQ(2, Extract(m_zip, cancel));
    EXPECT_FALSE(fs::exists(m_out / "big.bin"));

    CFaultyArchive faulty(Wx(m_zip), listener);
    // The stream fails after 1000 of the 200000 bytes, so a partial file has been started and has
    // to be removed.
    faulty.entryBytes = 1000;
    EXPECT_EQ(1, faulty.Extract(Wx(m_out)));
    EXPECT_FALSE(fs::exists(m_out / "big.bin"));
    // A failed extraction must leave the archive it reads from unchanged, byte for byte.
    EXPECT_EQ(archiveBytes, VaskTest::ReadBytes(m_zip));

    // Over a file without write bits (looked at directly: as root the open would succeed).
    fs::create_directories(m_out);
    VaskTest::WriteText(m_out / "big.bin", "keep");
    fs::permissions(m_out / "big.bin", fs::perms::owner_read | fs::perms::group_read);
    // Replacing a file by a move needs write permission on the folder only, so the file's own
    // write bits have to be checked separately for this to be refused.
    EXPECT_EQ(1, Extract(m_zip, listener));
    fs::permissions(m_out / "big.bin", fs::perms::owner_all);
    EXPECT_EQ("keep", VaskTest::ReadText(m_out / "big.bin"));
}

TEST_F(ZipArchive, RefusesEntriesThatCouldLeaveTheDestinationBeforeWritingAnything)
{
    using ZipTest::SRawEntry;
    SRawEntry link{"link", "/etc/passwd", "0"};
    // 0120777 is the Unix mode of a symbolic link; the entry's data, here /etc/passwd, is then the
    // link's target.
    link.attributes = 0120777u << 16;
    const std::string dots = "has a \"..\" part, which leads out of the target folder";
    // Each refusal says what is wrong with the name, the name shown whole.
    const struct {
        // Names with a NUL are built with an explicit length, since a string made from the literal
        // alone would stop at the NUL: "ok.txt\0.exe" has 6 + 1 + 4 = 11 bytes. The messages show
        // such bytes as \x00 or \x01.
        SRawEntry entry;
        std::string error;
    } bad[] = {
        {{"../x", "x", "0"}, "the name of the entry \"../x\" " + dots},
        {{"/etc/x", "x", "0"}, "the name of the entry \"/etc/x\" starts at the root folder (\"/\")"},
        {{"a/../../x", "x", "0"}, "the name of the entry \"a/../../x\" " + dots},
        {{"a\\..\\x", "x", "0"}, "the name of the entry \"a\\..\\x\" holds a backslash, a folder separator elsewhere"},
        {{"C:x", "x", "0"}, "the name of the entry \"C:x\" holds a colon, which names a drive or a stream elsewhere"},
        {{"a:b", "x", "0"}, "the name of the entry \"a:b\" holds a colon, which names a drive or a stream elsewhere"},
        {{".", "x", "0"}, "the name of the entry \".\" has a \".\" part"},
        {{"./././x", "x", "0"}, "the name of the entry \"./././x\" has a \".\" part"},
        {{"a/./b", "x", "0"}, "the name of the entry \"a/./b\" has a \".\" part"},
        {{"a//b", "x", "0"}, "the name of the entry \"a//b\" has an empty part"},
        {{"d//a.txt", "x", "0"}, "the name of the entry \"d//a.txt\" has an empty part"},
        {{"a/\x01name", "x", "0"}, "the name of the entry \"a/\\x01name\" holds a control character"},
        {{std::string("a\0b", 3), "x", "0"}, "the name of the entry \"a\\x00b\" holds a NUL character"},
        {{std::string("ok.txt\0.exe", 11), "x", "0"}, "the name of the entry \"ok.txt\\x00.exe\" holds a NUL character"},
        {link, "the entry \"link\" is a symbolic link"},
    };
    VaskTest::WriteText(m_dir / "canary", "canary");
    for (const auto& c : bad) {
        SCOPED_TRACE(c.error);
        // A harmless entry first: nothing at all may be written.
        VaskTest::WriteText(m_zip, ZipTest::BuildZip({{"first.bin", "f", "0"}, c.entry}));
        SRecorder listener;
        CArchive archive(Wx(m_zip), listener);
        EXPECT_EQ(1, archive.Extract(Wx(m_out)));
        EXPECT_EQ("The archive \"a.zip\" is damaged: " + c.error, archive.GetError().utf8_string());
        // Even the destination folder is missing, though first.bin is harmless: the names of all
        // entries are checked before the first write.
        EXPECT_FALSE(fs::exists(m_out));
        EXPECT_EQ("canary", VaskTest::ReadText(m_dir / "canary"));
        // The place where "../x" and "a/../../x" would land, seen from the folder out.
        EXPECT_FALSE(fs::exists(m_dir / "x"));
    }
    // A folder in the destination that is a link out of it.
    fs::create_directories(m_out);
    // The name "sub/canary" is harmless by itself; it leads to the canary file only through this
    // link on the disk, so checking names is not enough.
    fs::create_directory_symlink(m_dir.Path(), m_out / "sub");
    VaskTest::WriteText(m_zip, ZipTest::BuildZip({{"sub/canary", "overwritten", "0"}}));
    SRecorder listener;
    CArchive archive(Wx(m_zip), listener);
    EXPECT_EQ(1, archive.Extract(Wx(m_out)));
    EXPECT_EQ("The archive \"a.zip\" is damaged: the entry \"sub/canary\" leads out of the target folder through a link",
              archive.GetError().utf8_string());
    EXPECT_EQ("canary", VaskTest::ReadText(m_dir / "canary"));
}

TEST_F(ZipArchive, RefusesEntriesOfTwoGigabytesOrMore)
{
    // A central directory declaring 2 GiB for an entry whose data is absent.
    std::string bytes = ZipTest::BuildZip({{"a.bin", "abcd", "0"}});
    // PK\x01\x02 starts a central directory record. The first match is the record of a.bin, the
    // only entry.
    const size_t cd = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(std::string::npos, cd);
    // The uncompressed size is at offset 24 of the record, four bytes with the lowest first: 00 00
    // 00 80 is 0x80000000, exactly 2 GiB and so the smallest size to be refused.
    bytes[cd + 24] = 0, bytes[cd + 25] = 0, bytes[cd + 26] = 0, bytes[cd + 27] = char(0x80);
    VaskTest::WriteText(m_zip, bytes);
    SRecorder listener;
    EXPECT_EQ(1, Extract(m_zip, listener));
    EXPECT_FALSE(fs::exists(m_out));
}

// A failure found only while unpacking (a CRC error, a cancel, a full disk) leaves the
// destination as it was: an older file of an entry's name keeps its bytes, nothing new stays.
TEST_F(ZipArchive, ALateFailureLeavesTheDestinationAsItWas)
{
    using ZipTest::SRawEntry;
    // Long enough to run into the 10-byte allowance of the "full disk" case, which the 3 and 1
    // bytes of the other two entries stay below.
    const std::string third(100, '3');
    SRawEntry damaged{"third.bin", third, "0"};
    // A wrong checksum comes to light only once all the data has been read. The message shows it
    // padded to eight digits, 00003039.
    damaged.crc = 0x3039;
    const std::vector<SRawEntry> good = {{"first.bin", "new", "0"}, {"sub/second.bin", "2", "0"}, {"third.bin", third, "0"}};
    const std::vector<SRawEntry> withCrcError = {good[0], good[1], damaged};
    // Eight hex digits and the closing NUL.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", unsigned(ZipTest::Crc32(third)));
    const struct {
        // Each case fails at third.bin, when the first two entries have been unpacked already. For
        // the cancel that is call index 2, as each of these small files makes one progress call.
        const char* what;
        std::vector<SRawEntry> entries;
        int cancelAt;       // progress call that cancels, or -1
        size_t entryBytes;  // bytes each unpacked file may take before the disk is full
        int result;
        std::string error;  // "%o" stands for the destination
    } cases[] = {
        {"crc", withCrcError, -1, size_t(-1), 1,
         "The archive \"a.zip\" is damaged: the entry \"third.bin\" fails its CRC check (CRC-32 " + std::string(crc) +
             ", the archive says 00003039)"},
        {"cancel", good, 2, size_t(-1), 2, ""},
        {"full disk", good, -1, 10, 1, "cannot write %o/third.bin: Input/output error"},
    };
    // The two rounds differ in what has to be undone: an existing folder keeps its old first.bin,
    // while a folder the run itself created has to go.
    for (const bool existed : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (existed ? " into a folder" : " into a new folder"));
            fs::remove_all(m_out);
            if (existed) {
                fs::create_directories(m_out);
                VaskTest::WriteText(m_out / "first.bin", "old");
            }
            const std::vector<std::string> before = Listing(m_out);
            VaskTest::WriteText(m_zip, ZipTest::BuildZip(c.entries));
            SRecorder listener;
            listener.cancelAt = c.cancelAt;
            CFaultyArchive archive(Wx(m_zip), listener);
            archive.entryBytes = c.entryBytes;
            EXPECT_EQ(c.result, archive.Extract(Wx(m_out)));
            EXPECT_EQ(WithDestination(c.error), archive.GetError().utf8_string());
            EXPECT_EQ(before, Listing(m_out));
            // Needed beside the listing, which is empty for a missing folder as well as for an
            // empty one.
            EXPECT_EQ(existed, fs::exists(m_out));
            if (existed) {
                EXPECT_EQ("old", VaskTest::ReadText(m_out / "first.bin"));
            }
        }
    }
    // The same archive without the fault puts every file in place, and nothing else.
    VaskTest::WriteText(m_zip, ZipTest::BuildZip(good));
    SRecorder listener;
    ASSERT_EQ(0, Extract(m_zip, listener));
    // The last round above left no destination folder, so this list comes from the good archive
    // alone.
    EXPECT_EQ((std::vector<std::string>{"first.bin", "sub", "sub/second.bin", "third.bin"}), Listing(m_out));
    EXPECT_EQ("new", VaskTest::ReadText(m_out / "first.bin"));
}

// A file that cannot be moved into place, after others were: every file already replaced
// comes back, every new one goes, whichever move fails.
TEST_F(ZipArchive, AFailedMoveIntoPlacePutsBackWhatItReplaced)
{
    using ZipTest::SRawEntry;
    const std::vector<SRawEntry> entries = {{"a.txt", "new a", "0"}, {"ro/b.txt", "new b", "0"}, {"c.txt", "new c", "0"}};
    VaskTest::WriteText(m_zip, ZipTest::BuildZip(entries));
    // Moves: a.txt aside, a.txt in, ro/b.txt aside, ro/b.txt in, c.txt in.
    const struct {
        bool bExists;
        int failAt;
        const char* failing;
    } cases[] = {
        {true, 1, "a.txt"}, {true, 2, "a.txt"}, {true, 3, "ro/b.txt"}, {true, 4, "ro/b.txt"}, {true, 5, "c.txt"},
        {false, 3, "ro/b.txt"}, {false, 4, "c.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " at move " + std::to_string(c.failAt) +
                     (c.bExists ? " over ro/b.txt" : " into a new ro"));
        fs::remove_all(m_out);
        // The destination exists in every case, with an old a.txt to be set aside and put back.
        fs::create_directories(m_out);
        VaskTest::WriteText(m_out / "a.txt", "old a");
        if (c.bExists) {
            fs::create_directories(m_out / "ro");
            VaskTest::WriteText(m_out / "ro" / "b.txt", "old b");
        }
        const std::vector<std::string> before = Listing(m_out);
        SRecorder listener;
        CFaultyArchive archive(Wx(m_zip), listener);
        archive.moveFailsAt = c.failAt;
        EXPECT_EQ(1, archive.Extract(Wx(m_out)));
        EXPECT_EQ(WithDestination("cannot write %o/" + std::string(c.failing) + ": Permission denied"),
                  archive.GetError().utf8_string());
        // Covers leftovers too: neither a hidden working folder nor, in the cases without an old
        // ro/b.txt, a newly made ro may remain.
        EXPECT_EQ(before, Listing(m_out));
        EXPECT_EQ("old a", VaskTest::ReadText(m_out / "a.txt"));
        if (c.bExists) {
            EXPECT_EQ("old b", VaskTest::ReadText(m_out / "ro" / "b.txt"));
        }
    }
    // Without the fault every file is the archive's and nothing hidden stays.
    SRecorder listener;
    CFaultyArchive archive(Wx(m_zip), listener);
    ASSERT_EQ(0, archive.Extract(Wx(m_out)));
    EXPECT_EQ((std::vector<std::string>{"a.txt", "c.txt", "ro", "ro/b.txt"}), Listing(m_out));
    EXPECT_EQ("new b", VaskTest::ReadText(m_out / "ro" / "b.txt"));
}

// A file with its missing folders.
void Plant(const fs::path& path, const std::string& text)
{
    // The parent folders have to exist first, since writing a file does not create them.
    fs::create_directories(path.parent_path());
    VaskTest::WriteText(path, text);
}

// The hidden folder of a run that was killed goes with the next run into the same folder, a
// file it had moved aside put back first; a folder of another name, or one a running
// unpacking holds, stays.
TEST_F(ZipArchive, TheNextRunRemovesTheHiddenFoldersOfKilledRuns)
{
    VaskTest::WriteText(m_zip, ZipTest::BuildZip({{"a.txt", "new a", "0"}}));
    fs::create_directories(m_out);
    const fs::path killed = m_out / ".unpack-Ab12cD";
    // What lies under "new" was unpacked but not yet moved into place, so it is thrown away. What
    // lies under "old" was moved aside and goes back to the same relative path: old/sub/mine.txt
    // returns as sub/mine.txt.
    Plant(killed / "new" / "a.txt", std::string(1000, 'x'));
    Plant(killed / "old" / "sub" / "mine.txt", "the user's");
    const fs::path finished = m_out / ".unpack-000000";  // killed while it went, after success
    // Under "done" instead of "old" the files belong to a run that had succeeded. They are
    // replaced versions, so gone.txt is deleted with the folder and must not reappear in the
    // destination.
    Plant(finished / "done" / "gone.txt", "replaced");
    // Near misses of the recognised name, which is ".unpack-" and six letters or digits: "keep"
    // has four, "Ab12cDe" has seven, "ab_12c" has an underscore and the last one lacks the dot.
    const fs::path others[] = {m_out / ".unpack-keep", m_out / ".unpack-Ab12cDe", m_out / ".unpack-ab_12c",
                               m_out / "unpack-Ab12cD"};
    for (const fs::path& other : others)
        Plant(other / "old" / "x.txt", "kept");
    // A file of the pattern's name is no folder of ours.
    VaskTest::WriteText(m_out / ".unpack-fIle00", "a file");
    const fs::path running = m_out / ".unpack-RunNin";
    Plant(running / "new" / "a.txt", "in use");
    const int lock = ::open(running.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    // A running unpacking is known by a lock on its hidden folder. flock belongs to the open file
    // description, so a lock taken here also keeps out a second open in the same process. It has
    // to be held until Extract has returned.
    ASSERT_EQ(0, ::flock(lock, LOCK_EX));

    SRecorder listener;
    ASSERT_EQ(0, Extract(m_zip, listener));
    ::close(lock);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(finished));
    EXPECT_EQ("the user's", VaskTest::ReadText(m_out / "sub" / "mine.txt"));
    EXPECT_FALSE(fs::exists(m_out / "gone.txt"));
    for (const fs::path& other : others)
        EXPECT_EQ("kept", VaskTest::ReadText(other / "old" / "x.txt")) << other;
    EXPECT_EQ("a file", VaskTest::ReadText(m_out / ".unpack-fIle00"));
    // The name matches the pattern, so only the lock has kept this folder.
    EXPECT_EQ("in use", VaskTest::ReadText(running / "new" / "a.txt"));
    EXPECT_EQ("new a", VaskTest::ReadText(m_out / "a.txt"));
    // The run's own hidden folder is gone too.
    EXPECT_EQ((std::vector<std::string>{".unpack-Ab12cDe", ".unpack-RunNin", ".unpack-ab_12c", ".unpack-fIle00",
                                        ".unpack-keep", "a.txt", "sub", "unpack-Ab12cD"}),
              VaskTest::ListNames(m_out));
}

// A name that is a file in one place and a folder in another is refused before anything is
// written, saying what clashed.
TEST_F(ZipArchive, FileAndFolderClashesAreRefusedBeforeWriting)
{
    using ZipTest::SRawEntry;
    // Put ahead of each clash, so that writing before all the entries are checked would leave
    // first.bin behind.
    const SRawEntry first{"first.bin", "f", "0"};
    const std::string damaged = "The archive \"a.zip\" is damaged: ";
    const struct {
        const char* what;
        std::vector<SRawEntry> entries;
        std::string error;  // "%o" stands for the destination
    } cases[] = {
        {"file, then a folder of its name", {first, {"a", "x", "0"}, {"a/b", "y", "0"}},
         damaged + "the entry \"a\" is a file, but the entry \"a/b\" needs a folder of that name"},
        {"folder, then a file of its name", {first, {"a/b/c", "y", "0"}, {"a/b", "x", "0"}},
         damaged + "the entry \"a/b\" is a file, but the entry \"a/b/c\" needs a folder of that name"},
        {"a folder in the destination", {first, {"folder", "x", "0"}},
         "cannot write %o/folder: a folder of that name is in the way: Is a directory"},
        {"a file in the destination", {first, {"file/e", "x", "0"}},
         "cannot write %o/file/e: %o/file is a file: Not a directory"},
    };
    // The last two cases run into this folder and the file next to it; the first two clash within
    // the archive itself.
    fs::create_directories(m_out / "folder");
    VaskTest::WriteText(m_out / "file", "file");
    const std::vector<std::string> before = Listing(m_out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VaskTest::WriteText(m_zip, ZipTest::BuildZip(c.entries));
        SRecorder listener;
        CArchive archive(Wx(m_zip), listener);
        EXPECT_EQ(1, archive.Extract(Wx(m_out)));
        EXPECT_EQ(WithDestination(c.error), archive.GetError().utf8_string());
        EXPECT_EQ(before, Listing(m_out));
        // No progress call at all: the refusal comes before any entry's data is unpacked.
        EXPECT_TRUE(listener.calls.empty());
    }
}

// An end record that counts fewer entries than the central directory holds would hide
// entries that other tools unpack: refused, as is the count of none.
TEST_F(ZipArchive, AnEndRecordThatUndercountsTheDirectoryIsRefused)
{
    std::vector<ZipTest::SRawEntry> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({"e" + std::to_string(i), std::string(size_t(i) + 1, 'e'), "0"});
    const std::string whole = ZipTest::BuildZip(five);
    // A count of 0 would otherwise pass for an empty archive, and 3 would hide the last two of the
    // five entries.
    for (const int count : {0, 3}) {
        SCOPED_TRACE(count);
        std::string bytes = whole;
        // The end record is 22 bytes long when the archive has no comment, so it starts that far
        // from the end.
        const size_t end = bytes.size() - 22;
        // The record holds the count twice, for this disk at offset 8 and in total at offset 10,
        // each as 16 bits with the low byte first. Both high bytes are already 0 for five entries,
        // so setting the low bytes is enough.
        bytes[end + 8] = bytes[end + 10] = char(count);
        VaskTest::WriteText(m_zip, bytes);
        std::vector<SDirectoryEntry> entries;
        wxString why;
        EXPECT_FALSE(Kivo::Zip::ReadDirectory(Wx(m_zip), entries, &why));
        EXPECT_TRUE(entries.empty());
        const std::string said =
            "its end record counts " + std::to_string(count) + " entries, but its table of contents holds more";
        EXPECT_EQ(said, why.utf8_string());
        SRecorder listener;
        CArchive archive(Wx(m_zip), listener);
        EXPECT_EQ(1, archive.Extract(Wx(m_out)));
        EXPECT_EQ("The archive \"a.zip\" is damaged: " + said, archive.GetError().utf8_string());
        EXPECT_FALSE(fs::exists(m_out));
    }
    VaskTest::WriteText(m_zip, whole);
    std::vector<SDirectoryEntry> entries;
    // A message from an earlier failure must be cleared when the directory reads well.
    wxString why = "stale";
    EXPECT_TRUE(Kivo::Zip::ReadDirectory(Wx(m_zip), entries, &why));
    EXPECT_EQ(5u, entries.size());
    EXPECT_EQ("", why);
}

TEST_F(ZipArchive, TruncatedAndCorruptArchivesFailCleanly)
{
    AddFile("a/one.bin", std::string(3000, '1'));
    AddFile("b/two.bin", "2");
    SRecorder listener;
    ASSERT_EQ(0, Create(listener));
    const std::string good = VaskTest::ReadText(m_zip);
    const fs::path broken = m_dir / "broken.zip";
    VaskTest::WriteText(m_dir / "canary", "canary");
    // Damage may go unnoticed or be refused, so 0 and 1 are both accepted. What counts is that the
    // call returns and that no name other than the four expected ones appears, even if a flip has
    // hit a name. The destination is removed so that each round starts without it.
    auto check = [&](const std::string& bytes) {
        VaskTest::WriteText(broken, bytes);
        SRecorder quiet;
        const int result = Extract(broken, quiet);
        EXPECT_TRUE(result == 0 || result == 1) << result;
        for (const std::string& name : Listing(m_out))
            EXPECT_TRUE(name == "a" || name == "b" || name == "a/one.bin" || name == "b/two.bin") << name;
        fs::remove_all(m_out);
    };
    // Cuts at every length, from the empty file to the archive that lacks only its last byte.
    for (size_t length = 0; length < good.size(); ++length)
        check(good.substr(0, length));
    // A fixed seed gives the same 300 damaged archives on each run, so a failing round can be
    // repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        // Each step flips one bit of one byte. Two flips may hit the same bit and cancel each
        // other out, which check accepts as a result of 0.
        for (int flips = 0; flips < 3; ++flips)
            bytes[random() % bytes.size()] ^= char(1u << (random() % 8));
        check(bytes);
    }
    EXPECT_EQ("canary", VaskTest::ReadText(m_dir / "canary"));
}

TEST_F(ZipArchive, EntryTimeAddsTheOddSecond)
{
    // As read back from an archive: the DOS time has lost the odd second.
    wxDateTime time(15, wxDateTime::Jun, 2020, 10, 20, 31);
    wxZipEntry entry(wxS("x"), wxDateTime(15, wxDateTime::Jun, 2020, 10, 20, 30));
    // The flag comes from the time passed in and not from the entry's own: second 31 is odd, so
    // both extra fields become '1'.
    ASSERT_TRUE(CArchive::SetTimeFlag(entry, time));
    ASSERT_EQ(1u, entry.GetExtraLen());
    EXPECT_EQ('1', entry.GetExtra()[0]);
    ASSERT_EQ(1u, entry.GetLocalExtraLen());
    EXPECT_EQ('1', entry.GetLocalExtra()[0]);
    // Stored second 30 plus the flag's one gives 31 again.
    EXPECT_EQ(time, CArchive::GetEntryTime(entry));
    wxDateTime half(15, wxDateTime::Jun, 2020, 10, 20, 30, 500);
    // The entry still carries '1' from the first call, which this one must replace. The 500
    // milliseconds are lost, so 30 is read back.
    CArchive::SetTimeFlag(entry, half);
    EXPECT_EQ('0', entry.GetExtra()[0]);
    EXPECT_EQ('0', entry.GetLocalExtra()[0]);
    EXPECT_EQ(wxDateTime(15, wxDateTime::Jun, 2020, 10, 20, 30), CArchive::GetEntryTime(entry));
}

// ---- Archives that lie about their contents ----

class CFakeFreeSpace : public Kivo::FileSystem::IFreeSpace {
public:
    // 1 TiB unless a test sets less. The path is ignored, so each folder asked about gets the same
    // answer.
    uint64_t bytes = uint64_t(1) << 40;
    bool GetFreeBytes(const wxString&, uint64_t& free) override
    {
        free = bytes;
        return true;
    }
};

// Raw deflate of data, as a zip entry stores it.
std::string Deflate(const std::string& data)
{
    wxMemoryOutputStream memory;
    {
        wxZlibOutputStream zlib(memory, 9, wxZLIB_NO_HEADER);
        zlib.Write(data.data(), data.size());
        // Close writes out what the compressor still holds, so the size of the memory stream may
        // be read only afterwards.
        zlib.Close();
    }
    std::string out(memory.GetSize(), '\0');
    memory.CopyTo(out.data(), out.size());
    return out;
}

// The peak resident memory since the last ResetPeakMemory, in bytes.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Reads the VmHWM line of the Linux status file, whose value is in kB. The prefix is 6 characters
// long, and stoull skips the blanks after it and stops before the unit. Writing 5 to clear_refs
// sets this peak back to the present resident size. Without such a line the answer is 0.
uint64_t PeakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Adds up regular files only; a missing folder counts as 0 bytes.
uint64_t BytesBelow(const fs::path& root)
{
    uint64_t total = 0;
    if (fs::exists(root))
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file())
                total += e.file_size();
    return total;
}

TEST_F(ZipArchive, RefusesArchivesThatLieAboutTheirSizeBeforeTheDiskFills)
{
    using ZipTest::SRawEntry;
    constexpr uint64_t kMiB = 1 << 20;
    // One deflate stream of 64 MiB of zeros (some 64 KiB stored).
    const std::string zeros(64 * kMiB, '\0');
    SRawEntry stream{"0.bin", Deflate(zeros), "0"};
    stream.method = 8;
    // Size and checksum describe the data after inflating, while the entry's content is the
    // deflated stream, so both are set by hand.
    stream.size = int64_t(zeros.size());
    stream.crc = ZipTest::Crc32(zeros);
    // 64 central entries over that one stream: 4 GiB from one small archive.
    std::vector<SRawEntry> overlapping{stream};
    for (int i = 1; i < 64; ++i) {
        SRawEntry again = stream;
        again.name = std::to_string(i) + ".bin";
        // Points the new central entry at the data of entry 0. The declared total, 64 * 64 MiB = 4
        // GiB, stays below the 8 GiB limit, so only the shared data gives this archive away.
        again.sameDataAs = 0;
        overlapping.push_back(again);
    }
    // Entries each declaring just under 2 GiB whose data is a few bytes.
    std::vector<SRawEntry> declared;
    for (int i = 0; i < 5; ++i) {
        SRawEntry e{"big" + std::to_string(i), "x", "0"};
        // Each entry keeps just under the limit for one entry, so only the sum is too large: five
        // make about 10 GiB, where four would still come to just under 8.
        e.size = int64_t(CArchive::kMaxEntrySize - 1);
        declared.push_back(e);
    }
    // An entry declaring 1000 bytes that inflates to the whole 64 MiB.
    SRawEntry inflating = stream;
    inflating.name = "small.bin";
    // The declared sizes give nothing away here. The excess shows only while inflating, once more
    // than 1000 bytes have come out, so this refusal comes later than the others.
    inflating.size = 1000;
    // Honest, but 2 MiB where the target has 1 MiB free.
    const SRawEntry honest{"honest.bin", std::string(2 * kMiB, 'h'), "0"};

    struct SCase {
        const char* name;
        std::vector<SRawEntry> entries;
        uint64_t free;
        std::string error;
    };
    const SCase cases[] = {
        {"overlap", overlapping, uint64_t(1) << 40,
         "The archive \"a.zip\" is damaged: the entries \"0.bin\" and \"1.bin\" share the same data"},
        {"declared", declared, uint64_t(1) << 40,
         "The archive \"a.zip\" is damaged: its entries declare 10.0 GiB, more than the 8.0 GiB an archive may hold"},
        // A good archive on a nearly full disk is not a damaged one.
        {"room", {honest}, kMiB, "Not enough space in %o to unpack \"a.zip\": it needs 2.0 MiB, 1.0 MiB is free"},
        {"inflating", {{"first.bin", "f", "0"}, inflating}, uint64_t(1) << 40,
         "The archive \"a.zip\" is damaged: the entry \"small.bin\" unpacks to more than its declared 1000 B"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_out);
        VaskTest::WriteText(m_zip, ZipTest::BuildZip(c.entries));
        // Keeps the archives themselves small. The largest is the honest one, whose 2 MiB are
        // stored as they are.
        ASSERT_LT(fs::file_size(m_zip), 1 * kMiB + 2 * kMiB);
        CFakeFreeSpace space;
        space.bytes = c.free;
        // In place for this round only; the next round brings its own amount of free space.
        Kivo::TScopedService<Kivo::FileSystem::IFreeSpace> guard(space);
        SRecorder listener;
        CArchive archive(Wx(m_zip), listener);
        ResetPeakMemory();
        // Right after the reset the peak is the present resident size, which already includes the
        // 64 MiB of zeros held by the test itself.
        const uint64_t before = PeakMemory();
        EXPECT_EQ(1, archive.Extract(Wx(m_out)));
        EXPECT_EQ(WithDestination(c.error), archive.GetError().utf8_string());
        // Nothing of the refused entry stays, and unpacking held no more than its buffers.
        EXPECT_LE(BytesBelow(m_out), 1u);
        EXPECT_FALSE(fs::exists(m_out / "small.bin"));
        // 16 MiB leaves room for buffers but is far less than the 64 MiB entry, so inflating it as
        // a whole in memory would fail here.
        EXPECT_LT(PeakMemory(), before + 16 * kMiB);
    }
    // With room, the honest archive unpacks; the error is gone.
    CFakeFreeSpace space;
    // 3 MiB free for an entry of 2 MiB; the refused case had only 1 MiB.
    space.bytes = 3 * kMiB;
    Kivo::TScopedService<Kivo::FileSystem::IFreeSpace> guard(space);
    VaskTest::WriteText(m_zip, ZipTest::BuildZip({honest}));
    SRecorder listener;
    CArchive archive(Wx(m_zip), listener);
    EXPECT_EQ(0, archive.Extract(Wx(m_out)));
    EXPECT_EQ("", archive.GetError());
    EXPECT_EQ(2 * kMiB, fs::file_size(m_out / "honest.bin"));
}

// Seconds since the epoch of a UTC date and time (the fixture runs in UTC).
time_t UtcDate(int year, int month, int day, int h, int m, int s)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // The tests go up to the year 2108, beyond the end of a 32-bit time_t in 2038, so time_t has
    // to be 64 bits wide.
    return timegm(&tm);
}

// Seven bits for the years since 1980, four for the month, five for the day: 2096-02-29 is (116 <<
// 9) | (2 << 5) | 29 = 0xE85D.
uint16_t DosDate(int year, int month, int day) { return uint16_t(((year - 1980) << 9) | (month << 5) | day); }
// Five bits for the hour, six for the minute, five for half the seconds: 23:59:59 and 23:59:58
// both give (23 << 11) | (59 << 5) | 29 = 0xBF7D, which is why the odd second needs its own flag.
uint16_t DosTime(int h, int m, int s) { return uint16_t((h << 11) | (m << 5) | (s / 2)); }

TEST_F(ZipArchive, FileTimesOutsideTheDosRangeAreClampedAndReadBackExactly)
{
    struct SCase {
        const char* name;
        time_t modified;
        uint16_t date, time;  // the fields written
        char flag;
        time_t restored;
    };
    // Earlier times become this one. The second before it, 23:59:59, is odd, yet its flag must be
    // '0': the flag has to follow the clamped time and not the file's own.
    const time_t first = UtcDate(1980, 1, 1, 0, 0, 0);
    // Seven bits of years end at 1980 + 127 = 2107, and the last step of that day is 23:59:58. The
    // flag adds one more second, so last + 1 is restored exactly, while the second after that is
    // clamped back to 23:59:58 with flag '0'.
    const time_t last = UtcDate(2107, 12, 31, 23, 59, 58);
    const SCase cases[] = {
        {"epoch.bin", 0, DosDate(1980, 1, 1), 0, '0', first},
        {"before.bin", first - 1, DosDate(1980, 1, 1), 0, '0', first},
        {"first.bin", first, DosDate(1980, 1, 1), 0, '0', first},
        {"first-odd.bin", first + 1, DosDate(1980, 1, 1), DosTime(0, 0, 0), '1', first + 1},
        {"leap.bin", UtcDate(2096, 2, 29, 23, 59, 59), DosDate(2096, 2, 29), DosTime(23, 59, 58), '1',
         UtcDate(2096, 2, 29, 23, 59, 59)},
        {"last.bin", last, DosDate(2107, 12, 31), DosTime(23, 59, 58), '0', last},
        {"last-odd.bin", last + 1, DosDate(2107, 12, 31), DosTime(23, 59, 58), '1', last + 1},
        {"after.bin", UtcDate(2108, 1, 1, 0, 0, 0), DosDate(2107, 12, 31), DosTime(23, 59, 58), '0', last},
    };
    for (const SCase& c : cases)
        SetMtime(AddFile(c.name, c.name), c.modified, 0);
    SRecorder listener;
    ASSERT_EQ(0, Create(listener));

    std::vector<SDirectoryEntry> entries;
    ASSERT_TRUE(Kivo::Zip::ReadDirectory(Wx(m_zip), entries));
    // Must hold before the loop, which pairs entries and cases by index.
    ASSERT_EQ(std::size(cases), entries.size());
    SRecorder unpack;
    ASSERT_EQ(0, Extract(m_zip, unpack));
    for (size_t i = 0; i < entries.size(); ++i) {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.date, entries[i].m_dosDate);
        EXPECT_EQ(c.time, entries[i].m_dosTime);
        EXPECT_EQ(std::string(1, c.flag), entries[i].m_centralExtra);
        EXPECT_EQ(c.restored, Mtime(m_out / c.name));
    }
}

TEST_F(ZipArchive, DosFieldsConvertBothWays)
{
    using Kivo::Zip::SDosTime;
    struct SCase {
        uint16_t date, time;
        bool valid;
    };
    // The invalid rows clear or overfill single bit fields: ~(0x0F << 5) empties the month and
    // ~0x1F the day. Hour 24 fits in its five bits and minute 60 in its six, so these can be told
    // only by their value.
    const SCase cases[] = {
        {DosDate(1980, 1, 1), DosTime(0, 0, 0), true},
        {DosDate(2000, 2, 29), DosTime(12, 34, 56), true},
        {DosDate(2107, 12, 31), DosTime(23, 59, 58), true},
        {uint16_t(DosDate(1980, 1, 1) & ~(0x0F << 5)), 0, false},      // month 0
        {uint16_t(DosDate(1980, 1, 1) & ~0x1F), 0, false},             // day 0
        {DosDate(2001, 2, 29), 0, false},                              // no leap day
        {DosDate(1980, 1, 1), uint16_t(24 << 11), false},              // hour 24
        {DosDate(1980, 1, 1), uint16_t((23 << 11) | (60 << 5)), false},  // minute 60
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.date << " " << c.time);
        const wxDateTime time = SDosTime{c.date, c.time}.ToTime();
        ASSERT_EQ(c.valid, time.IsValid());
        if (!c.valid)
            continue;
        // The way back is exact because DosTime gives even seconds only, such as 12:34:56.
        const SDosTime back = SDosTime::FromTime(time);
        EXPECT_EQ(c.date, back.m_date);
        EXPECT_EQ(c.time, back.m_time);
    }
    // An invalid time is written as the first value.
    EXPECT_EQ(DosDate(1980, 1, 1), SDosTime::FromTime(wxDateTime()).m_date);
}

}  // namespace
