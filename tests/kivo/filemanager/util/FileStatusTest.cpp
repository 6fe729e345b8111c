// Local files compared with a partition's files; questions answered by a scripted prompt.
#include <cstdint>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "tests/support/ScriptedPrompt.h"
#include "UtilTestModel.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/protocol/filetransfer/records/WireName.h"

using namespace Kivo::FileManager;
using namespace Kivo::FileManager::Util;
using namespace FmUtilTest;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

// Local times are set in whole seconds while instrument times are in milliseconds, so the cases
// multiply this by 1000 and shift the product to make the instrument's file older or newer.
constexpr int64_t kLocalSeconds = 1700000000;

// Common tail of the replace questions; the expected box texts are built by appending it.
const wxString kReplace = "\n\nDo you want to replace this file?";

// Holds both sides of a comparison: m_partition is the instrument's, m_files the local one. A test
// calls Setup first, since Instrument takes the partition index from the descriptor, then adds
// files to either side and asks Status, AskReplace or CmpFiles. Questions go to m_prompt, which
// gives the scripted answers and keeps every box shown.
class Comparison : public ::testing::Test {
protected:
    // A partition model of that index and name with the reply flags set.
    void Setup(int32_t index, const wxString& name, std::initializer_list<int> flags)
    {
        // Starts from a fresh descriptor, so flags of an earlier Setup do not linger. The
        // partition's files stay, which lets a test ask about the same files under other flags.
        SPartitionInfo info;
        info.m_index = index;
        info.m_name = name;
        // The lists hold flag numbers, not positions; ByteOfReplyFlag turns each one into its
        // index in m_flags.
        for (int flag : flags)
            info.m_flags[size_t(CFakeCommand::ByteOfReplyFlag(flag))] = true;
        m_partition.SetDescriptor(info);
    }

    // A local sample with its modification time; answers its checksum.
    uint32_t Local(const std::string& name, int64_t seconds = kLocalSeconds, const std::string& extra = "")
    {
        const wxString path = m_model.Write(name + ".vsmp4", "vsmp", 410, 0, extra);
        const wxDateTime when(static_cast<time_t>(seconds));
        // Must follow the write, which would otherwise leave the current time on the file. The two
        // null arguments leave the other file times alone.
        Kivo::FileSystem::SetFileTimes(path, nullptr, &when, nullptr);
        m_files.Add(path);
        // The checksum is read through a second file object rather than through the entry just
        // added to m_files, so the tested code has to do its own reading.
        return CLocalFile::Create(path)->GetMetaData()->GetCRC();
    }

    // Adds a file to the partition at the given location with 0 as the middle part. A checksum or
    // time of 0 is used where the case does not depend on it.
    void Instrument(int32_t location, const wxString& name, uint32_t crc, int64_t timeMs)
    {
        const int32_t partition = m_partition.GetDescriptor().m_index;
        m_partition.AddFile(CFakeCommand::MakeFile({partition, 0, location}, name, int32_t(crc), timeMs));
    }

    // index counts in the order in which the files were added to m_files. The answer is 0 when the
    // comparison was made, 1 when the local file is missing and 2 when it cannot be read.
    int32_t Status(uint32_t index, SFileStatus& status, wxString* name = nullptr)
    {
        return GetFileStatus(m_partition, m_files.At(index), status, name);
    }

    CUtilModel m_model;
    CPartition m_partition;
    CLocalFileCollection m_files;
    VaskTest::CScopedPrompt m_prompt;
};

TEST_F(Comparison, SameChecksumAndTimeStaysSilently)
{
    Setup(kSampLib, "Samp Lib", {8, 11});
    // The extra 999 ms vanish when the time is cut to seconds: 1700000000999 becomes 1700000000,
    // equal to the local time.
    Instrument(3, "Pad", Local("Pad"), kLocalSeconds * 1000 + 999);
    SFileStatus status;
    EXPECT_EQ(0, Status(0, status));
    EXPECT_EQ(uint32_t(SFileStatus::kOnInstrument), status.m_flags);
    EXPECT_EQ(SFileLocation(kSampLib, 0, 3), status.m_location);

    CLocalFileCollection toSend, differing;
    SCmpRes result;
    // 2 tells that no file is left to send. Even in the asking mode an identical file raises no
    // question, so the prompt needs no answers here.
    EXPECT_EQ(2, CmpFiles(m_partition, m_files, toSend, differing, ICommand::kReplaceAsk, result));
    EXPECT_EQ("The sample \"Pad\" already exists in instrument and will not be downloaded.", result.m_text);
    EXPECT_FALSE(result.m_prompted);
    EXPECT_TRUE(m_prompt.m_prompt.m_boxes.empty());
    EXPECT_EQ(0u, toSend.Size());
    EXPECT_EQ(0u, differing.Size());
}

TEST_F(Comparison, StatusFlags)
{
    // As the cases show, flag 8 turns on the comparison of times and flag 11 that of checksums; 12
    // makes the checksum part of a file's identity, but has no effect without 11.
    struct SCase {
        const char* what;
        std::initializer_list<int> flags;
        // An unset or negative time counts as earlier than any real one, so the local file is then
        // reported as newer.
        int64_t instrumentMs;
        bool sameChecksum;
        // Sum of bits: 1 on the instrument, 2 content differs, 4 local file older, 8 local file
        // newer. With flags 8 and 11, a local file 60 s newer gives 1 + 2 + 8 = 11 if the
        // checksums differ, but plain 1 if they agree: equal content overrides the time.
        uint32_t status;
    } cases[] = {
        {"times differ, checksums equal", {8, 11}, (kLocalSeconds - 60) * 1000, true, 1},
        {"times differ, checksums differ", {8, 11}, (kLocalSeconds - 60) * 1000, false, 1 | 2 | 8},
        {"local newer, no checksums", {8}, (kLocalSeconds - 60) * 1000, false, 1 | 8},
        {"local older, no checksums", {8}, (kLocalSeconds + 60) * 1000, false, 1 | 4},
        {"instrument time unset", {8}, Kivo::FileStream::kTimeUnset, true, 1 | 8},
        {"instrument time negative", {8}, -5000, true, 1 | 8},
        {"times not compared", {11}, (kLocalSeconds - 60) * 1000, true, 1},
        {"checksum identity, equal", {11, 12}, 0, true, 1},
        {"checksum identity, differs", {11, 12}, 0, false, 1 | 2},
        {"identity needs cacheable", {12}, 0, false, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are emptied for each case, because the case uses local index 0 and instrument
        // location 0 again.
        m_partition.ClearFiles();
        m_files.Clear();
        Setup(kSampLib, "Samp Lib", c.flags);
        const uint32_t crc = Local("Pad");
        // Flipping the lowest bit yields a checksum that is certain to differ from the local one.
        Instrument(0, "Pad", c.sameChecksum ? crc : crc ^ 1, c.instrumentMs);
        SFileStatus status;
        EXPECT_EQ(0, Status(0, status));
        EXPECT_EQ(c.status, status.m_flags);
    }
    // The piano partition's model does not compare times.
    m_partition.ClearFiles();
    m_files.Clear();
    Setup(kPiano, "Piano", {8});
    Local("Grand");
    // The instrument's time is 5 s against 1700000000 s locally. Were times compared, the status
    // would be 1 + 8 instead of 1.
    Instrument(0, "Grand", 0, 5000);
    SFileStatus status;
    EXPECT_EQ(0, Status(0, status));
    EXPECT_EQ(1u, status.m_flags);
}

TEST_F(Comparison, NamesAsTheInstrumentKeepsThem)
{
    Setup(kSampLib, "Samp Lib", {6});
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the b and e of the name would become part of it.
    Local("Pad \xC3\x9C" "ber");
    Local("Bell (2)");
    // The plus sign has to be matched by the minus in the instrument's Horn-Tuba.
    Local("Horn+Tuba");
    Local("Nothing");
    // Names from the instrument are Windows-1252 whatever the locale.
    Instrument(0, Kivo::Protocol::FileTransfer::FromWireName("Pad \xDC" "ber"), 0, 0);
    // Horn-Tuba and Bell (2) are stored in the opposite order to the local files, so a match by
    // position instead of by name would show.
    Instrument(1, "Horn-Tuba", 0, 0);
    Instrument(2, "Bell (2)", 0, 0);
    const struct {
        uint32_t file;
        uint32_t flags;
        // The name is filled in for unmatched files too: Nothing has status 0 and still comes back
        // with its name. The number in Bell (2) belongs to the name and is not stripped.
        wxString name;
    } cases[] = {{0, 1, wxString::FromUTF8("Pad \xC3\x9C" "ber")}, {1, 1, "Bell (2)"}, {2, 1, "Horn-Tuba"},
                 {3, 0, "Nothing"}};
    for (const auto& c : cases) {
        SFileStatus status;
        wxString name;
        EXPECT_EQ(0, Status(c.file, status, &name));
        EXPECT_EQ(c.flags, status.m_flags) << c.name;
        EXPECT_EQ(c.name, name);
    }
}

TEST_F(Comparison, DuplicateNames)
{
    // Without checksum identity nothing matches: every file is sent.
    Setup(kSampLib, "Samp Lib", {7});
    const uint32_t pad = Local("Pad");
    const uint32_t horn = Local("Horn");
    Instrument(0, "Pad", pad, 0);
    Instrument(1, "Horn", horn, 0);
    CLocalFileCollection toSend, differing;
    SCmpRes result;
    // The checksums are equal and the files would count as present under other flags, yet 0 is
    // returned and both go to toSend, without any summary.
    EXPECT_EQ(0, CmpFiles(m_partition, m_files, toSend, differing, ICommand::kReplaceAsk, result));
    EXPECT_EQ(2u, toSend.Size());
    EXPECT_EQ("", result.m_text);

    // With it, the first file of that name and checksum is the match.
    Setup(kSampLib, "Samp Lib", {7, 11, 12});
    // Horn now stands at locations 1, 2 and 3, the one at 2 with another checksum. The files added
    // before the second Setup are still there.
    Instrument(2, "Horn", horn ^ 1, 0);
    Instrument(3, "Horn", horn, 0);
    SFileStatus status;
    EXPECT_EQ(0, Status(1, status));
    EXPECT_EQ(1u, status.m_flags);
    EXPECT_EQ(SFileLocation(kSampLib, 0, 1), status.m_location);
    // With location 1 gone, the search has to pass over 2, whose name fits but whose checksum does
    // not, and end at 3.
    m_partition.DeleteFile({kSampLib, 0, 1});
    // Renewed so that the location found by the first call cannot satisfy the check below.
    status = SFileStatus();
    EXPECT_EQ(0, Status(1, status));
    EXPECT_EQ(SFileLocation(kSampLib, 0, 3), status.m_location);
}

// Follows one file through AskReplace: 0 means send, 2 stands for No and 3 for Cancel. Each change
// to the partition or its flags alters the reason that the question gives.
TEST_F(Comparison, ReplaceQuestions)
{
    VaskTest::CScriptedPrompt& prompt = m_prompt.m_prompt;
    Setup(kSampLib, "Samp Lib", {8});
    Local("Pad");
    // A minute older than the local file, which makes the question say that the local one is
    // newer.
    Instrument(0, "Pad", 0, (kLocalSeconds - 60) * 1000);
    SDownloadItem item;
    prompt.m_answers = {wxYES};
    EXPECT_EQ(0, AskReplace(m_partition, m_files.At(0), "Title", ICommand::kReplaceAsk, item));
    EXPECT_EQ(uint32_t(SDownloadItem::kSend | SDownloadItem::kReplace), item.m_flags);
    EXPECT_TRUE(item.m_asked);
    ASSERT_EQ(1u, prompt.m_boxes.size());
    EXPECT_EQ("The sample Pad does already exist in instrument. The file you are downloading is newer than the one in "
              "the instrument." + kReplace,
              prompt.m_boxes[0].m_text);
    EXPECT_EQ("Title", prompt.m_boxes[0].m_title);
    EXPECT_EQ(wxYES_NO | wxCANCEL | wxICON_QUESTION, prompt.m_boxes[0].m_style);

    m_partition.ClearFiles();
    Instrument(0, "Pad", 0, (kLocalSeconds + 60) * 1000);
    // An answer that is neither Yes nor No, such as wxOK, is treated like Cancel. None of the
    // three leaves a flag set on the item.
    for (const auto& [answer, code] : {std::pair{wxNO, 2}, std::pair{wxCANCEL, 3}, std::pair{wxOK, 3}}) {
        prompt.m_answers = {answer};
        item = SDownloadItem();
        EXPECT_EQ(code, AskReplace(m_partition, m_files.At(0), "Title", ICommand::kReplaceAsk, item));
        EXPECT_EQ(0u, item.m_flags);
    }
    EXPECT_TRUE(prompt.m_boxes.back().m_text.Contains("is older than the one"));

    // Times drop out and checksums decide: the instrument's Pad was added with checksum 0, which
    // differs from the local one, so the text speaks of content instead of age.
    Setup(kSampLib, "Samp Lib", {11, 12});
    prompt.m_answers = {wxYES};
    EXPECT_EQ(0, AskReplace(m_partition, m_files.At(0), "Title", ICommand::kReplaceAsk, item));
    EXPECT_EQ("The sample Pad does already exist in the instrument, but its content differs." + kReplace,
              prompt.m_boxes.back().m_text);

    // Other modes send differing files without asking.
    const size_t asked = prompt.m_boxes.size();
    item = SDownloadItem();
    EXPECT_EQ(0, AskReplace(m_partition, m_files.At(0), "Title", ICommand::kReplace, item));
    // 3 is kSend and kReplace together, the same flags that a Yes gives; m_asked is what tells the
    // two ways apart.
    EXPECT_EQ(3u, item.m_flags);
    EXPECT_FALSE(item.m_asked);
    EXPECT_EQ(asked, prompt.m_boxes.size());

    uint32_t flags = 0;
    // The answers are used up in order, one for each of the three calls below.
    prompt.m_answers = {wxYES, wxNO, wxCANCEL};
    EXPECT_EQ(0, AskYesNoCancel("Any?", "T", flags));
    EXPECT_EQ(3u, flags);
    EXPECT_EQ(2, AskYesNoCancel("Any?", "T", flags));
    EXPECT_EQ(3, AskYesNoCancel("Any?", "T", flags));
}

TEST_F(Comparison, CompareWithAnswers)
{
    VaskTest::CScriptedPrompt& prompt = m_prompt.m_prompt;
    Setup(kSampLib, "Samp Lib", {11, 12});
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        const uint32_t crc = Local(names[i]);
        // A, B and C get a differing checksum and D an equal one, so the first three raise a
        // question and D does not.
        Instrument(i, names[i], i == 3 ? crc : crc ^ 1, 0);
    }
    Local("New");
    CLocalFileCollection toSend, differing;
    SCmpRes result;
    // Three answers for five files: D is identical and New is not on the instrument, so neither is
    // asked about.
    prompt.m_answers = {wxYES, wxNO, wxNO};
    // One Yes or one new file is enough for 0, whatever was answered for the others.
    EXPECT_EQ(0, CmpFiles(m_partition, m_files, toSend, differing, ICommand::kReplaceAsk, result));
    EXPECT_TRUE(result.m_prompted);
    EXPECT_EQ(3, result.m_promptCount);
    ASSERT_EQ(2u, toSend.Size());
    EXPECT_EQ("A", toSend.At(0)->GetName());
    EXPECT_EQ("New", toSend.At(1)->GetName());
    // Files answered No stay on the instrument but are listed as differing.
    ASSERT_EQ(3u, differing.Size());
    // The list is A, B, C: a file answered Yes is in differing as well as in toSend.
    EXPECT_EQ("C", differing.At(2)->GetName());
    // The three are B and C, which were declined, and D, which is identical.
    EXPECT_EQ("3 samples already exist in instrument and will not be downloaded.", result.m_text);

    // Cancel stops at once with an empty result; the count is this comparison's own and a
    // result kept from the first one keeps its count.
    toSend.Clear();
    differing.Clear();
    const SCmpRes first = result;
    // A is declined and B cancelled, so C, D and New are not reached. The cancelled question
    // counts too, which makes two.
    prompt.m_answers = {wxNO, wxCANCEL};
    EXPECT_EQ(3, CmpFiles(m_partition, m_files, toSend, differing, ICommand::kReplaceAsk, result));
    EXPECT_EQ(2, result.m_promptCount);
    EXPECT_EQ(3, first.m_promptCount);
    EXPECT_EQ("", result.m_text);
    // After a cancel m_prompted is false although questions were shown; m_promptCount is the
    // member that still tells of them.
    EXPECT_FALSE(result.m_prompted);
    EXPECT_EQ(0u, toSend.Size());
    // The one entry is A, listed when it was declined; B, where the cancel came, is not added.
    EXPECT_EQ(1u, differing.Size());
}

TEST_F(Comparison, SummaryUsesTheInstrumentsNameAndTheNounOfThePartition)
{
    // No flag is set, so neither times nor checksums are compared and the name alone makes a file
    // count as present.
    Setup(kPiano, "Piano", {});
    for (const char* name : {"Grand", "Upright", "Felt"}) {
        m_files.Add(m_model.WritePlain(std::string(name) + ".vpno"));
        // The current file count serves as the next location, giving 0, 1 and 2.
        Instrument(int32_t(m_partition.GetFileCount()), name, 0, 0);
    }
    CLocalFileCollection toSend, differing;
    SCmpRes result;
    EXPECT_EQ(2, CmpFiles(m_partition, m_files, toSend, differing, ICommand::kReplaceAsk, result));
    EXPECT_EQ("3 pianos already exist in instrument and will not be downloaded.", result.m_text);

    CLocalFileCollection one;
    one.AddRef(m_files.At(0));
    // For a single file the summary changes from a count to the quoted name.
    EXPECT_EQ(2, CmpFiles(m_partition, one, toSend, differing, ICommand::kReplaceAsk, result));
    EXPECT_EQ("The piano \"Grand\" already exists in instrument and will not be downloaded.", result.m_text);

    // An empty selection gives the same 2 as one where everything is present; the empty text
    // distinguishes them.
    EXPECT_EQ(2, CmpFiles(m_partition, CLocalFileCollection(), toSend, differing, ICommand::kReplaceAsk, result));
    EXPECT_EQ("", result.m_text);
    EXPECT_EQ(0u, toSend.Size());
}

TEST_F(Comparison, MissingAndUnreadableLocalFiles)
{
    Setup(kSampLib, "Samp Lib", {11, 12});
    // Only the path is added; no file is ever written there.
    m_files.Add(m_model.m_dir.Path().string() + "/Gone.vsmp4");
    SFileStatus status;
    EXPECT_EQ(1, Status(0, status));
    EXPECT_EQ("Local file does not exist", status.m_text);
    SDownloadItem item;
    // A missing file does not stop AskReplace: it returns 0 and marks the item with kSend and
    // kReplace.
    EXPECT_EQ(0, AskReplace(m_partition, m_files.At(0), "Download", ICommand::kReplaceAsk, item));
    EXPECT_EQ(3u, item.m_flags);

    // This file exists but is empty, so it has no header to read. Status gives 2 for it, which
    // AskReplace and CmpFiles turn into 7.
    m_files.Add(m_model.WritePlain("Raw.vsmp4", ""));
    status = SFileStatus();
    EXPECT_EQ(2, Status(1, status));
    EXPECT_TRUE(status.m_text.StartsWith("Unable to open file Raw.vsmp4")) << status.m_text;
    item = SDownloadItem();
    EXPECT_EQ(7, AskReplace(m_partition, m_files.At(1), "Download", ICommand::kReplaceAsk, item));
    EXPECT_EQ(0u, item.m_flags);
    CLocalFileCollection toSend, differing;
    SCmpRes result;
    EXPECT_EQ(7, CmpFiles(m_partition, m_files, toSend, differing, ICommand::kReplaceAsk, result));
    // The files are taken in order: Gone was already put in toSend when Raw ended the comparison.
    EXPECT_EQ(1u, toSend.Size());
}

// Where the checksum's open tells whether the file is there, a file that is not (or a
// folder of its name) is missing however it is asked, and nothing of the failed open is
// kept: written afterwards, the file is read and compared. A file whose header was read
// before and that is gone since is missing as well.
TEST_F(Comparison, MissingWhateverWasReadBefore)
{
    Setup(kSampLib, "Samp Lib", {11, 12});
    const std::filesystem::path dir = m_model.m_dir.Path();
    m_files.Add((dir / "Later.vsmp4").string());
    // A folder with a sample's name can be found on disk but not opened as a file, and must count
    // as missing.
    std::filesystem::create_directory(dir / "Folder.vsmp4");
    m_files.Add((dir / "Folder.vsmp4").string());
    const wxString gone = m_model.Write("Gone.vsmp4", "vsmp", 410, 0);
    m_files.Add(gone);
    // Makes the entry read its header while the file still exists, so that the removal below
    // leaves it holding data of a vanished file.
    ASSERT_NE(nullptr, m_files.At(2)->GetMetaData());
    ASSERT_TRUE(std::filesystem::remove(gone.utf8_string()));
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(m_files.At(i)->GetFullName());
        SFileStatus status;
        EXPECT_EQ(1, Status(i, status));
        EXPECT_EQ("Local file does not exist", status.m_text);
        EXPECT_EQ(0u, status.m_flags);
    }
    // The failed open must not leave metadata behind, or the file written next to the same path
    // would not be read afresh.
    EXPECT_FALSE(m_files.At(0)->HasMetaData());

    const wxString later = m_model.Write("Later.vsmp4", "vsmp", 410, 0);
    // Read through a separate object, so entry 0 is still unread when Status is called.
    const uint32_t crc = CLocalFile::Create(later)->GetMetaData()->GetCRC();
    Instrument(5, "Later", crc, 0);
    SFileStatus status;
    EXPECT_EQ(0, Status(0, status));
    EXPECT_EQ(uint32_t(SFileStatus::kOnInstrument), status.m_flags);
    EXPECT_EQ(SFileLocation(kSampLib, 0, 5), status.m_location);
}

// Needs no Setup, as the functions take the instrument's file itself and not its partition.
TEST_F(Comparison, Times)
{
    Local("Pad");
    const struct {
        int64_t instrumentSeconds;
        // hourShift holds for a difference of whole hours up to a day, zero included: 3600 s and
        // 86400 s qualify, 1800 s is no whole hour and 90000 s is 25 hours.
        bool same, hourShift;
        // 0 means equal, 1 the instrument's file is older, 2 it is newer.
        int32_t order;
    } cases[] = {
        {kLocalSeconds, true, true, 0},           {kLocalSeconds - 3600, false, true, 1},
        {kLocalSeconds + 3600, false, true, 2},   {kLocalSeconds - 90000, false, false, 1},
        {kLocalSeconds + 86400, false, true, 2},  {kLocalSeconds - 1800, false, false, 1},
        {kLocalSeconds + 90000, false, false, 2},
    };
    for (const auto& c : cases) {
        // The added 500 ms must not disturb any result, since both sides are compared in whole
        // seconds.
        const CFile file = CFakeCommand::MakeFile({kSampLib, 0, 0}, "Pad", 0, c.instrumentSeconds * 1000 + 500);
        // Starts at a value that is no valid order, so a call that fails to set it is noticed.
        int32_t order = -1;
        EXPECT_EQ(c.same, CompareModificationTimes(file, m_files.At(0), &order)) << c.instrumentSeconds;
        EXPECT_EQ(c.order, order);
        EXPECT_EQ(c.hourShift, IsHourShift(file, m_files.At(0))) << c.instrumentSeconds - kLocalSeconds;
    }

    const struct {
        // Milliseconds are cut to seconds, so 999 gives 0. Negative times give -1, and so do those
        // from 2147483647 s upward: 2147483646999 is the last millisecond that still converts.
        int64_t ms, seconds;
    } seconds[] = {{0, 0},
                   {999, 0},
                   {-1, -1},
                   {Kivo::FileStream::kTimeUnset, -1},
                   {2147483646999, 2147483646},
                   {2147483647000, -1},
                   {std::numeric_limits<int64_t>::max(), -1}};
    for (const auto& s : seconds)
        EXPECT_EQ(s.seconds, TimeToSeconds(s.ms)) << s.ms;
}

}  // namespace
