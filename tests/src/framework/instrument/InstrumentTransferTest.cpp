// Sending a generated file to the instrument and browsing its samples, against a scripted
// file manager: the step machine, its reports, its boxes and the delete dialog's answers.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "kivo/app/Services.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "project/ManagerServices.h"
#include "src/framework/instrument/DeleteDialogSeam.h"
#include "src/framework/instrument/DeleteDialogState.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "src/framework/instrument/TransferLink.h"
#include "tests/support/FakeFileManager.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

namespace {

using Log = std::vector<std::string>;

using Kivo::FileManager::ICommand;
using Kivo::Protocol::FileTransfer::SFileLocation;

// Runs CInstrumentTransfer by hand: a test starts a transfer, compares the commands it sent, then
// calls TransferCompleted itself to play the end of a command sequence, so that the steps can be
// checked one at a time. The fakes write commands, reports, dialogs and cursor changes as text
// lines, and the fixture's Calls and Reports hand over and empty two of these logs between checks.
// The tests at the end check the category list and the delete dialog's arithmetic without a
// transfer. kSampLib has to stay equal to the index at which CFakeLink answers "Samp Lib".
constexpr int32_t kSampLib = 2;

// Both callbacks write to one log, so a test also checks their order: a cancelled sequence must
// give its "cancelled" line before the "result 1" line. In the expected values kind 0 goes with
// success, 1 with a cancelled sequence, and 2 with a failure or a declined dialog.
class CRecordingDownloader : public IDownloader {
public:
    void OnTransferResult(int kind, const wxString& text) override
    {
        m_log.push_back("result " + std::to_string(kind) + " " + text.ToStdString());
    }
    void OnTransferCancelled(int32_t result, int32_t a, int32_t b) override
    {
        m_log.push_back("cancelled " + std::to_string(result) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    std::vector<std::string> m_log;
};

// The space check is a method of the link while the commands go to m_fm. Logging both in
// m_fm.m_calls keeps them in one sequence, which lets a test prove that the check comes before the
// download.
class CFakeLink : public ITransferLink {
public:
    bool IsIdle() const override { return m_idle; }
    // Takes the next scripted answer, or 0 once the queue is empty. With m_space =
    // {kFileSystemFull} the first check is refused and the one after the deletion passes.
    // missingBlocks is set on each call, also when the answer is 0.
    int32_t CheckDownloadSpace(const Kivo::FileManager::CLocalFileRef&, const SFileLocation& location, int32_t replace,
                               int32_t& missingBlocks) override
    {
        m_fm.m_calls.push_back("CheckDownloadSpace " + PMTest::Loc(location) + " " + std::to_string(replace));
        missingBlocks = m_missing;
        if (m_space.empty())
            return 0;
        const int32_t answer = m_space.front();
        m_space.pop_front();
        return answer;
    }
    // "Samp Lib" stands at index 2, the value of kSampLib. An index outside 0..2 gives an empty
    // name instead of reading past the array.
    wxString GetPartitionName(int32_t partition) override
    {
        const char* names[] = {"Program", "Style", "Samp Lib"};
        return partition >= 0 && partition < 3 ? names[partition] : "";
    }
    int32_t GetFileTransferVersion() const override { return m_version; }
    Kivo::FileManager::ICommandEx& GetCommand() override { return m_fm; }

    PMTest::CFakeFileManager m_fm;
    bool m_idle = true;
    // Version 4 lets a finished download go on to the select step; SelectionOutcomes sets 3 to get
    // a success without focus.
    int32_t m_version = 4;
    int32_t m_missing = 0;
    std::deque<int32_t> m_space;  // CheckDownloadSpace's answers in turn; 0 after them
};

// Logs what the dialog was asked for, so a test can tell a forced deletion ("full", with the
// blocks required) from browsing ("browse", with 0 blocks). The default answer is Cancel, so a
// test that wants files deleted must set both m_answer and m_selection.
class CFakeDialogs : public IDeleteDialogFactory {
public:
    int ShowDeleteDialog(Kivo::FileManager::ICommandEx&, int32_t partition, int32_t requiredBlocks, bool browse,
                         Kivo::FileManager::TLocations& selection) override
    {
        m_asked.push_back("dialog " + std::to_string(partition) + " " + std::to_string(requiredBlocks) +
                          (browse ? " browse" : " full"));
        // Cancel leaves the caller's selection as it was; the scripted locations are handed over
        // only with OK.
        if (m_answer == wxID_OK)
            selection = m_selection;
        return m_answer;
    }
    int m_answer = wxID_CANCEL;
    Kivo::FileManager::TLocations m_selection;
    std::vector<std::string> m_asked;
};

// The cursor states the transfer sets, in order.
class CCursorShell : public Project::CNullAppShell {
public:
    void SetCursorIdle(bool idle) override
    {
        // The base class still gets the call, so the log is added to its behaviour and does not
        // replace it.
        CNullAppShell::SetCursorIdle(idle);
        m_log.push_back(idle ? "standard" : "hourglass");
    }
    std::vector<std::string> m_log;
};

class InstrumentTransfer : public testing::Test {
protected:
    InstrumentTransfer()
    {
        // Three partitions match the three names CFakeLink knows. The count is set before
        // AttachLink so that the sample library is already there when the link is attached.
        m_link.m_fm.m_partitionCount = 3;
        // The sample library's model as a view that follows it leaves it: read.
        m_link.m_fm.m_partition.SetValid(true);
        m_link.m_fm.m_partition.SetSynchronised(true);
        m_transfer.AttachLink(&m_link);
    }

    // Puts the file straight into the model, without a command, so nothing shows up in Calls.
    // Tests use it both for a copy that was there before and for the file a finished download has
    // left, since TransferCompleted only reports an end.
    void AddInstrumentFile(int32_t bank, int32_t location, const wxString& name)
    {
        Kivo::Protocol::FileTransfer::CFile file(SFileLocation(kSampLib, bank, location), name, 0, 1000,
                                                 Kivo::FileStream::CTag("vsmp"), 0, 0, 0, 1, 0);
        m_link.m_fm.m_partition.AddFile(file);
    }

    // A generated file whose header names bank.
    wxString WriteGenerated(const std::string& name, int32_t bank)
    {
        const std::filesystem::path path = m_dir / (name + ".vsmp4");
        const uint8_t payload[16] = {};
        Kivo::FileStream::CMetaData meta(bank, 0, wxString(name), -1, int32_t(sizeof payload),
                                         Kivo::FileStream::CTag("vsmp"), 0, 8, 0);
        Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
        out.Write(payload, sizeof payload);
        // Closed before the path is returned, so that the transfer opens a finished file.
        out.Close();
        return wxString(path.string());
    }

    // Hands the log over and leaves it empty, so the next comparison sees only newer commands. A
    // bare Calls() or Reports() statement just drops lines that are not compared; without it they
    // would turn up in the next check.
    std::vector<std::string> Calls() { return std::exchange(m_link.m_fm.m_calls, {}); }
    std::vector<std::string> Reports() { return std::exchange(m_downloader.m_log, {}); }

    VaskTest::CScratchDir m_dir;
    CCursorShell m_shell;
    // The guard refers to m_shell, so it is declared after it and destroyed before it.
    Kivo::TScopedService<Project::IAppShell> m_shellGuard{m_shell};
    CFakeLink m_link;
    CRecordingDownloader m_downloader;
    VaskTest::CScriptedPrompt m_prompt;
    CFakeDialogs m_dialogs;
    // Holds pointers to the downloader, the prompt and the dialogs, and is attached to m_link.
    // Being declared last, it is destroyed first, while all of them still exist.
    CInstrumentTransfer m_transfer{&m_downloader, &m_prompt, &m_dialogs};
};



// With no copy on the instrument the target is 2.-1.-1: the partition is known, bank and location
// are left open. The end of the download sends SetFocus and reports nothing yet; success is
// reported only when the selection has ended too.
TEST_F(InstrumentTransfer, NewFileIsSentThenSelected)
{
    const wxString path = WriteGenerated("Piano_Grand_Warm1.23", 0);
    EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(path));
    EXPECT_EQ(CInstrumentTransfer::kStepDownload, m_transfer.GetStep());
    EXPECT_EQ((Log{"CheckDownloadSpace 2.-1.-1 1", "DownloadFiles 2.-1.-1 1"}), Calls());

    // The instrument now holds it.
    AddInstrumentFile(0, 5, "Piano_Grand_Warm1.23");
    m_transfer.TransferCompleted(0, 0, 0);
    EXPECT_EQ(CInstrumentTransfer::kStepSelect, m_transfer.GetStep());
    EXPECT_EQ((Log{"SetFocus 2.0.5"}), Calls());
    EXPECT_TRUE(Reports().empty());
    m_transfer.TransferCompleted(0, 0, 0);
    EXPECT_EQ((Log{"result 0 Success"}), Reports());
    EXPECT_EQ(CInstrumentTransfer::kStepNone, m_transfer.GetStep());
}

// With nobody having read the sample library, its model is read first (its copies and free
// memory would otherwise be unknown, and a new file never fit); the download follows that
// read's end, or the transfer ends with it.
TEST_F(InstrumentTransfer, UnreadPartitionIsReadFirst)
{
    // readEnd is the result given to TransferCompleted for the read: 0 ended well, 1 failed, 2
    // cancelled. calls, reports and step are what must follow that end. The third row shows that a
    // stale list forces a read even if the model is valid and synchronised.
    const struct {
        const char* name;
        bool valid, synchronised, stale;
        int32_t readEnd;
        Log calls;
        Log reports;
        int step;
    } cases[] = {
        {"never read, read ends well", false, false, false, 0,
         {"CheckDownloadSpace 2.-1.-1 1", "DownloadFiles 2.-1.-1 1"}, {}, CInstrumentTransfer::kStepDownload},
        {"described but not listed", true, false, false, 0,
         {"CheckDownloadSpace 2.-1.-1 1", "DownloadFiles 2.-1.-1 1"}, {}, CInstrumentTransfer::kStepDownload},
        {"stale file list", true, true, true, 0,
         {"CheckDownloadSpace 2.-1.-1 1", "DownloadFiles 2.-1.-1 1"}, {}, CInstrumentTransfer::kStepDownload},
        {"read fails", false, false, false, 1, {},
         {"result 2 Download failed: the instrument's sample library could not be read"}, CInstrumentTransfer::kStepNone},
        {"read cancelled", false, false, false, 2, {},
         {"cancelled 2 0 0", "result 1 Download failed: the instrument's sample library could not be read"},
         CInstrumentTransfer::kStepNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three flags are set again for each row because the model is shared by all rows and
        // keeps what the row before left.
        m_link.m_fm.m_partition.SetValid(c.valid);
        m_link.m_fm.m_partition.SetSynchronised(c.synchronised);
        if (c.stale)
            m_link.m_fm.m_partition.MarkFileListStale();
        else
            m_link.m_fm.m_partition.ClearFileListStale();
        EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(WriteGenerated("Tone", 0)));
        EXPECT_EQ(CInstrumentTransfer::kStepReadThenDownload, m_transfer.GetStep());
        EXPECT_EQ((Log{"GetPartitionState 2"}), Calls()) << "nothing is sent before the read ends";
        m_transfer.TransferCompleted(c.readEnd, 0, 0);
        EXPECT_EQ(c.calls, Calls());
        EXPECT_EQ(c.reports, Reports());
        EXPECT_EQ(c.step, m_transfer.GetStep());
        m_transfer.TransferCompleted(1, 0, 0);  // ends whatever followed
        // In the rows that reached the download, the failing end above adds a report; dropping it
        // lets the next row start with an empty log.
        Reports();
    }
}

TEST_F(InstrumentTransfer, SelectionOutcomes)
{
    // The first three rows end the download well and differ in the selection; the last two end it
    // badly, so no selection follows. version decides whether focus is supported, focusAnswer is
    // what SetFocus returns at once, and completion is the result of the download.
    const struct {
        const char* name;
        int32_t version;
        bool onInstrument;
        int32_t focusAnswer;
        int32_t completion;
        Log expected;
    } cases[] = {
        {"old protocol: no focus", 3, true, 0, 0, {"result 0 Success, but no focus since not supported"}},
        {"not found after the download", 4, false, 0, 0, {"result 2 Select failed: Cannot find downloaded instrument"}},
        {"focus refused", 4, true, 4, 0, {"result 2 Select failed: Generic error"}},
        {"download failed", 4, true, 0, 1, {"result 2 Download failed"}},
        {"download cancelled", 4, true, 0, 2, {"cancelled 2 7 9", "result 1 Download failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_link.m_fm.m_partition.ClearFiles();
        m_link.m_version = c.version;
        m_link.m_fm.m_answers["SetFocus"] = c.focusAnswer;
        ASSERT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(WriteGenerated("Tone", 0)));
        // The file is added only after the start. Were it there before, TransferDownload would
        // take it for an older copy and begin with a deletion instead of the download.
        if (c.onInstrument)
            AddInstrumentFile(0, 1, "Tone");
        // 7 and 9 are arbitrary: the cancelled row must pass them on to OnTransferCancelled
        // unchanged and in this order.
        m_transfer.TransferCompleted(c.completion, 7, 9);
        EXPECT_EQ(c.expected, Reports());
        EXPECT_EQ(CInstrumentTransfer::kStepNone, m_transfer.GetStep());
        Calls();
    }
}

// An older copy (by name, or by the same name parts and version) is deleted first; the new
// file goes to its place when it belongs to the same bank.
TEST_F(InstrumentTransfer, OlderCopyIsReplaced)
{
    // The old copy lies at 1:4. A file whose header names bank 1 goes to 2.1.4, the place set
    // free; one that names bank 0 or 3 goes to 2.-1.-1, with no place fixed. 1.21 counts as a copy
    // of 1.23 because the name parts and the major number agree.
    const struct {
        const char* name;
        const char* onInstrument;
        int32_t generatedBank;
        const char* target;
    } cases[] = {
        {"by name, same bank", "Piano_Grand_Warm1.23", 1, "2.1.4"},
        {"by name, other bank", "Piano_Grand_Warm1.23", 0, "2.-1.-1"},
        {"by version, same bank", "Piano_Grand_Warm1.21", 1, "2.1.4"},
        {"by version, other bank", "Piano_Grand_Warm1.21", 3, "2.-1.-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_link.m_fm.m_partition.ClearFiles();
        AddInstrumentFile(1, 4, c.onInstrument);
        const wxString path = WriteGenerated("Piano_Grand_Warm1.23", c.generatedBank);
        EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(path));
        EXPECT_EQ(CInstrumentTransfer::kStepDeleteThenDownload, m_transfer.GetStep());
        EXPECT_EQ((Log{"Delete [2.1.4]"}), Calls());
        m_transfer.TransferCompleted(0, 0, 0);
        EXPECT_EQ(CInstrumentTransfer::kStepDownload, m_transfer.GetStep());
        const std::string target = c.target;
        EXPECT_EQ((Log{"CheckDownloadSpace " + target + " 1", "DownloadFiles " + target + " 1"}), Calls());
        // Ending the download with a failure brings the step back to none, so the next row can
        // start a new transfer.
        m_transfer.TransferCompleted(1, 0, 0);
        Reports();
    }
    // A different major version is no copy.
    m_link.m_fm.m_partition.ClearFiles();
    AddInstrumentFile(1, 4, "Piano_Grand_Warm2.21");
    SFileLocation found;
    EXPECT_FALSE(m_transfer.FindCopyByVersion("/x/Piano_Grand_Warm1.23.vsmp4", found));
    EXPECT_FALSE(m_transfer.FindCopyByName("/x/piano_grand_warm2.21.vsmp4", found)) << "names are case-sensitive";
}

TEST_F(InstrumentTransfer, UnchangedFileIsOnlySelected)
{
    // The answer stays for the whole test, so both downloads below are told that the instrument is
    // up to date.
    m_link.m_fm.m_answers["DownloadFiles"] = ICommand::kUpToDate;
    const wxString path = WriteGenerated("Tone", 0);
    AddInstrumentFile(0, 2, "Tone");
    EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(path));
    EXPECT_EQ((Log{"Delete [2.0.2]"}), Calls()) << "the copy of the same name goes first";
    // The deletion is only logged and the model still lists "Tone" at 0:2. That is why the
    // selection after the refused download finds it there and sends SetFocus 2.0.2.
    m_transfer.TransferCompleted(0, 0, 0);
    EXPECT_EQ((Log{"CheckDownloadSpace 2.0.2 1", "DownloadFiles 2.0.2 1", "SetFocus 2.0.2"}), Calls())
        << "up to date: selected at once";
    EXPECT_EQ(CInstrumentTransfer::kStepSelect, m_transfer.GetStep());
    m_transfer.TransferCompleted(0, 0, 0);
    EXPECT_EQ((Log{"result 0 Success"}), Reports());

    m_link.m_fm.m_partition.ClearFiles();
    // kAlreadyThere only says that no download was needed. The selection tried after it finds no
    // file in the emptied model, and that failure shows in the report alone.
    EXPECT_EQ(CInstrumentTransfer::kAlreadyThere, m_transfer.TransferDownloadTo(path, SFileLocation(kSampLib, -1, -1)));
    EXPECT_EQ((Log{"result 2 Select failed: Cannot find downloaded instrument"}), Reports());
}

TEST_F(InstrumentTransfer, BusyInstrument)
{
    m_link.m_idle = false;
    EXPECT_EQ(CInstrumentTransfer::kFailed, m_transfer.TransferDownload(WriteGenerated("Tone", 0)));
    EXPECT_EQ((Log{"result 2 Download failed: Instrument is busy"}), Reports());
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Unable to download the generated file: Instrument is busy", m_prompt.m_boxes[0].m_text);
    EXPECT_EQ("Download Failed", m_prompt.m_boxes[0].m_title);
    EXPECT_EQ(0, m_prompt.m_boxes[0].m_style & wxICON_MASK) << "no icon";
    // The cursor turns to standard for the message box and then back to the hourglass, in that
    // order.
    EXPECT_EQ((Log{"standard", "hourglass"}), m_shell.m_log);
    EXPECT_TRUE(Calls().empty()) << "nothing is sent";

    EXPECT_EQ(CInstrumentTransfer::kFailed, m_transfer.TransferBrowse());
    EXPECT_EQ((Log{"result 2 Browse failed: Instrument is busy"}), Reports());
    // Unlike Reports, m_boxes is not emptied between checks, so the box from browsing is the
    // second one, at index 1.
    ASSERT_EQ(2u, m_prompt.m_boxes.size());
    EXPECT_EQ("Instrument is busy", m_prompt.m_boxes[1].m_text);
    EXPECT_EQ("Browse Failed", m_prompt.m_boxes[1].m_title);
}

// A full memory offers the delete dialog; any other refusal fails without it.
TEST_F(InstrumentTransfer, MemoryCheckAnswers)
{
    const wxString path = WriteGenerated("Tone", 0);
    const SFileLocation target(kSampLib, -1, -1);

    // The missing blocks reported by the space check must reach the dialog as its required blocks:
    // 12 here gives "dialog 2 12 full".
    m_link.m_missing = 12;
    m_link.m_space = {ICommand::kFileSystemFull};
    EXPECT_EQ(CInstrumentTransfer::kCancelled, m_transfer.TransferDownloadTo(path, target));
    EXPECT_EQ((Log{"dialog 2 12 full"}), m_dialogs.m_asked);
    EXPECT_EQ((Log{"result 2 Sample memory is full"}), Reports());
    EXPECT_EQ((Log{"standard", "hourglass"}), m_shell.m_log);

    // OK deletes the chosen files, then the memory is checked again.
    m_dialogs.m_answer = wxID_OK;
    m_dialogs.m_selection = {SFileLocation(kSampLib, 0, 1), SFileLocation(kSampLib, 0, 3)};
    // Only the first check is refused. After the deletion the queue is empty, the second check
    // answers 0, and the download goes out to the same target.
    m_link.m_space = {ICommand::kFileSystemFull};
    Calls();
    EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(path));
    EXPECT_EQ(CInstrumentTransfer::kStepDeleteThenDownload, m_transfer.GetStep());
    EXPECT_EQ((Log{"CheckDownloadSpace 2.-1.-1 1", "Delete [2.0.1 2.0.3]"}), Calls());
    m_transfer.TransferCompleted(0, 0, 0);
    EXPECT_EQ((Log{"CheckDownloadSpace 2.-1.-1 1", "DownloadFiles 2.-1.-1 1"}), Calls());
    EXPECT_EQ(CInstrumentTransfer::kStepDownload, m_transfer.GetStep());
    m_transfer.TransferCompleted(1, 0, 0);
    Reports();

    // The dialog would still answer OK with two files chosen, so opening it for one of these codes
    // would start a deletion. The empty m_asked proves that only a full memory leads to the
    // dialog.
    for (int32_t code : {ICommand::kFileExists, ICommand::kLocalFileError, ICommand::kBadChecksum,
                         ICommand::kUnsupportedVersion}) {
        SCOPED_TRACE(code);
        m_dialogs.m_asked.clear();
        m_link.m_space = {code};
        EXPECT_EQ(CInstrumentTransfer::kFailed, m_transfer.TransferDownloadTo(path, target));
        EXPECT_TRUE(m_dialogs.m_asked.empty());
        EXPECT_EQ((Log{"result 2 Download failed: " + m_link.m_fm.GetResultText(code).ToStdString()}), Reports());
    }
}

// A deletion that fails or is cancelled ends the transfer with a report.
TEST_F(InstrumentTransfer, DeletionBeforeDownloadEnds)
{
    // The text names the deletion, the step that was pending, and not the download that should
    // have followed. Result 2 is told twice: first as cancelled, then as a result of kind 1.
    const struct {
        int32_t result;
        Log expected;
    } cases[] = {
        {1, {"result 2 Delete failed"}},
        {2, {"cancelled 2 0 0", "result 1 Delete failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_link.m_fm.m_partition.ClearFiles();
        AddInstrumentFile(0, 4, "Tone");
        ASSERT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(WriteGenerated("Tone", 0)));
        m_transfer.TransferCompleted(c.result, 0, 0);
        EXPECT_EQ(c.expected, Reports());
        EXPECT_EQ(CInstrumentTransfer::kStepNone, m_transfer.GetStep());
    }
    // A deletion refused at once.
    m_link.m_fm.m_answers["Delete"] = ICommand::kGenericError;
    // "Tone" from the last row is still in the model, so this transfer also begins with a
    // deletion. Its refusal is returned by the call itself as kFailed, with the reason in the
    // report, and no TransferCompleted is needed.
    EXPECT_EQ(CInstrumentTransfer::kFailed, m_transfer.TransferDownload(WriteGenerated("Tone", 0)));
    EXPECT_EQ((Log{"result 2 Delete failed: Generic error"}), Reports());
}

TEST_F(InstrumentTransfer, Browse)
{
    EXPECT_EQ(CInstrumentTransfer::kCancelled, m_transfer.TransferBrowse());
    EXPECT_EQ((Log{"dialog 2 0 browse"}), m_dialogs.m_asked);
    EXPECT_EQ((Log{"result 2 Browse/Delete Cancel"}), Reports());

    m_dialogs.m_answer = wxID_OK;
    m_dialogs.m_selection = {SFileLocation(kSampLib, 0, 1)};
    // The scripted OK and selection serve both rounds. A deletion made from browsing has nothing
    // after it, so its end is reported at once: 0 as success, 1 as a failed deletion.
    for (int32_t result : {0, 1}) {
        Calls();
        EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferBrowse());
        EXPECT_EQ(CInstrumentTransfer::kStepBrowseDelete, m_transfer.GetStep());
        EXPECT_EQ((Log{"Delete [2.0.1]"}), Calls());
        m_transfer.TransferCompleted(result, 0, 0);
        EXPECT_EQ((Log{result == 0 ? "result 0 Success" : "result 2 Delete failed"}), Reports());
    }
}

TEST_F(InstrumentTransfer, AttachFindsPartitions)
{
    CInstrumentTransfer transfer(&m_downloader, &m_prompt, &m_dialogs);
    CFakeLink link;
    link.m_fm.m_partitionCount = 3;
    Kivo::FileManager::SPartitionInfo info;
    info.m_name = "Program";
    // Gives the model the name "Program", so that the refresh flag, still false before the attach,
    // can be seen to change because of AttachLink.
    link.m_fm.m_partition.SetDescriptor(info);
    EXPECT_FALSE(link.m_fm.m_partition.GetRefreshFlag());
    transfer.AttachLink(&link);
    EXPECT_TRUE(link.m_fm.m_partition.GetRefreshFlag());
    EXPECT_EQ(kSampLib, transfer.GetPartition());
    EXPECT_TRUE(transfer.IsInstrumentAvailable());
    link.m_fm.m_available = false;
    EXPECT_FALSE(transfer.IsInstrumentAvailable());
    // link is declared after transfer and so is destroyed first; detaching lets go of it before
    // that. With nothing attached, the question about the instrument must still be answered with
    // false.
    transfer.DetachManager();
    EXPECT_FALSE(transfer.IsInstrumentAvailable());
}

TEST(SoundCategoryList, NamesAndIndexes)
{
    wxArrayString names;
    // Shows that the list is emptied before it is filled: if the names were appended, there would
    // be 27 entries and "stale" would be the first.
    names.Add("stale");
    CInstrumentTransfer::GetSoundCategoryNameList(names);
    ASSERT_EQ(26u, names.size());
    EXPECT_EQ("Strings Ensemble", names[0]);
    EXPECT_EQ("Strings Solo", names[1]);
    EXPECT_EQ("Brass Ensemble", names[2]);
    EXPECT_EQ("Misc", names[23]);
    EXPECT_EQ("User", names[24]);
    EXPECT_EQ("Undefined", names[25]);
    // A value without an entry, whether in the first or the second argument, gives -1 and not a
    // usable index.
    EXPECT_EQ(-1, CInstrumentTransfer::GetSoundCategoryListIndex(77, 0));
    EXPECT_EQ(-1, CInstrumentTransfer::GetSoundCategoryListIndex(0, 200));
}

}  // namespace

// The dialog's arithmetic: blocks by ceiling, sizes in 64 bits, the Delete rules.

namespace {

// Shows sizes as plain byte counts so that large values can be read back exactly.
class CBytes : public Kivo::FileManager::View::IFormatter {
public:
    wxString FormatLocation(uint32_t) const override { return {}; }
    wxString FormatCategory(uint32_t) const override { return {}; }
    wxString FormatName(const wxString&) const override { return {}; }
    wxString FormatInfo(const wxString&) const override { return {}; }
    wxString FormatVersion(uint32_t) const override { return {}; }
    // The cast makes the argument match %llu, since uint64_t is unsigned long on some platforms.
    wxString FormatSize(uint64_t bytes) const override { return wxString::Format("%llu", (unsigned long long)bytes); }
};

TEST(DeleteDialogState, Blocks)
{
    // The second argument is added to the file size before rounding up: 2000 + 64 = 2064 needs 3
    // blocks of 1024. 960 + 64 fills exactly one block, and one byte more takes a second.
    EXPECT_EQ(3u, DeleteDialog::FileBlocks(2000, 64, 1024));
    EXPECT_EQ(1u, DeleteDialog::FileBlocks(960, 64, 1024));
    EXPECT_EQ(2u, DeleteDialog::FileBlocks(961, 64, 1024));
    // A block size of 0 gives 0 blocks instead of a division by zero.
    EXPECT_EQ(0u, DeleteDialog::FileBlocks(961, 64, 0));
}

TEST(DeleteDialogState, TextsAndButton)
{
    const CBytes bytes;
    // Counts are in blocks of 1024 bytes: 4 required and 3 selected show 4096, 3072 and 1024 left.
    // The button needs at least one row and enough blocks, so it stays off with 0 required and
    // nothing chosen. Browsing shows no required size. In the last row 4294967296 bytes are left,
    // exactly 2^32, which would become 0 in 32 bits.
    const struct {
        bool browse;
        uint64_t required, selected;
        size_t rows;
        const char* requiredText;
        const char* selectedText;
        const char* button;
        bool enabled;
    } cases[] = {
        {false, 4, 0, 0, "4096", "Please select the sample(s) you wish to delete.", "Delete", false},
        {false, 4, 3, 1, "4096", "3072 (1024 left to select)", "Delete 1 Sample", false},
        {false, 4, 4, 3, "4096", "4096 (press delete to continue)", "Delete 3 Samples", true},
        {false, 0, 0, 0, "0", "Please select the sample(s) you wish to delete.", "Delete", false},
        {false, 0, 1, 1, "0", "1024 (press delete to continue)", "Delete 1 Sample", true},
        {true, 0, 0, 0, "", "Please select the sample(s) you wish to delete.", "Delete", false},
        {true, 0, 2, 1, "", "2048 (press delete to continue)", "Delete 1 Sample", true},
        // 5 Mi blocks of 1 KiB: 5 GiB, past what 32 bits hold.
        {false, 5u << 20, 1u << 20, 1, "5368709120", "1073741824 (4294967296 left to select)", "Delete 1 Sample",
         false},
    };
    for (const auto& c : cases) {
        const DeleteDialog::SState s = DeleteDialog::Compute(c.browse, c.required, c.selected, c.rows, 1024, bytes);
        SCOPED_TRACE(c.selectedText);
        EXPECT_EQ(c.requiredText, s.m_required.ToStdString());
        EXPECT_EQ(c.selectedText, s.m_selected.ToStdString());
        EXPECT_EQ(c.button, s.m_button.ToStdString());
        EXPECT_EQ(c.enabled, s.m_enabled);
    }
}

}  // namespace
