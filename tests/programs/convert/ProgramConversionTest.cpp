// Program files converted through the route table: routes and version checks,
// the written file byte for byte, and damaged, cut or unwritable files, which
// never leave a target behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ConvertTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Tovin3V2.h"
#include "programs/Ulvar2.h"
#include "programs/convert/ProgramConversion.h"
#include "programs/convert/merko6/Merko5ToMerko6.h"

using namespace Programs;
using namespace Programs::programConverter;
using ConvertTest::SStored;
using ProgramTest::CScratchDir;
using ProgramTest::ReadBytes;
using ProgramTest::WriteBytes;
namespace fs = std::filesystem;
namespace m5 = Programs::merko5;
namespace m6 = Programs::merko6;
namespace u2 = Programs::ulvar2;

namespace {

// A program file as `vask-tool program new --version` writes it, with stored values.
CArchive MakeProgram(const ProgramFormatDescriptor& format, SProgramVersion version,
                     const std::vector<SStored>& stored = {})
{
    // The version goes into the payload and into the header's m_binVersion, where 1.2 is the
    // number 102. The tests that damage only one of the two places rely on both agreeing here.
    CArchive a = ConvertTest::Program(format, stored);
    a.SetVersion(version);
    a.GetHeader().m_binVersion = version.Encode();
    return a;
}

// Returns void because ASSERT_TRUE needs a void function. A failed write ends this helper only, so
// the calling test runs on without its file.
void WriteProgram(const std::string& path, const ProgramFormatDescriptor& format, SProgramVersion version,
                  const std::vector<SStored>& stored = {})
{
    CArchive a = MakeProgram(format, version, stored);
    ASSERT_TRUE(a.WriteFile(path));
}

// The CRC-32 of zlib, bit by bit.
uint32_t PlainCrc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Each round shifts out the lowest bit and folds in the reflected polynomial if that bit
        // was set. Eight rounds use up one input byte.
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The caller must keep at + 3 inside the buffer, as nothing is checked here. The casts come before
// the shifts so that a high byte of 0x80 or more does not reach the sign bit of an int. Bytes 66
// 00 00 00 give 102.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Directory iteration has no fixed order, so the names are sorted to let two listings be compared
// with ==. Subfolders are named but not entered.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// With these two values the Merko 5 conversion answers 0. The same program without stored values
// answers 1, so tests that need a result without remarks start from this list.
const std::vector<SStored> kQuietMerko5 = {{m5::SynthA, m5::Edt_Syn_kAmpEnvDcyRls, -1},
                                           {m5::SynthB, m5::Edt_Syn_kAmpEnvDcyRls, 5}};

}  // namespace

TEST(ProgramConversion, RoutesAndVersionChecks)
{
    // code is what ConvertProgramFile returns, reportResult what it leaves in the report. They
    // differ for a refused version, which returns 3 while the report stays at 0; a missing route
    // puts 5 in both.
    struct SCase {
        const char* source;
        const char* target;
        const ProgramFormatDescriptor* format;
        SProgramVersion version;
        int code;
        int reportResult;
    };
    // The near misses show that an extension has to match exactly: a.VT3F differs only in case,
    // a.vm5pp has one letter too many and avm5p has no dot. The version rows sit on both sides of
    // each limit, such as 3.4 and 3.5 for Tovin 3.
    const std::vector<SCase> cases = {
        // No route: the report's result becomes 5.
        {"a.vt3f", "b.vm6p", &tovin3::kProgramFormat, {3, 4}, 5, 5},
        {"a.VT3F", "b.vt4p", &tovin3::kProgramFormat, {3, 4}, 5, 5},
        {"a.vm5p", "b.vm5p", &m5::kProgramFormat, {1, 1}, 5, 5},
        {"a.vm5", "b.vm6p", &m5::kProgramFormat, {1, 1}, 5, 5},
        {"a.vm5pp", "b.vm6p", &m5::kProgramFormat, {1, 1}, 5, 5},
        {"a.vm5p", "b.vm6", &m5::kProgramFormat, {1, 1}, 5, 5},
        {"avm5p", "b.vm6p", &m5::kProgramFormat, {1, 1}, 5, 5},
        {"a.vm6p", "b.vm6p", &m6::kProgramFormat, {1, 2}, 5, 5},
        {"a.vu2p", "b.vt4p", &u2::kProgramFormat, {1, 2}, 5, 5},
        // Merko 5: exactly 1.01.
        {"a.vm5p", "b.vm6p", &m5::kProgramFormat, {1, 0}, 3, 0},
        {"a.vm5p", "b.vm6p", &m5::kProgramFormat, {1, 2}, 3, 0},
        {"a.vm5p", "b.vm6p", &m5::kProgramFormat, {1, 1}, 1, 1},
        // Ulvar 2: 1.00 to 1.02.
        {"a.vu2p", "b.vm6p", &u2::kProgramFormat, {1, 3}, 3, 0},
        {"a.vu2p", "b.vm6p", &u2::kProgramFormat, {2, 0}, 3, 0},
        {"a.vu2p", "b.vm6p", &u2::kProgramFormat, {1, 0}, 1, 1},
        {"a.vu2p", "b.vu2p", &u2::kProgramFormat, {1, 3}, 3, 0},
        // Tovin 3: 2.01 to 2.99 and 3.00 to 3.04 pass the check; without a sound
        // library the piano is not identified (1).
        {"a.vt3f", "b.vt4p", &tovin3v2::kProgramFormat, {2, 0}, 3, 0},
        {"a.vt3f", "b.vt4p", &tovin3::kProgramFormat, {3, 5}, 3, 0},
        {"a.vt3f", "b.vt4p", &tovin3::kProgramFormat, {4, 0}, 3, 0},
        {"a.vt3f", "b.vt4p", &tovin3v2::kProgramFormat, {2, 1}, 1, 1},
        {"a.vt3f", "b.vt4p", &tovin3v2::kProgramFormat, {2, 99}, 1, 1},
        {"a.vt3f", "b.vt4p", &tovin3::kProgramFormat, {3, 4}, 1, 1},
        {"a.vt3f", "b.vt3f", &tovin3::kProgramFormat, {3, 0}, 0, 0},
        {"a.vt3f", "b.vt3f", &tovin3v2::kProgramFormat, {2, 1}, 0, 0},
        {"a.vt3f", "b.vt3f", &tovin3::kProgramFormat, {3, 5}, 3, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target + " " + FormatRevisionText(c.version));
        // A new folder for each row, so a target found afterwards can only come from this
        // conversion.
        CScratchDir dir;
        // The source is written for the rows without a route too, so their 5 cannot come from a
        // missing file.
        WriteProgram(dir.File(c.source), *c.format, c.version);
        SProgramReport report("a");
        EXPECT_EQ(c.code, ConvertProgramFile(dir.File(c.target), dir.File(c.source), report, 0));
        EXPECT_EQ(c.reportResult, report.m_result);
        // A program refused before a driver ran has no report sections.
        EXPECT_EQ(c.code <= 1, !report.m_sections.empty());
        // 0 and 1 both count as converted and leave a target. Every higher code must leave none.
        EXPECT_EQ(c.code <= 1, fs::exists(dir.File(c.target)));
    }
    // The extension is all that follows the last dot of the whole string, not of the last path
    // component. So a dot in a folder name counts, and "/a.b/c" gives "b/c".
    EXPECT_EQ("vm5p", ProgramFileExtension("/a.b/c.vm5p"));
    EXPECT_EQ("", ProgramFileExtension("noext"));
    EXPECT_EQ("b/c", ProgramFileExtension("/a.b/c"));
}

TEST(ProgramConversion, WrittenFileIsHeaderAndPayload)
{
    CScratchDir dir;
    CArchive source = MakeProgram(m5::kProgramFormat, {1, 1}, kQuietMerko5);
    // Values whose bytes differ from each other, so that a swapped byte order or a mixed-up field
    // shows in the file. The entry -3 is stored in 16 bits as 0xFFFD.
    source.GetHeader().m_bank = 7;
    source.GetHeader().m_entry = -3;
    source.GetHeader().m_category = 0x0A0B0C0D;
    ASSERT_TRUE(source.WriteFile(dir.File("a.vm5p")));
    SProgramReport report("a");
    ASSERT_EQ(0, ConvertProgramFile(dir.File("b.vm6p"), dir.File("a.vm5p"), report, 0));
    EXPECT_EQ(0, report.m_result);

    const std::vector<uint8_t> file = ReadBytes(dir.File("b.vm6p"));
    // A header of 44 bytes and a payload of 185 make 229 bytes. An exact size also rules out
    // anything after the payload.
    ASSERT_EQ(44u + 185u, file.size());
    EXPECT_EQ(0, std::memcmp(file.data(), "OBIN", 4));
    EXPECT_EQ(1u, Le32(file, 4));
    EXPECT_EQ(0, std::memcmp(file.data() + 8, "vm6p", 4));
    EXPECT_EQ(7, file[12] | file[13] << 8);
    EXPECT_EQ(0xFFFD, file[14] | file[15] << 8);
    EXPECT_EQ(0x0A0B0C0Du, Le32(file, 16));
    EXPECT_EQ(102u, Le32(file, 20));
    // The checksum covers the payload alone, so changes to the bank, entry or category do not
    // invalidate it.
    EXPECT_EQ(PlainCrc32(file.data() + 44, 185), Le32(file, 24));
    EXPECT_EQ(std::vector<uint8_t>(16, 0), ProgramTest::Slice(file, 28, 16));
    // Payload bytes 2 and 3 hold the version with the high byte first: 0x0066 is 102. The header
    // holds the same number with the low byte first.
    EXPECT_EQ(0x00, file[46]);
    EXPECT_EQ(0x66, file[47]);

    // The payload is the driver's target, as converted in memory.
    CArchive target(m6::kProgramFormat);
    SProgramReport memory("a");
    // This source was never written and read back, so equal payloads also show that the trip
    // through a.vm5p lost nothing.
    EXPECT_EQ(0, ConvertMerko5ToMerko6(target, source, memory, 0));
    EXPECT_EQ(target.GetPayload(), ProgramTest::Slice(file, 44, 185));

    // Remarks still write the file, and the answer is 1; an earlier file is replaced.
    WriteProgram(dir.File("d.vm5p"), m5::kProgramFormat, {1, 1});
    SProgramReport remarks("d");
    EXPECT_EQ(1, ConvertProgramFile(dir.File("b.vm6p"), dir.File("d.vm5p"), remarks, 0));
    EXPECT_NE(file, ReadBytes(dir.File("b.vm6p")));
    // The full listing would also reveal a temporary file left beside the target.
    EXPECT_EQ((std::vector<std::string>{"a.vm5p", "b.vm6p", "d.vm5p"}), FolderEntries(dir.Path()));
}

TEST(ProgramConversion, FailuresWriteNothing)
{
    CScratchDir dir;
    const std::vector<uint8_t> earlier = {'k', 'e', 'e', 'p'};
    WriteProgram(dir.File("a.vm5p"), m5::kProgramFormat, {1, 1});
    std::vector<uint8_t> bad = ReadBytes(dir.File("a.vm5p"));
    // Offset 24 is the first checksum byte of the 44-byte header. The payload stays intact, so
    // only the comparison of the two checksums can fail.
    bad[24] ^= 0x01;  // the stored CRC
    WriteBytes(dir.File("crc.vm5p"), bad);
    // A payload cut below the format's size with a matching checksum.
    CArchive cut = MakeProgram(u2::kProgramFormat, {1, 2});
    // Cut from 185 bytes to 100 before WriteFile runs, so the refusal has to come from a size
    // check and not from the checksum.
    cut.GetPayload().resize(100);
    ASSERT_TRUE(cut.WriteFile(dir.File("cut.vu2p")));
    // A failing converter (a stored bank of 6).
    WriteProgram(dir.File("bank.vm5p"), m5::kProgramFormat, {1, 1}, {{m5::PianoB, m5::Edt_Pno_kBank, 6}});
    // What is no regular file is not opened: a pipe without a writer would block.
    ASSERT_EQ(0, ::mkfifo(dir.File("fifo.vm5p").c_str(), 0600));
    // The link leads to a device that can be read without end. Its name ends in vu2p so that a
    // route exists and the source itself is what gets refused.
    fs::create_symlink("/dev/zero", dir.File("zero.vu2p"));
    fs::create_directory(dir.File("folder.vm5p"));

    struct SCase {
        std::string source;
        std::string target;
        int code;
    };
    // 4 stands for a file that was read but is damaged, 5 for one that cannot be opened or
    // converted. The cut program is tried on both Ulvar 2 routes, since conversion and in-place
    // upgrade must each refuse it.
    const std::vector<SCase> cases = {
        {"crc.vm5p", "t.vm6p", 4},
        {"missing.vm5p", "t.vm6p", 5},
        {"cut.vu2p", "t.vm6p", 4},
        {"cut.vu2p", "t.vu2p", 4},
        {"bank.vm5p", "t.vm6p", 5},
        {"fifo.vm5p", "t.vm6p", 5},
        {"zero.vu2p", "t.vm6p", 5},
        {"folder.vm5p", "t.vm6p", 5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        // An earlier target is put in place first, so that the check covers more than the absence
        // of a new file: the old bytes must survive the failure.
        WriteBytes(dir.File(c.target), earlier);
        // Listed after the target is written, so the later comparison shows both a lost target and
        // a leftover temporary file.
        const std::vector<std::string> before = FolderEntries(dir.Path());
        SProgramReport report("a");
        EXPECT_EQ(c.code, ConvertProgramFile(dir.File(c.target), dir.File(c.source), report, 0));
        EXPECT_EQ(earlier, ReadBytes(dir.File(c.target)));
        EXPECT_EQ(before, FolderEntries(dir.Path()));
        fs::remove(dir.File(c.target));
    }

    // A target folder that does not exist: the conversion ran, the write fails.
    SProgramReport report("a");
    EXPECT_EQ(5, ConvertProgramFile(dir.File("no/such/b.vm6p"), dir.File("a.vm5p"), report, 0));
    // The report keeps the driver's 1, because the failed write changes only the returned code. A
    // caller has to look at the return value to learn that no file exists.
    EXPECT_EQ(1, report.m_result);
    EXPECT_FALSE(fs::exists(dir.File("no")));
}

TEST(ProgramConversion, WriteFailureLeavesTheEarlierTarget)
{
    CScratchDir dir;
    WriteProgram(dir.File("a.vm5p"), m5::kProgramFormat, {1, 1});
    // 300 bytes are more than the 229 of a converted file, so a target that was shortened or
    // partly overwritten would not compare equal.
    std::vector<uint8_t> earlier(300, 0x5A);
    WriteBytes(dir.File("b.vm6p"), earlier);
    const std::vector<std::string> before = FolderEntries(dir.Path());
    // Files may grow to 100 bytes only, in a child process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit and the ignored signal stay in the child, so the parent can still write files. The
    // child leaves through _exit with the conversion's code as its status, and so never returns
    // into the test runner.
    if (child == 0) {
        // By default this signal ends the process when a file passes the limit. Ignored, it turns
        // the oversized write into an ordinary error that the converter can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // 100 bytes hold the 44-byte header but not the 229-byte file, so the write fails partway
        // through.
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SProgramReport report("a");
        ::_exit(ConvertProgramFile(dir.File("b.vm6p"), dir.File("a.vm5p"), report, 0));
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // WEXITSTATUS has a meaning only after a normal exit. A child killed by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(5, WEXITSTATUS(status));
    EXPECT_EQ(earlier, ReadBytes(dir.File("b.vm6p")));
    EXPECT_EQ(before, FolderEntries(dir.Path()));
}

TEST(ProgramConversion, VersionZeroSourcesDropTheirTrailer)
{
    CScratchDir dir;
    const std::vector<SStored> stored = {{u2::SynA, u2::Edt_Syn_kAmpEnvDcyRls, -30},
                                         {u2::SynB, u2::Edt_Syn_kAmpEnvDcyRls, 12},
                                         {u2::PnoA, u2::Edt_Pno_kLayerLevel, 33}};
    CArchive v0 = MakeProgram(u2::kProgramFormat, {1, 0}, stored);
    // Format version 0 selects the short header of 24 bytes. With 185 bytes of parameters and the
    // 2 added below, the file has 211 bytes.
    v0.GetHeader().m_formatVersion = 0;
    v0.GetPayload().resize(v0.GetPayload().size() + 2);  // room for the CRC-16 trailer
    ASSERT_TRUE(v0.WriteFile(dir.File("old.vu2p")));
    ASSERT_EQ(24u + 187u, fs::file_size(dir.File("old.vu2p")));
    WriteProgram(dir.File("new.vu2p"), u2::kProgramFormat, {1, 0}, stored);

    SProgramReport fromV0("old"), fromV1("new");
    EXPECT_EQ(0, ConvertProgramFile(dir.File("old.vm6p"), dir.File("old.vu2p"), fromV0, 0));
    EXPECT_EQ(0, ConvertProgramFile(dir.File("new.vm6p"), dir.File("new.vu2p"), fromV1, 0));
    // Both sources hold the same values, so equal files show that neither the short header nor the
    // two trailer bytes reach the target.
    EXPECT_EQ(ReadBytes(dir.File("new.vm6p")), ReadBytes(dir.File("old.vm6p")));

    // In place: a version-0 container is refused; a version-1 one is upgraded
    // and written whole, without stale bytes.
    SProgramReport inPlace("old");
    EXPECT_EQ(5, ConvertProgramFile(dir.File("old2.vu2p"), dir.File("old.vu2p"), inPlace, 0));
    EXPECT_FALSE(fs::exists(dir.File("old2.vu2p")));
    // No driver ran, so the report is still empty and can be used again for the next conversion.
    EXPECT_TRUE(inPlace.m_sections.empty());
    EXPECT_EQ(0, ConvertProgramFile(dir.File("new2.vu2p"), dir.File("new.vu2p"), inPlace, 0));
    CArchive upgraded(u2::kProgramFormat);
    ASSERT_EQ(0, upgraded.ReadFile(dir.File("new2.vu2p")));
    // The size is back at the plain 185 bytes, and the version has risen from 1.0 to 1.2 in
    // payload and header alike. The stored layer level of 33 must come through unchanged.
    EXPECT_EQ(185u, upgraded.GetPayload().size());
    EXPECT_EQ(SProgramVersion(1, 2), upgraded.GetVersion());
    EXPECT_EQ(102u, upgraded.GetHeader().m_binVersion);
    EXPECT_EQ(33, upgraded.GetParam(u2::PnoA, u2::Edt_Pno_kLayerLevel));
}

TEST(ProgramConversion, CutAndFlippedSourcesAreRefused)
{
    CScratchDir dir;
    CArchive v0 = MakeProgram(u2::kProgramFormat, {1, 1});
    v0.GetHeader().m_formatVersion = 0;
    v0.GetPayload().resize(v0.GetPayload().size() + 2);
    ASSERT_TRUE(v0.WriteFile(dir.File("v0.vu2p")));
    WriteProgram(dir.File("m5.vm5p"), m5::kProgramFormat, {1, 1});
    WriteProgram(dir.File("u2.vu2p"), u2::kProgramFormat, {1, 0});

    // A fixed seed makes the damage the same in each run, so a reported offset can be reproduced.
    // Plain remainders are used because the results of the standard distributions differ between
    // libraries.
    std::mt19937 random(12345);
    // The number is the header size, which tells where the payload starts: 44 for a version-1
    // container, 24 for version 0.
    for (const auto& [name, header] : {std::pair{"m5.vm5p", 44}, std::pair{"u2.vu2p", 44}, std::pair{"v0.vu2p", 24}}) {
        SCOPED_TRACE(name);
        const std::string ext = ProgramFileExtension(name);
        const std::vector<uint8_t> whole = ReadBytes(dir.File(name));
        const std::string damaged = dir.File("damaged." + ext);
        const std::string target = dir.File("t.vm6p");
        // Tries each length from the empty file to one byte short of the whole. The target check
        // is an ASSERT because a target left behind would spoil the lengths that follow.
        for (size_t length = 0; length < whole.size(); ++length) {
            WriteBytes(damaged, ProgramTest::Slice(whole, 0, length));
            SProgramReport report("d");
            const int code = ConvertProgramFile(target, damaged, report, 0);
            EXPECT_TRUE(code == 4 || code == 5) << length << ": " << code;
            ASSERT_FALSE(fs::exists(target)) << length;
        }
        // Flips in the payload past its version fail the checksum; elsewhere
        // they may change the version (3) or fields no checksum covers.
        for (size_t at = 0; at < whole.size(); ++at) {
            std::vector<uint8_t> bytes = whole;
            bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            // About half the files get a second change at a random offset. Its mask lies between 1
            // and 255, so it is never a change by zero.
            if (random() % 2)
                bytes[random() % bytes.size()] ^= static_cast<uint8_t>(random() % 255 + 1);
            WriteBytes(damaged, bytes);
            SProgramReport report("d");
            const int code = ConvertProgramFile(target, damaged, report, 0);
            // The second change may have hit the header or the version, so both are compared with
            // the original before 4 is demanded. For a 44-byte header this starts at offset 48,
            // for the short one at 28.
            if (at >= static_cast<size_t>(header) + 4 && bytes[header + 2] == whole[header + 2] &&
                bytes[header + 3] == whole[header + 3] && std::equal(bytes.begin(), bytes.begin() + header, whole.begin())) {
                EXPECT_EQ(4, code) << at;
            }
            // 0 is not accepted, since these programs convert with remarks and so answer 1 when
            // the damage goes unnoticed.
            EXPECT_TRUE(code == 1 || code == 3 || code == 4 || code == 5) << at << ": " << code;
            EXPECT_EQ(code == 1, fs::exists(target)) << at;
            // Removed after each round so that the next existence check speaks for its own file.
            // Removing a file that is not there is no error.
            fs::remove(target);
        }
    }
}

TEST(ProgramConversion, DispatchByModel)
{
    struct SCase {
        int model;
        bool inPlace;
        const ProgramFormatDescriptor* source;
        SProgramVersion version;
        int answer;
    };
    // An unsupported version answers 5 here, while ConvertProgramFile answers 3 for the same Ulvar
    // 2 program of version 1.3. Merko 5 has no in-place upgrade, and the unknown model 99 is
    // refused too.
    const std::vector<SCase> cases = {
        {kModelMerko5, false, &m5::kProgramFormat, {1, 1}, 1},
        {kModelMerko5, true, &m5::kProgramFormat, {1, 1}, 5},
        {kModelUlvar2, false, &u2::kProgramFormat, {1, 2}, 1},
        {kModelUlvar2, true, &u2::kProgramFormat, {1, 1}, 0},
        {kModelUlvar2, true, &u2::kProgramFormat, {1, 3}, 5},
        {kModelUlvar2, false, &u2::kProgramFormat, {1, 3}, 5},
        // The Merko 6 target places no Tovin 4 parameter: the driver fails.
        {kModelTovin3, false, &tovin3::kProgramFormat, {3, 4}, 5},
        {kModelTovin3, true, &tovin3::kProgramFormat, {3, 4}, 0},
        {kModelTovin3, true, &tovin3::kProgramFormat, {4, 0}, 5},
        {kModelTovin4, false, &tovin4::kProgramFormat, {3, 13}, 5},
        {99, false, &m5::kProgramFormat, {1, 1}, 5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + (c.inPlace ? " in place" : ""));
        CArchive source = MakeProgram(*c.source, c.version);
        // The target starts as a Merko 6 program in each row, even in place. A successful upgrade
        // therefore has to replace its layout and header, not just its values.
        CArchive target(m6::kProgramFormat);
        SProgramReport report("d");
        EXPECT_EQ(c.answer, DispatchProgramConversion(c.model, c.inPlace, target, source, report, 0));
        if (c.inPlace && c.answer == 0) {
            // The upgraded source became the target, layout and header too.
            EXPECT_EQ(source.GetPayload(), target.GetPayload());
            EXPECT_EQ(source.GetHeader(), target.GetHeader());
            const bool tovin3 = c.model == kModelTovin3;
            // The Tovin 3 row was already at 3.4 and stays there; the Ulvar 2 row rises from 1.1
            // to 1.2.
            EXPECT_EQ(tovin3 ? SProgramVersion(3, 4) : SProgramVersion(1, 2), target.GetVersion());
            EXPECT_EQ(0, std::memcmp(target.GetHeader().m_binTag, tovin3 ? "vt3f" : "vu2p", 4));
        }
    }
}

// The in-place Tovin 3 route writes a clean 3.04 file in the current layout,
// also from an earlier-layout program and from a version-0 container.
TEST(ProgramConversion, Tovin3InPlaceWritesACurrentProgram)
{
    CScratchDir dir;
    const std::vector<SStored> stored = {{tovin3v2::PianoA, tovin3v2::Param_Pno_kLevel_EOL, 12},
                                         {tovin3v2::ExternB, tovin3v2::Param_Ext_kMIDICh, 9}};
    WriteProgram(dir.File("v2.vt3f"), tovin3v2::kProgramFormat, {2, 2}, stored);
    // Unlike Ulvar 2, this in-place route accepts a version-0 container. The bank of 3 is set to
    // show that header fields survive the change to the longer header.
    CArchive v0 = MakeProgram(tovin3::kProgramFormat, {3, 1}, {{tovin3::OrganA, tovin3::Param_Org_kLevel, 99}});
    v0.GetHeader().m_formatVersion = 0;
    v0.GetHeader().m_bank = 3;
    v0.GetPayload().resize(v0.GetPayload().size() + 2);
    ASSERT_TRUE(v0.WriteFile(dir.File("v0.vt3f")));

    struct SCase {
        const char* source;
        int param;
        int buffer;
        int value;
        uint16_t bank;
    };
    // The piano level of 12 from the earlier layout reads 66 after the upgrade, while the organ
    // level of 99 is already in the current layout and keeps its number.
    for (const SCase& c : {SCase{"v2.vt3f", tovin3::Param_Pno_kLevel, tovin3::PianoA, 66, 0},
                           SCase{"v0.vt3f", tovin3::Param_Org_kLevel, tovin3::OrganA, 99, 3}}) {
        SCOPED_TRACE(c.source);
        SProgramReport report("p");
        // The prefix keeps the extension vt3f, which is what selects the in-place route.
        const std::string target = dir.File(std::string("up-") + c.source);
        ASSERT_EQ(0, ConvertProgramFile(target, dir.File(c.source), report, 0));
        CArchive upgraded(tovin3::kProgramFormat);
        ASSERT_EQ(0, upgraded.ReadFile(target));
        EXPECT_TRUE(upgraded.IsCrcValid());
        // A new archive supplies the size of the current layout, so neither the earlier layout nor
        // the two trailer bytes may remain.
        EXPECT_EQ(CArchive(tovin3::kProgramFormat).GetPayload().size(), upgraded.GetPayload().size());
        EXPECT_EQ(size_t(kHeaderSizeV1) + upgraded.GetPayload().size(), fs::file_size(target));
        EXPECT_EQ(SProgramVersion(3, 4), upgraded.GetVersion());
        EXPECT_EQ(1, upgraded.GetHeader().m_formatVersion);
        EXPECT_EQ(c.bank, upgraded.GetHeader().m_bank);
        EXPECT_EQ(c.value, upgraded.GetParam(c.buffer, c.param));
        // Neither source stores this parameter explicitly, yet it must be 1 in both upgraded
        // programs.
        EXPECT_EQ(1, upgraded.GetParam(tovin3::ExternB, tovin3::Param_Ext_kVolPedalEnable));
    }
}
