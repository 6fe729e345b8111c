// Whole project files: the byte-exact round trip, the conversions of older versions, the
// version gates, and damaged or hostile files.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "ProjectTestSupport.h"
#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamTables.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tests/support/NumberedName.h"
#include "tests/support/TestSupport.h"

using namespace Project;
namespace fs = std::filesystem;

namespace {

// Reads stored sample files of several format versions, edited copies of them and small hand-made
// blocks, and checks result codes, values and the text written back. ReadText feeds bytes straight
// to CProject::Read, while ReadProjectFile and WriteProjectFile also cover the file itself and its
// folder. The fixture makes a scratch folder the working folder, so relative media paths read from
// memory resolve there and come out unchanged when the project is written into the same folder.
// The later tests compare path handling with wxFileName, which serves as the reference.
std::string Fixture(const std::string& name)
{
    return VaskTest::ReadText(ProjectTest::DataDir() / name);
}

// There is no project file here and so no folder to go with it; relative media paths are resolved
// against the working folder.
int ReadText(const std::string& text, CProject& project)
{
    CFileReader reader("memory");
    reader.OpenFromBytes(text.data(), text.size());
    return project.Read(reader);
}

// Just the first match is replaced, so from has to be long enough to pin down the right block. A
// missing match records a failure and returns the text unchanged. EXPECT is used because ASSERT
// cannot appear in a function that returns a value.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    size_t pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

// The folder of path decides how media paths are written, so a comparison with a sample needs an
// output beside the media path's starting folder. Writing also clears the project's modified
// state.
std::string WriteToText(CProject& project, const fs::path& path)
{
    EXPECT_EQ(WriteProjectFile(path.string(), project), kFileOk);
    return VaskTest::ReadText(path);
}

class ProjectFileTest : public ::testing::Test {
protected:
    VaskTest::CScratchDir m_dir;
    // Built from m_dir, so it must be declared after it. Members are destroyed in reverse order,
    // which ends this guard before the scratch folder object goes.
    ProjectTest::CCwdGuard m_cwd{m_dir.Path()};
    ProjectTest::CClockGuard m_clock;
};

}  // namespace

TEST_F(ProjectFileTest, CurrentVersionRoundTripIsByteExact)
{
    // Read from beside the output, so that its media path comes back as it was.
    fs::copy_file(ProjectTest::DataDir() / "v54.vsmpproj", m_dir / "in.vsmpproj");
    CProject project;
    ASSERT_EQ(ReadProjectFile((m_dir / "in.vsmpproj").string(), project), kFileOk);
    EXPECT_FALSE(project.IsModified());
    // The sample stores a relative path, and in memory it becomes a full path beside the file that
    // was read.
    EXPECT_EQ(project.GetMediaFile(1)->GetFullName(), wxString((m_dir / "Media/a.wav").string()));
    std::string written = WriteToText(project, m_dir / "out.vsmpproj");
    EXPECT_EQ(written, Fixture("v54.vsmpproj"));
}

// The same file as UTF-16 (both byte orders) with CR LF line ends, and as UTF-8 with a mark.
TEST_F(ProjectFileTest, OtherEncodingsReadTheSame)
{
    const std::string text = Fixture("v54.vsmpproj");
    // These are the byte order marks of UTF-16, little-endian first and big-endian second.
    std::string le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (char c : text) {
        if (c == '\n') {
            // The explicit length keeps the zero byte, at which a plain C string would end. Just
            // the CR is added here; the LF follows through the common lines below.
            le += std::string("\r\0", 2);
            be += std::string("\0\r", 2);
        }
        // Each byte is widened with a zero byte, so "n" (0x6E) becomes 6E 00 or 00 6E. This gives
        // correct UTF-16 as long as the sample is plain ASCII.
        le += std::string(1, c) + '\0';
        be += '\0' + std::string(1, c);
    }
    for (const std::string& bytes : {le, be, "\xEF\xBB\xBF" + text}) {
        CProject project;
        ASSERT_EQ(ReadText(bytes, project), kFileOk);
        // The encoding of the input is not kept: all three forms are written back as the same text
        // with LF line ends.
        EXPECT_EQ(WriteToText(project, m_dir / "enc.vsmpproj"), text);
    }
}

// Lines changed at random (digits, signs, spacing, long and odd numbers, missing values) read
// alike from the file as written and from its CR LF form, which takes the general reading of
// every line: the same result and, when it reads, the same project.
TEST_F(ProjectFileTest, ChangedLinesReadAlikeInBothLineForms)
{
    const std::string text = Fixture("v54.vsmpproj");
    std::vector<std::string> lines;
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = text.find('\n', begin);
        // For a last line without a newline, end is npos and substr stops at the end of the text.
        // A final newline adds no empty line to the list.
        lines.push_back(text.substr(begin, end - begin));
        begin = end == std::string::npos ? text.size() : end + 1;
    }
    // Several of these sit at the edges of 32-bit integers: 4294967295 is the largest unsigned
    // value, 2147483648 is one above the largest signed one, and -2147483648 is the smallest.
    // Others test signs, exponents, very long digits, an empty value and a non-ASCII character
    // after a digit.
    const char* values[] = {"-0", "+3", "1e3", "4294967295", "2147483648", "-2147483648", "99999999999999999999",
                            "0.0000000000000001", "1.", ".5", "12345678.1234567", "123456789.1234567", "7.000000",
                            "-7.500000", "0x10", "", "1 2", "5\xC2\xBD", "000000000000000000000000001"};
    // The seed is fixed, so a failing round can be run again by its number.
    uint64_t seed = 4242;
    // A linear congruential generator that wraps at 64 bits. The result is taken from bit 33
    // upwards because the low bits of such a generator repeat after short periods. The argument
    // must not be zero, as it is used as a divisor.
    auto next = [&seed](size_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<size_t>((seed >> 33) % n);
    };
    int read = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> changed = lines;
        for (int k = 0; k < 2; ++k) {
            std::string& line = changed[next(changed.size())];
            const size_t eq = line.find(" = ");
            // Lines that hold no value, such as the start or end of a block, are left alone, so a
            // round may change fewer than two lines.
            if (eq == std::string::npos) {
                continue;
            }
            switch (next(5)) {
            case 0:
                line = line.substr(0, eq + 3) + values[next(std::size(values))];
                break;
            case 1:
                line.insert(eq, std::string(1 + next(3), next(2) ? ' ' : '\t'));
                break;
            case 2:
                line += next(2) ? "  " : "\t";
                break;
            case 3:
                // An empty value leaves nothing to replace, and without this check the generator
                // would be asked for a number below zero length.
                if (eq + 3 < line.size()) {
                    line[eq + 3 + next(line.size() - eq - 3)] = "0123456789-.x "[next(14)];
                }
                break;
            default:
                line.insert(0, std::string(next(12), ' '));
                break;
            }
        }
        std::string lf, crlf;
        for (const std::string& line : changed) {
            lf += line + "\n";
            crlf += line + "\r\n";
        }
        CProject plain, general;
        const int rc = ReadText(lf, plain);
        // A round may well end in an error; what counts is that both forms end with the same code.
        ASSERT_EQ(ReadText(crlf, general), rc) << round;
        if (rc == kFileOk) {
            ++read;
            EXPECT_EQ(WriteToText(plain, m_dir / "lf.vsmpproj"), WriteToText(general, m_dir / "crlf.vsmpproj")) << round;
        }
    }
    // Without this floor the test could pass with every round failing to read, and then no two
    // projects would have been compared.
    EXPECT_GT(read, 30);  // enough of the changes leave a readable project
}

TEST_F(ProjectFileTest, CurrentVersionValues)
{
    CProject project;
    ASSERT_EQ(ReadText(Fixture("v54.vsmpproj"), project), kFileOk);
    CZone* zone = project.GetZone(129);
    ASSERT_NE(zone, nullptr);
    // In this version the id is stored on its own: zone 129 has root key 60, whereas older files
    // build the id from the key.
    EXPECT_EQ(zone->GetInt(kZoneRootKey), 60);
    EXPECT_EQ(zone->GetParam(kZoneEqHiCutFreq).GetNumber(), 12000.5);
    EXPECT_EQ(zone->GetOwnModifyDate(), 1700000200);
    CStroke* stroke = project.GetStroke(2);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetNumber(kStrokeAttackLen), 12.25);
    EXPECT_EQ(stroke->GetNumber(kStrokeFadeOutEnable), 1);
    EXPECT_EQ(project.GetMediaFile(1)->GetParam(kMediaIsEnabled).GetNumber(), 0);
    CInstrument& inst = project.GetInstrument();
    EXPECT_EQ(inst.GetParam(kInstCrc).GetNumber(), 1234);
    EXPECT_EQ(inst.GetParam(kInstCrcProj).GetNumber(), 5678);
    EXPECT_EQ(inst.GetNotes().size(), 3u);
    EXPECT_EQ(inst.GetNote(60)->GetParam(kNoteGain).GetNumber(), 2.0);
    EXPECT_NEAR(inst.GetKeyGainFactor(48), 2.0, 1e-9);
    EXPECT_EQ(inst.GetProgram().GetBuffer(), (std::vector<uint8_t>{10, 255}));
    EXPECT_EQ(project.GetPreset().GetParam(kPresetVoiceMode).GetNumber(), 1);
    EXPECT_EQ(project.GetCreatedByProdVer(), "v4.36_b1616");
    // The counters stand one above the highest ids in the file: zone 129, stroke 2 and media file
    // 1.
    EXPECT_EQ(project.NextZoneId(), 130);
    EXPECT_EQ(project.NextStrokeId(), 3);
    EXPECT_EQ(project.NextMediaFileId(), 2);
}

TEST_F(ProjectFileTest, OlderVersionConversions)
{
    // Decibels turn into a factor as 10^(dB/20): 6 dB is about 1.995, and 9 dB gives 10^0.45,
    // about 2.818.
    const double plus6dB = std::pow(10.0, 6.0 / 20.0);
    const double plus9dB = std::pow(10.0, 0.45);
    // Going down the table, a column changes at the first sample whose own value is expected
    // instead of a converted or default one: gain at v24, decay at v25, atkVel at v26, slowAttack
    // at v27, loopDecayHi at v28, category and eqLowCut at v32, fltKbt at v49, crcProj and zoneId
    // at v54.
    struct SCase {
        const char* file;
        double gain, loopDecayHi, category, eqLowCut, atkVel, slowAttack, fltKbt, decay, crcProj;
        int zoneId;
    } cases[] = {
        {"v20.vsmpproj", plus6dB, 20, 15, 50, 0, 0, 2, 5, 4294967295.0, 188},
        {"v20_gain2.vsmpproj", plus9dB, 20, 15, 50, 0, 0, 2, 5, 4294967295.0, 188},
        {"v24.vsmpproj", 1, 20, 15, 50, 0, 0, 2, 5, 4294967295.0, 188},
        {"v25.vsmpproj", 1, 20, 15, 50, 0, 0, 2, 7, 4294967295.0, 188},
        {"v26.vsmpproj", 1, 20, 15, 50, 9, 0, 2, 7, 4294967295.0, 188},
        {"v27.vsmpproj", 1, 20, 15, 50, 9, 1, 2, 7, 4294967295.0, 188},
        {"v28.vsmpproj", 1, 10.5, 15, 50, 9, 1, 2, 7, 4294967295.0, 188},
        {"v32.vsmpproj", 1, 10.5, 3, 80, 9, 1, 2, 7, 4294967295.0, 188},
        {"v49.vsmpproj", 1, 10.5, 3, 80, 9, 1, 5, 7, 4294967295.0, 188},
        {"v54.vsmpproj", 1, 10.5, 3, 80, 9, 1, 5, 7, 5678, 129},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        CProject project;
        ASSERT_EQ(ReadText(Fixture(c.file), project), kFileOk);
        const CInstrument& inst = project.GetInstrument();
        EXPECT_NEAR(inst.GetParam(kInstGain).GetNumber(), c.gain, 1e-9);
        EXPECT_EQ(inst.GetParam(kInstLoopDecayHi).GetNumber(), c.loopDecayHi);
        EXPECT_EQ(inst.GetParam(kInstCategoryCategory).GetNumber(), c.category);
        EXPECT_EQ(inst.GetParam(kInstEqLowCutFreq).GetNumber(), c.eqLowCut);
        EXPECT_EQ(inst.GetParam(kInstCrcProj).GetNumber(), c.crcProj);
        const CEmbeddedPreset& preset = inst.GetPreset();
        EXPECT_EQ(preset.GetParam(kPresetAtkVelocityAmount).GetNumber(), c.atkVel);
        EXPECT_EQ(preset.GetParam(kPresetVs3SlowAttackMode).GetNumber(), c.slowAttack);
        EXPECT_EQ(preset.GetParam(kPresetFltKBT).GetNumber(), c.fltKbt);
        EXPECT_EQ(preset.GetParam(kPresetDecay).GetNumber(), c.decay);
        ASSERT_EQ(project.GetZoneCount(), 1);
        // Before stored zone ids the id is 128 plus the root key, so key 60 gives 188; the newest
        // sample stores 129.
        EXPECT_EQ((*project.GetZoneBegin())->GetId(), c.zoneId);
        EXPECT_EQ((*project.GetZoneBegin())->GetInt(kZoneRootKey), 60);
        // Converting old values counts as part of reading and must not mark the project as
        // changed.
        EXPECT_FALSE(project.IsModified());
    }
}

TEST_F(ProjectFileTest, VersionSpecificLines)
{
    CProject v24;
    ASSERT_EQ(ReadText(Fixture("v24.vsmpproj"), v24), kFileOk);
    const CEmbeddedStyle& style = v24.GetInstrument().GetStyle();
    EXPECT_EQ(style.GetField(CEmbeddedStyle::kAttack1), 1);
    EXPECT_EQ(style.GetField(CEmbeddedStyle::kFltCutoff), 10);
    EXPECT_EQ(style.GetField(CEmbeddedStyle::kAmpVelAmount), 14);
    EXPECT_EQ(style.GetField(CEmbeddedStyle::kMonoModeArg), 16);
    std::string saved = WriteToText(v24, m_dir / "v24.out");
    // The style values are read from the old file but have no place in the current format, so
    // saving leaves them out.
    EXPECT_EQ(saved.find("sarvel_style"), std::string::npos);

    // Style lines in field order are not the file order.
    std::string swapped = Replace(Fixture("v24.vsmpproj"), "fltcutoff = 10", "ampvelamt = 10");
    CProject bad;
    // Rows are matched by name at their place in the block, so a known name in the wrong position
    // is an error.
    EXPECT_EQ(ReadText(swapped, bad), kFileParseError);

    CProject v32;
    ASSERT_EQ(ReadText(Fixture("v32.vsmpproj"), v32), kFileOk);
    EXPECT_EQ(v32.GetPreset().GetParam(kPresetFltSlope).GetNumber(), 0);
    EXPECT_EQ(v32.GetPreset().GetParam(kPresetVoiceMode).GetNumber(), 0);

    CProject v49;
    ASSERT_EQ(ReadText(Fixture("v49.vsmpproj"), v49), kFileOk);
    CStroke* stroke = v49.GetStroke(1);
    ASSERT_NE(stroke, nullptr);
    // Pitch and loop cycle are still available after reading an older file, although the checks
    // below show that they are not written again.
    EXPECT_EQ(stroke->GetNumber(kStrokePitch), 440.5);
    EXPECT_EQ(stroke->GetNumber(kStrokeLoopCycle), 2);
    EXPECT_EQ(stroke->GetNumber(kStrokeFadeOutEnable), 0);
    EXPECT_EQ(v49.GetInstrument().GetParam(kInstCrc).GetNumber(), 4294967295.0);
    EXPECT_EQ(v49.GetInstrument().GetParam(kInstEmphasisMode).GetNumber(), 2);
    // The stored counters (40) give way to the ids read.
    EXPECT_EQ(v49.NextMediaFileId(), 2);
    EXPECT_EQ(v49.NextZoneId(), 189);
    std::string out = WriteToText(v49, m_dir / "v49.out");
    EXPECT_EQ(out.find("m_pitch"), std::string::npos);
    // The " =" at the end keeps the search from matching longer names that begin the same way,
    // such as m_loopCyclesShort.
    EXPECT_EQ(out.find("m_loopCycle ="), std::string::npos);
    // The old file has no such row, so the value takes its default of 0 and is written out as a
    // row of the current format.
    EXPECT_NE(out.find("      m_fadeOutEnable = 0\n"), std::string::npos);
    EXPECT_NE(out.find("m_fileFormatVersion = 54\n"), std::string::npos);
}

TEST_F(ProjectFileTest, VersionGates)
{
    // The rows stand in pairs around each limit: 49 and 48, 38 and 37, 10 and 9, 54 and 55. Zero
    // lets the version pass, 10 covers 38 to 48, and 7 covers what lies below 10 or above 54,
    // including a negative number.
    struct {
        int version;
        int gate;
    } cases[] = {{54, 0}, {53, 0}, {49, 0}, {48, 10}, {38, 10}, {37, 0}, {12, 0},
                 {11, 0}, {10, 0}, {9, 7},  {55, 7},  {-1, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileVersionGate(c.version), c.gate) << c.version;
    }
    // Versions 11 and 10 pass the gate function with 0, yet reading a whole file of either still
    // ends as unsupported.
    for (int v : {11, 10}) {
        VaskTest::WriteText(m_dir / "old.vsmpproj", "VIZOEditorProject {\n  m_fileFormatVersion = " +
                                                        std::to_string(v) + "\n");
        CProject project;
        EXPECT_EQ(ReadProjectFile((m_dir / "old.vsmpproj").string(), project), kFileUnsupportedVersion);
    }
    // These files stop after two lines. The result therefore has to come from the heading and the
    // version row, since reading on would meet the end of the text.
    VaskTest::WriteText(m_dir / "beta.vsmpproj", "VIZOEditorProject {\n  m_fileFormatVersion = 40\n");
    VaskTest::WriteText(m_dir / "other.vsmpproj", "Something {\n  m_fileFormatVersion = 54\n");
    CProject project;
    EXPECT_EQ(ReadProjectFile((m_dir / "beta.vsmpproj").string(), project), kFileObsoleteBeta);
    EXPECT_EQ(ReadProjectFile((m_dir / "other.vsmpproj").string(), project), kFileUnsupportedVersion);
    EXPECT_EQ(ReadProjectFile((m_dir / "missing.vsmpproj").string(), project), kFileNotFound);
}

TEST_F(ProjectFileTest, DamagedFilesFail)
{
    const std::string good = Fixture("v54.vsmpproj");
    // Each case makes one edit to a good sample, so the code returned can be traced to that edit.
    // A value of the right type but outside its range has its own code; wrong rows and references
    // to unknown ids are parse errors.
    struct {
        const char* name;
        std::string text;
        int rc;
    } cases[] = {
        {"blank line", Replace(good, "  document {\n", "\n  document {\n"), kFileParseError},
        {"early brace", Replace(good, "    m_modifyDate = 1700000001\n", ""), kFileParseError},
        {"row of an older version", Replace(good, "      m_shortLoopUsesPitch = 1\n",
                                            "      m_pitch = 1.000000\n      m_shortLoopUsesPitch = 1\n"),
         kFileParseError},
        {"flag out of range", Replace(good, "m_loopEnabled = 1", "m_loopEnabled = 2"), kFileParamOutOfRange},
        {"number that is text", Replace(good, "m_sampleRate = 44100", "m_sampleRate = fast"), kFileParseError},
        {"number too large", Replace(good, "m_revision = 3", "m_revision = 99999999999"), kFileParseError},
        {"missing sample rate", Replace(good, "    m_sampleRate = 44100\n", ""), kFileParseError},
        {"unknown stroke", Replace(good, "    instrument_stroke {\n        m_globalID = 2",
                                   "    instrument_stroke {\n        m_globalID = 99"),
         kFileParseError},
        {"unknown map stroke", Replace(good, "map_stroke {\n          m_globalID = 1", "map_stroke {\n          m_globalID = 7"),
         kFileParseError},
        {"unknown zone", Replace(good, "map_zone {\n        m_zoneId = 129", "map_zone {\n        m_zoneId = 130"),
         kFileParseError},
        {"unknown instrument zone", Replace(good, "instrument_zone {\n      m_zoneId = 129",
                                            "instrument_zone {\n      m_zoneId = 5"),
         kFileParseError},
        {"unknown media", Replace(good, "map_audiofile {\n        m_id = 1", "map_audiofile {\n        m_id = 3"),
         kFileParseError},
        {"unknown root key", Replace(Fixture("v49.vsmpproj"), "instrument_zone {\n      m_no = 60",
                                     "instrument_zone {\n      m_no = 61"),
         kFileParseError},
    };
    for (const auto& c : cases) {
        CProject project;
        EXPECT_EQ(ReadText(c.text, project), c.rc) << c.name;
    }
    CProject flag;
    // Index 3 is the "flag out of range" case, so a new row placed above it would shift this
    // number.
    ASSERT_EQ(ReadText(cases[3].text, flag), kFileParamOutOfRange);
    // The stroke was already created when reading failed, but the rejected value 2 was not stored
    // in it.
    EXPECT_EQ(flag.GetStroke(1)->GetNumber(kStrokeLoopEnabled), 0);
}

// Any prefix of a valid file, cut at any line, ends with a result code.
TEST_F(ProjectFileTest, EveryPrefixEndsCleanly)
{
    for (const char* name : {"v54.vsmpproj", "v49.vsmpproj", "v24.vsmpproj", "v20.vsmpproj"}) {
        const std::string text = Fixture(name);
        size_t pos = 0;
        int lines = 0;
        // After the increment pos lies just behind a newline, so the first text ends with a whole
        // line. The loop stops before the full length, because the complete file does read
        // successfully.
        while ((pos = text.find('\n', pos)) != std::string::npos) {
            ++pos;
            if (pos == text.size()) {
                break;
            }
            CProject project;
            EXPECT_NE(ReadText(text.substr(0, pos), project), kFileOk) << name << " at " << pos;
            CProject cutInLine;
            // Three characters fewer removes the newline and two more: of a line
            // "VIZOEditorProject {" the bracket and the space go as well.
            EXPECT_NE(ReadText(text.substr(0, pos - 3), cutInLine), kFileOk) << name << " at " << pos;
            ++lines;
        }
        // A sample that was empty or cut short would otherwise let the test pass with hardly any
        // cuts tried.
        EXPECT_GT(lines, 100);
    }
}

TEST_F(ProjectFileTest, DefaultParamsBlock)
{
    // The size counts bytes and the text holds two hex digits for each, so 1024 needs 2048 digits.
    // If the two disagree, or a character is not a hex digit, the buffer ends up empty rather than
    // partly filled.
    struct {
        std::string size, text;
        size_t expected;
    } cases[] = {
        {"3", "0a0b", 0},
        {"2", "0aff", 2},
        {"2", "0AFF", 2},
        {"2", "0g11", 0},
        {"0", "", 0},
        {"-4", "", 0},
        {"1024", std::string(2048, '7'), 1024},
        {"5000", std::string(10000, 'a'), 5000},
        {"1025", std::string(2048, '7'), 0},
    };
    for (const auto& c : cases) {
        std::string block = "default_params {\nm_bufferSize = " + c.size + "\nm_buffer = " + c.text + "\n}\n";
        CFileReader reader("memory");
        reader.OpenFromBytes(block.data(), block.size());
        CEmbeddedProgram program;
        // A bad buffer is dropped without failing the read, so the result is kFileOk in every row
        // and the size alone shows what happened.
        EXPECT_EQ(program.Read(reader), kFileOk) << c.size;
        EXPECT_EQ(program.GetSize(), c.expected) << c.size;
    }
    // Written and read back at any size.
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Multiplying by 7 and keeping the low byte runs through all 256 byte values, 0 and 255
        // included, before it repeats: index 37 gives 259, which is stored as 3.
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    CProject project;
    project.GetInstrument().GetProgram().SetBuffer(bytes.data(), bytes.size());
    WriteToText(project, m_dir / "big.vsmpproj");
    CProject back;
    ASSERT_EQ(ReadProjectFile((m_dir / "big.vsmpproj").string(), back), kFileOk);
    EXPECT_EQ(back.GetInstrument().GetProgram().GetBuffer(), bytes);

    CProject empty;
    std::string text = WriteToText(empty, m_dir / "empty.vsmpproj");
    // An empty buffer still writes both rows, and the second keeps the space after the equals
    // sign.
    EXPECT_NE(text.find("      m_bufferSize = 0\n      m_buffer = \n"), std::string::npos);
}

TEST_F(ProjectFileTest, MediaPathsAreStoredRelative)
{
    fs::create_directories(m_dir / "proj" / "Sub");
    std::string block = "audio_file {\n  m_id = 1\n  m_fullName = ../Samples/b.wav\n  m_sampleRate = 48000\n"
                        "  m_modifyDate = 5\n}\n";
    CMediaFile media;
    {
        // The guard lasts for this block alone. The path is resolved while reading, so from
        // proj/Sub the stored "../Samples/b.wav" becomes proj/Samples/b.wav and stays so after the
        // working folder changes.
        ProjectTest::CCwdGuard cwd(m_dir / "proj" / "Sub");
        CFileReader reader("memory");
        reader.OpenFromBytes(block.data(), block.size());
        // A block read on its own has no version row before it, so the version is set by hand.
        reader.SetFileVersion(54);
        ASSERT_EQ(media.Read(reader), kFileOk);
    }
    EXPECT_EQ(media.GetFullName(), wxString((m_dir / "proj" / "Samples" / "b.wav").string()));
    ProjectTest::CCwdGuard cwd(m_dir / "proj");
    EXPECT_EQ(CMediaFile::ToStoredPath(media.GetFullName()), "Samples/b.wav");
    wxString far = CMediaFile::ToStoredPath("/elsewhere/c.wav");
    // How many "../" steps come first depends on where the scratch folder lies, so just the ending
    // is compared; the next check resolves the whole path back.
    EXPECT_TRUE(far.EndsWith("elsewhere/c.wav"));
    EXPECT_EQ(CMediaFile::FromStoredPath(far), "/elsewhere/c.wav");
}

// Media paths are stored relative to the project file's folder, whatever the working folder
// at the save and at the reopen.
TEST_F(ProjectFileTest, MediaPathsFollowTheProjectFileNotTheWorkingFolder)
{
    for (const char* dir : {"proj/Media", "elsewhere", "work1", "work2"}) {
        fs::create_directories(m_dir / dir);
    }
    const fs::path inside = m_dir / "proj" / "Media" / "a.wav";
    const fs::path outside = m_dir / "elsewhere" / "b.wav";
    // The files have to exist, as the test later asks for each reopened path whether it is there.
    VaskTest::WriteText(inside, "x");
    VaskTest::WriteText(outside, "x");
    const fs::path file = m_dir / "proj" / "p.vsmpproj";
    // Saved by a path of either form: absolute, and relative to the working folder.
    const std::string saveAs[] = {file.string(), "../proj/p.vsmpproj"};
    for (const std::string& path : saveAs) {
        CProject project;
        project.AddMediaFile(CMediaFile(wxString(inside.string()), 44100));
        project.AddMediaFile(CMediaFile(wxString(outside.string()), 44100));
        {
            // Saving happens in work1 and reopening in work2. Had the paths been made relative to
            // the working folder, the rows checked below would begin with "../proj/" instead of
            // "Media/".
            ProjectTest::CCwdGuard cwd(m_dir / "work1");
            ASSERT_EQ(WriteProjectFile(wxString(path), project), kFileOk) << path;
        }
        const std::string text = VaskTest::ReadText(file);
        EXPECT_NE(text.find("m_fullName = Media/a.wav\n"), std::string::npos) << path << "\n" << text;
        EXPECT_NE(text.find("m_fullName = ../elsewhere/b.wav\n"), std::string::npos) << path << "\n" << text;

        for (const std::string& open : {file.string(), std::string("../proj/p.vsmpproj")}) {
            ProjectTest::CCwdGuard cwd(m_dir / "work2");
            CProject back;
            ASSERT_EQ(ReadProjectFile(wxString(open), back), kFileOk) << open;
            ASSERT_EQ(back.GetMediaFileCount(), 2);
            for (auto media = back.MediaFileBegin(); media != back.MediaFileEnd(); ++media) {
                // Taken from work2, "Media/a.wav" would point to a file that does not exist, so
                // this fails if the project's folder is not used.
                EXPECT_TRUE(wxFileName::FileExists((*media)->GetFullName())) << (*media)->GetFullName() << " " << open;
            }
            EXPECT_EQ(back.GetMediaFile(1)->GetFullName(), wxString(inside.string()));
            EXPECT_EQ(back.GetMediaFile(2)->GetFullName(), wxString(outside.string()));
        }
    }
}

// Media paths are made relative to the project's folder exactly as wxFileName's MakeRelativeTo
// makes them, whatever the working folder.
TEST_F(ProjectFileTest, StoredPathsAreRelativeAsWxMakesThem)
{
    // Some names share leading characters with a folder without lying in it: "/pp/x.wav" against
    // "/p" must give "../pp/x.wav". Others cover dots, doubled slashes, a case difference, spaces
    // and non-ASCII letters.
    const char* files[] = {
        "/p/Media/x.wav", "/p/x.wav", "/x.wav", "/p/q/r/s.wav", "/other/tree/x.wav", "/p/Media/sub/deep/x.wav",
        "/pp/x.wav", "/p/Mediax/y.wav", "/P/x.wav", "/p/x.", "/p/.x", "/p/..x", "/p/x..", "/p/a.b.c",
        "/p/x y/z w.wav", "/Caf\xC3\xA9/\xE4\xB8\xAD.wav", "/p/.../x.wav", "/p/..y/x.wav",
        "/p/./x.wav", "/p/../x.wav", "/p//x.wav", "/p/x/", "/p/$HOME/x.wav", "/p/a\\b.wav", "rel/x.wav",
        "/", "~/x.wav",
    };
    const char* folders[] = {"/p", "/p/", "/", "/p/Media", "/p/Media/sub", "/q/r", "/P", "/p/./Media", "/p//q",
                             "/p/../p", "/Caf\xC3\xA9", "/p/q/r/s/t/u"};
    const fs::path cwds[] = {m_dir.Path(), "/"};
    for (const fs::path& cwd : cwds) {
        ProjectTest::CCwdGuard guard(cwd);
        for (const char* f : files) {
            for (const char* d : folders) {
                const wxString file = wxString::FromUTF8(f);
                const wxString folder = wxString::FromUTF8(d);
                // MakeRelativeTo changes the object, so a new one is built for every pair of file
                // and folder.
                wxFileName fn(file);
                // A path that is not absolute, or that wxFileName cannot make relative, is
                // expected back exactly as given, as with "rel/x.wav".
                const wxString expected = fn.IsAbsolute() && fn.MakeRelativeTo(folder) ? fn.GetFullPath() : file;
                EXPECT_EQ(CMediaFile::ToStoredPath(file, folder), expected) << f << " against " << d << " in " << cwd;
            }
        }
    }
}

// Stored paths resolve exactly as wxFileName's normalisation resolves them, from any working
// folder, the root included.
TEST_F(ProjectFileTest, StoredPathsResolveAsNormalised)
{
    // The nested folder is later used as a working folder; its name with a dot shows that a folder
    // part is not taken for a file extension.
    fs::create_directories(m_dir / "a" / "b.c" / "d");
    const char* stored[] = {
        "x.wav", "Key017/Layer00.wav", "../x.wav", "../../s/x.wav", "a/../x.wav", "a/b/../../x.wav",
        "./x.wav", "a/./x.wav", "a//x.wav", "a/", "..", ".", "a/..", "a/.", "~/x.wav", "~x/y.wav",
        "x.", ".x", "..x", "x..", "a.b.c", "x y/z w.wav", "Caf\xC3\xA9/\xE4\xB8\xAD.wav",
        "/abs/x.wav", "/abs/../x.wav", "/../x.wav", "/abs//x.wav", "/abs/./x.wav", "/", "//x.wav",
        "/abs/x/", "../../../../../../../../../../../../../../../../x.wav", "a/../../x.wav",
        "sub\\x.wav", "x/..y/z", "x/.../z", "../../../../../../../../../../a/../b/x.wav",
        "/../../a/../b/x.wav", "../../../../../../../../../../a/..", "../../../../../../../../../..",
    };
    std::string deep;  // more parts than a path usually has
    // Seventy folder parts are joined, so code with a fixed number of parts would be caught.
    for (int i = 0; i < 70; ++i) {
        deep += VaskTest::NumberedName("p", i, "/");
    }
    const std::string more[] = {deep + "x.wav", deep + "../../x.wav", "/" + deep + "x.wav"};
    std::vector<std::string> all(std::begin(stored), std::end(stored));
    all.insert(all.end(), std::begin(more), std::end(more));
    fs::create_directories(m_dir / "Caf\xC3\xA9 \xE4\xB8\xAD");
    // The same stored text is resolved from four places. From "/" the leading ".." parts have
    // nowhere further to go and the result stays at the root.
    const fs::path cwds[] = {m_dir.Path(), m_dir / "a" / "b.c" / "d", "/", m_dir / "Caf\xC3\xA9 \xE4\xB8\xAD"};
    for (const fs::path& cwd : cwds) {
        ProjectTest::CCwdGuard guard(cwd);
        for (const std::string& s : all) {
            const wxString path = wxString::FromUTF8(s);
            wxString expected = path;
            // A backslash counts as a separator unless something with that literal name exists, so
            // "sub\x.wav" is looked up as "sub/x.wav" here.
            if (expected.Find('\\') != wxNOT_FOUND && !wxFileName::Exists(expected)) {
                expected.Replace("\\", "/");
            }
            wxFileName fn(expected);
            // Just dots and the working folder are resolved. Tilde expansion is not asked for, so
            // "~/x.wav" stays a folder named "~" below the working folder.
            fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
            EXPECT_EQ(CMediaFile::FromStoredPath(path), fn.GetFullPath()) << s << " in " << cwd;
            // The file block's reader resolves it the same way.
            const std::string block = "audio_file {\n  m_id = 1\n  m_fullName = " + s +
                                      "\n  m_sampleRate = 48000\n  m_modifyDate = 5\n}\n";
            CFileReader reader("memory");
            reader.OpenFromBytes(block.data(), block.size());
            reader.SetFileVersion(54);
            CMediaFile media;
            ASSERT_EQ(media.Read(reader), kFileOk) << s;
            // Reading a file block must agree with the direct call, so both ways of resolving a
            // path are held to the same wxFileName result.
            EXPECT_EQ(media.GetFullName(), fn.GetFullPath()) << s << " read in " << cwd;
        }
    }
}

// Files saved on Windows carry "\" separators.
TEST_F(ProjectFileTest, BackslashSeparators)
{
    EXPECT_EQ(CMediaFile::FromStoredPath("Media\\a.wav"), wxString((m_dir / "Media" / "a.wav").string()));
    // Now a file with the backslash in its name exists, so the text is taken as that name and is
    // not split into folders.
    VaskTest::WriteText(m_dir / "odd\\name.wav", "x");
    EXPECT_EQ(CMediaFile::FromStoredPath("odd\\name.wav"), wxString((m_dir / "odd\\name.wav").string()));
}

TEST_F(ProjectFileTest, WritingUsesTheRunningApplicationAndClearsFlags)
{
    CProject project;
    // The sample's version text is swapped for another one, so that the text written later can be
    // told apart from the text that was read.
    ASSERT_EQ(ReadText(Replace(Fixture("v54.vsmpproj"), "v4.36_b1616", "v1.00_b1"), project), kFileOk);
    EXPECT_EQ(project.GetCreatedByProdVer(), "v1.00_b1");
    project.GetInstrument().SetParam(kInstRevision, CParamValue::Int(4));
    EXPECT_TRUE(project.IsModified());
    std::string text = WriteToText(project, m_dir / "w.vsmpproj");
    // Reading keeps the file's own version text, but saving replaces it with that of the running
    // application.
    EXPECT_NE(text.find("m_createdByProdVer = v4.36_b1616\n"), std::string::npos);
    EXPECT_FALSE(project.IsModified());
}
