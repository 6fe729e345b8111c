// The application state machine: its update table, the idle rules, the phase percentage,
// the comparison with the instrument's copy, the return to idle through the progress
// object and the one-shot timer.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/SyncInfo.h"
#include "tests/src/tab/logic/EngineProject.h"
#include "tests/src/tab/logic/StateMachineFixture.h"

namespace {

using namespace TabLogicTest;
using Status::EStatusKind;

// The first fields set up the machine and the record it receives; those from kind on are what has
// to be shown afterwards.
struct SUpdateRow {
    const char* name;
    bool connected;
    bool userFileName;
    int state;
    const char* text;
    // -1 stands for a record that brings no percentage.
    int percent;
    EStatusKind kind;
    const char* shown;
    int shownPercent;
    bool timerRunning;
};

// One row per application state: what the record shows right after it arrives.
TEST(AppStateChangerTest, UpdateTableRowByRow)
{
    // With an instrument connected the bar is shared by two phases. Generating at 40 shows 40 / 2
    // = 20, and downloading at 60 shows 50 + 60 / 2 = 80. Alone, generating uses the full range.
    const SUpdateRow rows[] = {
        {"generating alone fills the bar", false, false, kGenerating, "", 40, Status::kBusy, "Generating...", 40, false},
        {"generating connected fills half", true, false, kGenerating, "", 40, Status::kBusy, "Generating...", 20, false},
        {"generating with a user file saves", false, true, kGenerating, "", 10, Status::kBusy, "Saving...", 10, false},
        {"complete alone is done", false, false, kGenerateComplete, "", -1, Status::kDone, "Generated", 100, true},
        {"complete with a user file", false, true, kGenerateComplete, "", -1, Status::kDone, "Saved", 100, true},
        {"complete connected waits for the transfer", true, false, kGenerateComplete, "", -1, Status::kBusy,
         "Generated", 50, false},
        {"downloading fills the second half", true, false, kDownloading, "", 60, Status::kBusy, "Transferring...", 80,
         false},
        {"error shows its text and percentage", false, false, kError, "Disk full", 30, Status::kError, "Disk full",
         30, false},
        {"error without percentage keeps 0", false, false, kError, "Oops", -1, Status::kError, "Oops", 0, false},
        {"cancel", false, false, kCancel, "", -1, Status::kCancelled, "Cancelled By User", 0, false},
        {"project closed empties the line", false, false, kProjectClosed, "", -1, Status::kNone, "", 0, false},
        {"a code above 9 shows XXX", false, false, 12, "", -1, Status::kNone, "XXX", 0, false},
    };
    for (const SUpdateRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new machine for each row keeps flags and percentages of one row out of the next.
        SMachine m;
        CInstrument instrument;
        instrument.AddSampLib();
        if (row.connected)
            m.Connect(instrument, true);
        // Set before the record arrives, because it decides between the "Generating" and "Saving"
        // wording.
        m.changer.SetHasUserFileName(row.userFileName);
        m.State(row.state, row.text, row.percent);
        EXPECT_EQ(m.changer.GetState(), row.state);
        // The last argument is the attention mark, which none of these states sets.
        EXPECT_TRUE(StatusIs(m.changer.GetStatus(), row.kind, row.shown, row.shownPercent, false));
        EXPECT_EQ(m.changer.IsTimerRunning(), row.timerRunning);
    }
}

TEST(AppStateChangerTest, ProjectOpenedAndDownloadCompleteReturnToIdleAtOnce)
{
    SMachine m;
    // Opening is a passing state: by the time State() returns, the machine has gone on to idle and
    // the progress object agrees.
    m.State(kProjectOpened);
    EXPECT_EQ(m.changer.GetState(), kIdle);
    EXPECT_EQ(m.progress->GetAppState(), kIdle);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "No Audio Files Imported", 100, false));

    CInstrument instrument;
    // The file on the instrument has the name and CRC the project is given below, so the idle
    // state reached after the transfer finds the two in step.
    instrument.AddFile(instrument.AddSampLib(), "Piano", 0x1234);
    m.Connect(instrument, true);
    m.Project("Piano", 0x1234);
    m.State(kDownloading, "", 100);
    m.State(kDownloadComplete, "Download completed successfully.", 100);
    EXPECT_EQ(m.changer.GetState(), kIdle);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kDone, "Vask Synchronized", 100, false));
}

// Each idle rule, from the first to the last, reached by taking away what the one before
// it needs.
TEST(AppStateChangerTest, IdleRulesInOrder)
{
    SMachine m;
    CInstrument instrument;
    Kivo::FileManager::CPartition& lib = instrument.AddSampLib();
    CInstrument::AddFile(lib, "Piano", 0x1111);
    // Leaves 37 in the status. The synchronizing rule below has no percentage of its own and is
    // expected to keep it.
    m.State(kGenerating, "", 37);
    m.Connect(instrument, false);
    m.State(kIdle);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "Synchronizing...", 37, false));

    // The setters refresh the status themselves, so no further state record is needed between
    // these checks.
    m.changer.SetSynchronized(true);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "No Audio Files Imported", 100, false));
    m.changer.SetFocusValid(true);
    m.changer.SetUnsaved(true);
    // The attention mark appears here for the first time: unsaved changes and an instrument that
    // was not transferred ask the user to act, the other idle texts do not.
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "Unsaved Changes", 100, true));
    m.changer.SetInstrumentName("Piano");
    m.changer.SetStoredCrc(0x1111);
    m.changer.SetUnsaved(false);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kDone, "Vask Synchronized", 100, false));
    // The file named "Piano" still exists but holds 0x1111, so the name matches and the content
    // does not.
    m.changer.SetStoredCrc(0x2222);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "Sample Instrument Not Transferred", 100, true));

    // Takes the instrument away without another Connect call. The state records that follow make
    // the machine look again, and completing also leaves the generated flag that the next rule
    // needs.
    instrument.m_available = false;
    m.State(kGenerateComplete);
    m.State(kIdle);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kDone, "Generated", 100, false));
    // The same generated flag is worded differently once the user has chosen a file name.
    m.changer.SetHasUserFileName(true);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kDone, "Saved", 100, false));

    // Opening clears the generated flag and the prompt: the prompt once, then the welcome.
    m.State(kProjectOpened);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "Please Connect Your Instrument", 100, false));
    // An update without any new input is enough to move from the prompt to the welcome, so this
    // status depends on what was shown before.
    m.changer.Update();
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "Welcome to Vask Sample Editor", 100, false));
}

TEST(AppStateChangerTest, PhasePercentageVectors)
{
    SMachine m;
    CInstrument instrument;
    instrument.AddSampLib();
    m.Connect(instrument, true);
    struct SStep {
        int state;
        int percent;
        int shown;
    };
    // Generating 40 % shows 20; the transfer never moves back while its percentage is
    // positive, and a 0 lets it start again from 50.
    const SStep steps[] = {{kGenerating, 40, 20}, {kDownloading, 80, 90}, {kDownloading, 30, 90},
                           {kDownloading, 0, 50}, {kDownloading, 20, 60}};
    for (const SStep& step : steps) {
        m.State(step.state, "", step.percent);
        EXPECT_EQ(m.changer.GetStatus().m_percent, step.shown) << step.state << " " << step.percent;
    }
}

TEST(AppStateChangerTest, EventWithoutContentRunsNothing)
{
    SMachine m;
    m.State(kGenerating, "", 10);
    // The update counter shows whether the rules ran at all, which an unchanged status alone would
    // not prove.
    const int updates = m.changer.GetUpdateCount();
    const Status::SAppStatus before = m.changer.GetStatus();
    // kCnt is used as a record with no state in it, and with neither text nor percentage given
    // there is nothing to apply.
    m.State(kCnt);
    EXPECT_EQ(m.changer.GetUpdateCount(), updates);
    EXPECT_EQ(m.changer.GetState(), kGenerating);
    EXPECT_TRUE(m.changer.GetStatus() == before);
    // The same state and percentage again: nothing changed, nothing runs.
    m.State(kGenerating, "", 10);
    EXPECT_EQ(m.changer.GetUpdateCount(), updates);
}

TEST(AppStateChangerTest, SyncStateComparesTheInstrumentsCopy)
{
    struct SRow {
        const char* name;
        bool focus;
        bool connected;
        bool synchronized;
        const char* fileName;  // null: no file
        int32_t fileCrc;
        // 0 means in step, 1 the same name with another CRC, 2 no file of that name, and 3 that no
        // comparison is possible.
        int expected;
    };
    // Names are compared with case, so "piano" counts as missing for "Piano" even though the CRC
    // is equal. The last three rows have a matching file and fail on one condition each.
    const SRow rows[] = {
        {"same CRC", true, true, true, "Piano", 0x7777, 0},
        {"other CRC", true, true, true, "Piano", 0x7778, 1},
        {"name differs in case only", true, true, true, "piano", 0x7777, 2},
        {"no file", true, true, true, nullptr, 0, 2},
        {"no audio", false, true, true, "Piano", 0x7777, 3},
        {"not connected", true, false, true, "Piano", 0x7777, 3},
        {"not synchronised", true, true, false, "Piano", 0x7777, 3},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        SMachine m;
        CInstrument instrument;
        Kivo::FileManager::CPartition& lib = instrument.AddSampLib();
        if (row.fileName)
            CInstrument::AddFile(lib, row.fileName, row.fileCrc);
        // Set before Connect so that the machine meets the instrument in the row's state from the
        // beginning.
        instrument.m_available = row.connected;
        m.Connect(instrument, row.synchronized);
        m.Project("Piano", 0x7777);
        // Comes after Project() so that the row's value is the one in force when the states are
        // compared.
        m.changer.SetFocusValid(row.focus);
        EXPECT_EQ(m.changer.GetSyncState(), row.expected);
    }
}

// A file named after the project file ("piano.vsmp3" of an instrument named "Instrument") goes
// to the instrument as "piano": once the transfer ends, that copy is the one compared, until
// another project is opened.
TEST(AppStateChangerTest, SyncStateFollowsTheNameOfTheGeneratedFile)
{
    SMachine m;
    CInstrument instrument;
    Kivo::FileManager::CPartition& lib = instrument.AddSampLib();
    m.Connect(instrument, true);
    m.Project("Instrument", 0x7777);
    m.State(kGenerating, "", 0);
    m.State(kGenerateComplete);
    // Only the base name counts: folder and extension are dropped and "piano" remains as the name
    // to look for.
    EXPECT_TRUE(m.changer.SetGeneratedFile("/songs/piano.vsmp3"));
    // The file has to be there before the download completes, because that record returns to idle
    // at once and compares.
    CInstrument::AddFile(lib, "piano", 0x7777);
    m.State(kDownloading, "", 100);
    m.State(kDownloadComplete, "Download completed successfully.", 100);
    EXPECT_EQ(m.changer.GetSyncState(), 0);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kDone, "Vask Synchronized", 100, false));

    // The instrument's copy of another content under that name is not in step.
    m.changer.SetStoredCrc(0x7778);
    // The name is still found, so the result is 1 for other content and not 2 for a missing file.
    EXPECT_EQ(m.changer.GetSyncState(), 1);

    // Another project: nothing generated yet, its instrument's name is looked up again.
    m.State(kProjectOpened);
    m.Project("Instrument", 0x7777);
    EXPECT_EQ(m.changer.GetInstrumentFileName(), "Instrument");
    // The instrument holds "piano" but no "Instrument" yet, so the lookup by the project's own
    // name finds nothing.
    EXPECT_EQ(m.changer.GetSyncState(), 2);
    CInstrument::AddFile(lib, "Instrument", 0x7777);
    // The new file is noticed without any record or setter call, so the comparison looks at the
    // partition when it is asked.
    EXPECT_EQ(m.changer.GetSyncState(), 0);
}

// A file whose CRC the instrument did not report counts as in step only for a model whose
// sample partition takes "vsmp" files.
TEST(AppStateChangerTest, UnknownCrcAcceptedOnlyWhenTheModelTakesVsmp)
{
    Kivo::Product::CProductFactory factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> guard(factory);
    // CheckFileExtension answers 0 for an accepted extension. A model without this partition
    // counts as refusing.
    auto accepts = [] {
        const Kivo::Product::SPartition* p = Kivo::Product::GetCurrentProduct()->GetPartition("Samp Lib");
        return p && p->CheckFileExtension("vsmp") == 0;
    };
    // 0 stands for not found yet, which works because the search begins at model 1.
    int32_t taking = 0;
    int32_t refusing = 0;
    // Looks for one model of each kind in the product tables instead of naming them here, and
    // stops as soon as both are known.
    for (int32_t model = 1; model < 128 && (!taking || !refusing); ++model) {
        uint32_t lowest = 0;
        uint32_t recommended = 0;
        // Numbers without a version range are skipped, as are those the factory refuses below.
        if (!Kivo::Product::GetModelVersionRange(model, lowest, recommended))
            continue;
        Kivo::Product::SCaps caps;
        caps.m_modelId = model;
        caps.m_osVersion = recommended;
        caps.m_build = Kivo::Product::kOpenVersion;
        if (factory.SetCurrentProduct(caps) != 0)
            continue;
        const bool takes = accepts();
        if (takes && !taking)
            taking = model;
        else if (!takes && !refusing)
            refusing = model;
    }
    // A taking model is required, while a refusing one is optional and its pass is skipped if none
    // was found.
    ASSERT_NE(taking, 0) << "no model takes vsmp files in its sample partition";
    for (int32_t model : {taking, refusing}) {
        if (!model)
            continue;
        uint32_t lowest = 0;
        uint32_t recommended = 0;
        ASSERT_TRUE(Kivo::Product::GetModelVersionRange(model, lowest, recommended));
        Kivo::Product::SCaps caps;
        caps.m_modelId = model;
        caps.m_osVersion = recommended;
        caps.m_build = Kivo::Product::kOpenVersion;
        // The search left some other model current, so the wanted one is selected again before the
        // machine is built.
        ASSERT_EQ(factory.SetCurrentProduct(caps), 0);
        SMachine m;
        CInstrument instrument;
        // -1 is the CRC of a file for which the instrument reported none.
        CInstrument::AddFile(instrument.AddSampLib(), "Piano", -1);
        m.Connect(instrument, true);
        m.Project("Piano", 0x5555);
        EXPECT_EQ(m.changer.GetSyncState(), model == taking ? 0 : 1) << "model " << model;
    }
}

TEST(AppStateChangerTest, InstrumentWithoutSampLibIsNeverInStep)
{
    SMachine m;
    CInstrument instrument;
    // The file has the right name and CRC but lies in a partition with another name, so it must
    // not be found.
    CInstrument::AddFile(instrument.AddSampLib(512, "Prog Lib"), "Piano", 0x7777);
    m.Connect(instrument, true);
    // The address is compared: a connected instrument without the partition yields the shared
    // empty one, which lets lookups and the free space run without a null check. With no
    // instrument the result is null, as tested at the end.
    EXPECT_EQ(m.changer.GetSamplePartition(), &Status::CAppStateChanger::GetEmptyPartition());
    m.Project("Piano", 0x7777);
    m.State(kIdle);
    EXPECT_EQ(m.changer.GetSyncState(), 2);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "Sample Instrument Not Transferred", 100, true));
    EXPECT_EQ(m.changer.GetFreeBytes(), 0u);
    m.changer.SetInstrument(nullptr);
    EXPECT_EQ(m.changer.GetSamplePartition(), nullptr);
    EXPECT_FALSE(m.changer.IsConnected());
}

TEST(AppStateChangerTest, FreeSpaceBeyondFourGigabytes)
{
    SMachine m;
    CInstrument instrument;
    Kivo::FileManager::CPartition& lib = instrument.AddSampLib(4096);
    // 6 GiB: 1.25 M free and 0.25 M deleted blocks of 4 KiB.
    lib.GetUsage().m_freeBlocks = 1310720;
    // Deleted blocks count as free space: 1310720 + 262144 = 1572864 blocks, times 4096 bytes
    // gives 6442450944. A 32-bit product would wrap to 2 GiB.
    lib.GetUsage().m_deletedBlocks = 262144;
    // Without a connection the free space is 0, whatever the partition's numbers say.
    EXPECT_EQ(m.changer.GetFreeBytes(), 0u);
    m.Connect(instrument, true);
    EXPECT_EQ(m.changer.GetFreeBytes(), 6ull * 1024 * 1024 * 1024);
}

TEST(AppStateChangerTest, TimerOnlyAfterCompleteWithoutInstrument)
{
    SMachine m;
    m.Project("Piano", 0x10);
    m.State(kGenerating, "", 100);
    EXPECT_FALSE(m.changer.IsTimerRunning());
    m.State(kGenerateComplete, "Generate completed.");
    EXPECT_TRUE(m.changer.IsTimerRunning());
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kDone, "Generated", 100, false));
    // The test clock moves by hand, so 49 ms is exactly one short of the timer's 50 and the test
    // does not wait in real time.
    m.clock.Advance(49);
    EXPECT_EQ(m.changer.GetState(), kGenerateComplete);
    // A new state within 50 ms stops the return to idle.
    m.State(kError, "Download error");
    EXPECT_FALSE(m.changer.IsTimerRunning());
    // Goes well past the time at which the stopped timer would have fired; the error has to
    // remain.
    m.clock.Advance(100);
    EXPECT_EQ(m.changer.GetState(), kError);

    m.State(kGenerateComplete, "Generate completed.");
    m.clock.Advance(50);
    EXPECT_EQ(m.changer.GetState(), kIdle);
    EXPECT_EQ(m.progress->GetAppState(), kIdle);
    // The status reads the same as before the timer, now produced by the idle rule for a generated
    // file.
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kDone, "Generated", 100, false));
}

// The two typical runs as the generation code sends them, with every record in between.
TEST(AppStateChangerTest, TypicalRunsAsEventStreams)
{
    struct SStep {
        int state;
        const char* text;
        int percent;
        int advance;  // ms on the clock after the event
        EStatusKind kind;
        const char* shown;
        int shownPercent;
        bool attention;
    };
    // The last step advances the clock by 50 ms, so the timer fires and the status checked there
    // is already that of idle.
    const SStep alone[] = {
        {kGenerating, "Buffering...", 0, 0, Status::kBusy, "Generating...", 0, false},
        {kGenerating, "", 50, 0, Status::kBusy, "Generating...", 50, false},
        {kGenerating, "", 100, 0, Status::kBusy, "Generating...", 100, false},
        {kGenerateComplete, "Generate completed.", -1, 50, Status::kDone, "Generated", 100, false},
    };
    // No step moves the clock: with an instrument the run ends through the download record and not
    // through the timer. The bar goes 0, 50, 50, 50, 70, 100 and completion keeps it at 100.
    const SStep connected[] = {
        {kGenerating, "Buffering...", 0, 0, Status::kBusy, "Generating...", 0, false},
        {kGenerating, "", 100, 0, Status::kBusy, "Generating...", 50, false},
        {kGenerateComplete, "Generate completed.", -1, 0, Status::kBusy, "Generated", 50, false},
        {kDownloading, "Initiating file transfer...", 0, 0, Status::kBusy, "Transferring...", 50, false},
        {kDownloading, "", 40, 0, Status::kBusy, "Transferring...", 70, false},
        {kDownloading, "", 100, 0, Status::kBusy, "Transferring...", 100, false},
        {kDownloadComplete, "Download completed successfully.", 100, 0, Status::kDone, "Vask Synchronized", 100,
         false},
    };
    for (bool withInstrument : {false, true}) {
        SCOPED_TRACE(withInstrument ? "with instrument" : "alone");
        SMachine m;
        CInstrument instrument;
        CInstrument::AddFile(instrument.AddSampLib(), "Piano", 0x42);
        if (withInstrument)
            m.Connect(instrument, true);
        m.Project("Piano", 0x42);
        int index = 0;
        // Both arrays are copied into vectors because their lengths differ, and the conditional
        // expression needs one common type.
        for (const SStep& step : withInstrument ? std::vector<SStep>(std::begin(connected), std::end(connected))
                                                : std::vector<SStep>(std::begin(alone), std::end(alone))) {
            SCOPED_TRACE(index++);
            m.State(step.state, step.text, step.percent);
            m.clock.Advance(step.advance);
            EXPECT_TRUE(StatusIs(m.changer.GetStatus(), step.kind, step.shown, step.shownPercent, step.attention));
        }
        // Both runs end in idle, though by different ways.
        EXPECT_EQ(m.changer.GetState(), kIdle);
    }
}

// OnProjectChanged over a real project: one update for a burst, and m_crc invalidated
// only on the change from saved to unsaved.
TEST(AppStateChangerTest, ProjectChangesUnderOneHold)
{
    SEngineProject p;
    ASSERT_TRUE(p.AddFocusedStroke("Piano C4", 60));
    Project::CProject& project = p.Get();
    project.SetInstrumentParamValue(Project::kInstName, Project::CParamValue::Text("Piano"));
    project.SetInstrumentParamValue(Project::kInstCrc, Project::CParamValue::UInt(0x1234));
    // Name and CRC are themselves edits, so the project is marked as saved after them and starts
    // clean.
    p.MarkSaved();

    SMachine m;
    Project::CSyncInfo info(Project::ESync::kAll);
    const int before = m.changer.GetUpdateCount();
    // The result says whether anything differed from what the machine held. Focus, CRC and name
    // all arrive here, yet the update count rises by one.
    EXPECT_TRUE(m.changer.OnProjectChanged(project, info));
    EXPECT_EQ(m.changer.GetUpdateCount(), before + 1);
    EXPECT_TRUE(m.changer.IsFocusValid());
    EXPECT_EQ(m.changer.GetStoredCrc(), 0x1234);
    EXPECT_EQ(m.changer.GetInstrumentName(), "Piano");
    EXPECT_FALSE(m.changer.IsUnsaved());
    // The same project again brings nothing new, so the answer is false.
    EXPECT_FALSE(m.changer.OnProjectChanged(project, info));

    // An edit: unsaved, m_crc 0xFFFFFFFF, the state back to idle, "Unsaved Changes".
    m.State(kGenerating, "", 30);
    // Any stored edit would do; the gain is used because the machine does not show it.
    project.SetInstrumentParamValue(Project::kInstGain, Project::CParamValue::Real(-3.0));
    EXPECT_TRUE(m.changer.OnProjectChanged(project, info));
    // Parameters are read back as numbers, so the invalid CRC 0xFFFFFFFF appears as 4294967295.
    EXPECT_EQ(project.GetInstrumentParam(Project::kInstCrc), 4294967295.0);
    EXPECT_EQ(m.changer.GetState(), kIdle);
    EXPECT_TRUE(StatusIs(m.changer.GetStatus(), Status::kInfo, "Unsaved Changes", 100, true));
    // Still unsaved: m_crc is not written again.
    project.SetInstrumentParamValue(Project::kInstCrc, Project::CParamValue::UInt(0x99));
    EXPECT_TRUE(m.changer.OnProjectChanged(project, info));
    // The value written while unsaved stays. Invalidating on every change would have replaced 0x99
    // with 0xFFFFFFFF again.
    EXPECT_EQ(project.GetInstrumentParam(Project::kInstCrc), double(0x99));
}

}  // namespace
