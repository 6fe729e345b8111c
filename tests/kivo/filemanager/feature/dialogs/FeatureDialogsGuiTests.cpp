// The relink, substitute and bank download dialogs over the real file manager and a
// simulated model: texts, ids, which buttons answer what, the lists and the details tree;
// screenshots of each mode.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <wx/app.h>
#include <wx/uiaction.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/feature/BankPlan.h"
#include "kivo/filemanager/feature/dialogs/BankDownloadDialog.h"
#include "kivo/filemanager/feature/dialogs/ReplaceDialogs.h"
#include "kivo/filemanager/view/ui/FileListSimple.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/kivo/filemanager/util/TranscodeFixture.h"
#include "tests/support/FileCallbackRecorder.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace DialogsTest {

using Kivo::FileManager::CLocalFile;
using Kivo::FileManager::CLocalFileCollection;
using Kivo::FileManager::Feature::CBankDownloadPlan;
using Kivo::FileManager::Feature::CDlgBankDownload;
using Kivo::FileManager::Feature::CDlgDepSelect;
using Kivo::FileManager::Feature::CDlgReplace;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Tumo::Protocol::FileTransfer::SDepSpec;

// Four-character codes packed with the first character in the highest byte: 0x76 is 'v', 0x74 't',
// 0x32 '2' and 0x70 'p'. The fixture gives them to the simulated files as their type.
constexpr uint32_t kProgramType = 0x76743270u;  // "vt2p"
constexpr uint32_t kSampleType = 0x76736d70u;   // "vsmp"

// Passed to the base fixture's constructor, so the simulated instrument has its model before the
// FeatureDialogs constructor looks up partitions.
SimInstrument::SIdentity Tovin2()
{
    SimInstrument::SIdentity id;
    id.modelId = 33;
    id.modelStore = true;
    return id;
}

// Encodes a short sine tone, wraps it in a sample file at path and returns the whole file's bytes,
// header included, so the same call serves local files and simulated instrument content. Callers
// vary period to give samples different content. Missing parent folders are created first.
std::vector<uint8_t> WriteSample(const std::filesystem::path& path, double period)
{
    std::filesystem::create_directories(path.parent_path());
    CodecTest::SStrokeInput tone;
    tone.samples = CodecTest::Sine(2000, 1, 16, period, 0.4);
    const std::vector<uint8_t> payload = CodecTest::EncodeStrokes(CodecTest::kF1, {tone}).bytes;
    // The payload is encoded beforehand because the metadata has to state its size when the stream
    // is constructed.
    Kivo::FileStream::CMetaData meta(-1, -1, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 8, 0);
    {
        // The inner scope closes and destroys the stream before ReadBytes opens the same path, so
        // the returned bytes are the complete file.
        Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
        out.Write(payload.data(), payload.size());
        out.Close();
    }
    return VaskTest::ReadBytes(path);
}

// A dependency found by partition and name. The partition may be -1, which the fixture uses for an
// entry that matches no partition of the instrument.
SDepSpec ByName(int32_t partition, const std::string& name)
{
    SDepSpec spec;
    spec.m_state = 0;
    spec.m_mode = 0;
    spec.m_partition = partition;
    spec.SetName(name.data(), uint32_t(name.size()));
    return spec;
}

// The answer ShowModal gives when the window receives the event inside it.
int AnswerAfter(wxDialog& dialog, std::function<void()> inside)
{
    // The closure has to be queued before ShowModal, which blocks: the modal event loop then runs
    // it while the dialog is modal. Something in it must end the dialog, or ShowModal does not
    // return. Capturing locals by reference works because the closure runs before this function
    // returns.
    dialog.CallAfter(std::move(inside));
    return dialog.ShowModal();
}

// Hands the click straight to the dialog's handlers and returns when they are done, so results can
// be checked on the next line. The button itself is bypassed: a disabled or hidden button does not
// stop the event, which lets tests check that the dialog's own handler refuses it.
void Press(wxDialog& dialog, int id)
{
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(dialog.FindWindow(id));
    dialog.GetEventHandler()->ProcessEvent(press);
}

// The Escape key as the toolkit hands it to the dialog first.
void Escape(wxDialog& dialog)
{
    // By default wxDialog answers this key in its char hook by emulating a click on the button
    // with the escape id. This therefore depends on GetEscapeId and on that button's state, unlike
    // Press, which names the button directly.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

// Shows the dialog without a modal loop and waits until it is on the screen, since rendering
// earlier could catch an unfinished window. The dialog stays shown afterwards, so a test that goes
// on to ShowModal hides it first.
void Shoot(wxDialog& dialog, const std::string& name)
{
    dialog.Show();
    dialog.Raise();
    VaskTest::YieldUntil([&dialog] { return dialog.IsShownOnScreen(); });
    VaskTest::WriteScreenshot(VaskTest::RenderDrawnWindow(&dialog), name);
}

// Gives each test a plugged-in simulated instrument with three samples, PadA to PadC, and one
// program, Song, that depends on two of them. Tests address these files by partition index, bank
// and slot.
class FeatureDialogs : public PMTest::CRealFileManagerFixture {
protected:
    FeatureDialogs() : CRealFileManagerFixture(Tovin2())
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        // Registers the recorder on each partition of the current model. It is installed before
        // Plug and Rescan below, so a content change caused by either finds it in place.
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
        const auto& partitions = m_sim.GetFileTransfer()->GetStorage().Partitions();
        // Partition indices are looked up by name instead of being fixed numbers. Both names must
        // exist on the chosen model, because the store entries are dereferenced below with these
        // indices.
        for (size_t p = 0; p < partitions.size(); ++p) {
            if (partitions[p].name == "Program")
                m_program = int32_t(p);
            if (partitions[p].name == "Samp Lib")
                m_sampLib = int32_t(p);
        }
        auto& store = m_sim.GetFileTransfer()->GetStorage();
        // PadA, PadB and PadC go to slots 0, 1 and 2 of bank 0, with periods 30, 31 and 32. The
        // relink test relies on this order: list row 1 must give location (m_sampLib, 0, 1).
        for (int i = 0; i < 3; ++i) {
            SimInstrument::SSimFile sample;
            sample.name = std::string("Pad") + char('A' + i);
            sample.type = kSampleType;
            sample.version = 8;
            // The storage receives the full file image as written to disk, not the bare encoded
            // payload.
            sample.bytes = WriteSample(m_dir.Path() / "inst" / (sample.name + ".vsmp"), 30.0 + i);
            store.Get(m_sampLib)->files[{0, i}] = sample;
        }
        SimInstrument::SSimFile program;
        program.name = "Song";
        program.type = kProgramType;
        program.version = 6;
        // Filler content. What the program uses is described by the dependency list below, not by
        // these bytes.
        program.bytes.assign(64, 0x22);
        // An entry of a partition the instrument does not have comes first.
        program.deps = {ByName(-1, "Nowhere"), ByName(m_sampLib, "PadA"), ByName(m_sampLib, "PadB")};
        store.Get(m_program)->flags[11] = true;
        store.Get(m_program)->files[{0, 0}] = program;
        // The storage is filled completely before the instrument is plugged in and scanned, so the
        // scan finds all four files.
        Make(14, 0);
        m_sim.Plug();
        Rescan();
        // Test bodies build dialogs from the model at once, so the scan has to be finished before
        // the constructor ends.
        EXPECT_TRUE(SettleUntilIdle());
    }

    // Both stay -1 until the constructor finds the partition of that name.
    int32_t m_program = -1;
    int32_t m_sampLib = -1;
    VaskTest::CScriptedPrompt m_prompt;
    // Declared after m_prompt because it is built from it. Members are destroyed in reverse order,
    // so the guard is gone before the prompt it refers to.
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    PMTest::CRecorder m_listener;
};

// Substituting replaces an instrument sample by a local file, so the dialog has to hold exactly
// one file before its action button works. The test feeds file sets to one dialog and then checks
// the answer of each way to end it.
TEST_F(FeatureDialogs, SubstituteTakesExactlyOneFile)
{
    CDlgReplace dialog(m_pm.get(), uint32_t(m_sampLib), CDlgReplace::kSubstitute, "PadA", "");
    EXPECT_EQ(dialog.GetTitle(), "Substitute");
    EXPECT_EQ(dialog.GetDescription().utf8_string(),
              "This will delete \"PadA\", download a replacement sample and relink the affected programs/synth "
              "programs to use the replacement instead.");
    EXPECT_EQ(dialog.GetFileText(), "No file selected.");
    auto* action = dynamic_cast<wxButton*>(dialog.FindWindow(CDlgReplace::kIdAction));
    // The pointer is used throughout the test, so a missing button has to stop it here.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetLabel(), "Substitute");
    EXPECT_FALSE(action->IsEnabled());
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog.FindWindow(CDlgReplace::kIdCancel))->GetLabel(), "Cancel");
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog.FindWindow(CDlgReplace::kIdBrowse))->GetLabel(), "Browse");
    EXPECT_EQ(dialog.GetEscapeId(), CDlgReplace::kIdCancel);
    EXPECT_EQ(dialog.GetAffirmativeId(), CDlgReplace::kIdAction);
    // No partitions were offered to this dialog, so there is nothing to choose between. The relink
    // test shows the opposite after SetPartitions.
    EXPECT_FALSE(dialog.FindWindow(CDlgReplace::kIdChoice)->IsShown());

    WriteSample(m_dir.Path() / "local" / "Strings.vsmp", 50.0);
    WriteSample(m_dir.Path() / "local" / "Brass.vsmp", 51.0);
    struct SCase {
        std::vector<std::string> files;
        const char* text;
        bool enabled;
    };
    // The order matters, because the same dialog takes the sets in turn: a valid file, then none,
    // then two, then a valid one again. The button must therefore switch off as well as on, and
    // two files count as no selection instead of the first being taken. Brass comes last and is
    // the file expected in the result below.
    const std::vector<SCase> cases = {
        {{"Strings"}, "Substitute with \"Strings\".", true},
        {{}, "No file selected.", false},
        {{"Strings", "Brass"}, "No file selected.", false},
        {{"Brass"}, "Substitute with \"Brass\".", true},
    };
    for (const SCase& c : cases) {
        CLocalFileCollection files;
        for (const std::string& name : c.files)
            files.Add(wxString((m_dir.Path() / "local" / (name + ".vsmp")).string()));
        // Delivers the files directly, without opening a file chooser.
        dialog.OnFilesReady(files);
        EXPECT_EQ(dialog.GetFileText(), c.text);
        EXPECT_EQ(action->IsEnabled(), c.enabled);
    }
    Shoot(dialog, "replace-substitute");
    // Shoot left the window shown. It has to be hidden again before ShowModal can show it as a
    // modal dialog.
    dialog.Hide();
    EXPECT_EQ(AnswerAfter(dialog, [&] { Press(dialog, CDlgReplace::kIdAction); }), wxID_OK);
    // A local file was chosen, so the result carries m_file, and of the location just the target
    // partition given to the constructor is checked.
    EXPECT_FALSE(dialog.GetResult().m_onInstrument);
    EXPECT_EQ(dialog.GetResult().m_location.m_partition, m_sampLib);
    EXPECT_EQ(dialog.GetResult().m_file->GetFileName().GetName(), "Brass");
    // The same dialog object is run modally again. Cancel and closing the window must both give
    // wxID_CANCEL, so a caller needs to test for wxID_OK alone.
    EXPECT_EQ(AnswerAfter(dialog, [&] { Press(dialog, CDlgReplace::kIdCancel); }), wxID_CANCEL);
    EXPECT_EQ(AnswerAfter(dialog, [&] { dialog.Close(); }), wxID_CANCEL);
}

// Both relink modes share title, list and result handling and differ in the description. The last
// constructor argument, "program", appears in the text of the single-dependency mode, while the
// relink-all text does not use it.
TEST_F(FeatureDialogs, RelinkModesChooseAnInstrumentFile)
{
    struct SCase {
        CDlgReplace::EMode mode;
        const char* description;
        const char* screenshot;
    };
    const std::vector<SCase> cases = {
        {CDlgReplace::kRelinkAll, "This will relink all programs/synth programs using \"PadA\" to use the new sample.",
         "replace-relink-all"},
        {CDlgReplace::kRelinkDependency,
         "This will relink the selected program to use the new sample instead of the current sample \"PadA\".",
         "replace-relink-dependency"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.screenshot);
        CDlgReplace dialog(m_pm.get(), uint32_t(m_sampLib), c.mode, "PadA", "program");
        EXPECT_EQ(dialog.GetTitle(), "Relink");
        EXPECT_EQ(dialog.GetDescription().utf8_string(), c.description);
        EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.FindWindow(CDlgReplace::kIdChooseText))->GetLabel(),
                  "Choose new sample:");
        auto* action = dynamic_cast<wxButton*>(dialog.FindWindow(CDlgReplace::kIdAction));
        // The rows are the fixture's PadA, PadB and PadC. The counts and row numbers below depend
        // on that.
        ASSERT_EQ(dialog.GetList()->GetItemCount(), 3);
        EXPECT_FALSE(action->IsEnabled());
        // A double click ends the dialog only while the button is enabled.
        wxListEvent early(wxEVT_LIST_ITEM_ACTIVATED, dialog.GetList()->GetId());
        // Nothing is selected yet, so the action button is still disabled and this activation must
        // have no effect.
        early.SetEventObject(dialog.GetList());
        dialog.GetList()->GetEventHandler()->ProcessEvent(early);
        EXPECT_FALSE(dialog.IsModal());
        // Row 1 is PadB, stored in bank 0, slot 1. The result is readable as soon as the row is
        // selected, without ending the dialog.
        dialog.GetList()->Select(1);
        EXPECT_TRUE(action->IsEnabled());
        EXPECT_TRUE(dialog.GetResult().m_onInstrument);
        EXPECT_EQ(dialog.GetResult().m_location, SFileLocation(m_sampLib, 0, 1));
        // The order given here is the order of the choice's entries: index 0 is the sample
        // partition and index 1 the program partition, which is picked further down.
        dialog.SetPartitions({uint32_t(m_sampLib), uint32_t(m_program)});
        EXPECT_TRUE(dialog.FindWindow(CDlgReplace::kIdChoice)->IsShown());
        Shoot(dialog, c.screenshot);
        dialog.Hide();
        // Clears the selection so that the modal run below starts with a disabled button and has
        // to enable it itself.
        dialog.GetList()->Select(1, false);
        EXPECT_FALSE(action->IsEnabled());
        const int answer = AnswerAfter(dialog, [&] {
            // The selection comes first because it enables the button, and the activation is
            // ignored without that. Row 2 is PadC, so the dialog ends with wxID_OK and location
            // (m_sampLib, 0, 2).
            dialog.GetList()->Select(2);
            wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, dialog.GetList()->GetId());
            activated.SetEventObject(dialog.GetList());
            dialog.GetList()->GetEventHandler()->ProcessEvent(activated);
        });
        EXPECT_EQ(answer, wxID_OK);
        EXPECT_EQ(dialog.GetResult().m_location, SFileLocation(m_sampLib, 0, 2));
        // The choice refills the list from the partition picked.
        auto* choice = dynamic_cast<wxChoice*>(dialog.FindWindow(CDlgReplace::kIdChoice));
        // wxChoice sends no event when its selection is set from code, so the event is built and
        // sent by hand.
        choice->SetSelection(1);
        wxCommandEvent picked(wxEVT_CHOICE, CDlgReplace::kIdChoice);
        picked.SetEventObject(choice);
        dialog.GetEventHandler()->ProcessEvent(picked);
        // The program partition holds just Song. The prompt text follows the partition too and now
        // asks for a program.
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 1);
        EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.FindWindow(CDlgReplace::kIdChooseText))->GetLabel(),
                  "Choose new program:");
    }
}

// The answer is an index into the program's dependency list, not a row number. The fixture's list
// is Nowhere at 0, PadA at 1 and PadB at 2.
TEST_F(FeatureDialogs, DependencySelectionAnswersTheDependencyIndex)
{
    CDlgDepSelect dialog(m_pm.get(), SFileLocation(m_program, 0, 0));
    EXPECT_EQ(dialog.GetTitle(), "Relink");
    // Only the start and end are compared, which leaves the wording in between open.
    EXPECT_TRUE(dialog.GetText().StartsWith("This program uses "));
    EXPECT_TRUE(dialog.GetText().EndsWith(". Select which one to relink."));
    auto* ok = dialog.FindWindow(wxID_OK);
    EXPECT_FALSE(ok->IsEnabled());
    // -1 means that nothing is selected, and OK is disabled in that state.
    EXPECT_EQ(dialog.GetSelection(), -1);
    const int rows = dialog.GetList()->GetCount();
    // A lower bound, because the test leaves open whether the unresolvable entry Nowhere gets a
    // row. With two rows the last is row 1, with three it is row 2, and either way the answer must
    // be 2.
    ASSERT_GE(rows, 2);
    // The last row is PadB, the list's third dependency.
    dialog.GetList()->Select(rows - 1);
    EXPECT_TRUE(ok->IsEnabled());
    EXPECT_EQ(dialog.GetSelection(), 2);
    Shoot(dialog, "dependency-select");
    dialog.Hide();
    dialog.GetList()->Select(rows - 1, false);
    EXPECT_FALSE(ok->IsEnabled());
    EXPECT_EQ(AnswerAfter(dialog, [&] { dialog.Close(); }), wxID_CANCEL);

    // A file that is not there: the first text and an empty list.
    CDlgDepSelect missing(m_pm.get(), SFileLocation(m_program, 0, 9));
    // Slot 9 of the program partition is empty, so the dialog cannot name a program. It must still
    // construct and offer no rows.
    EXPECT_EQ(missing.GetText(), "Select program to relink:");
    EXPECT_EQ(missing.GetList()->GetCount(), 0);
}

// Covers the dialog with its sources already set: labels, the details tree, the folder button and
// the modal answers.
TEST_F(FeatureDialogs, BankDownloadDetailsAndButtons)
{
    // Sources in b, b/d and c below their common folder.
    CLocalFileCollection files;
    for (const char* relative : {"src/b/One.vsmp", "src/b/d/Two.vsmp", "src/c/Three.vsmp"}) {
        // The collection grows with each pass, so its size gives the periods 40, 41 and 42.
        WriteSample(m_dir.Path() / relative, 40.0 + double(files.Size()));
        files.Add(wxString((m_dir.Path() / relative).string()));
    }
    // The word "sample" given here comes back in the dialog's title, heading and wait text. The
    // plan is declared before the dialog that works on it, so it outlives the dialog, and its
    // sources are set before the dialog is built.
    CBankDownloadPlan plan("sample", m_pm.get(), uint32_t(m_sampLib), 0, false);
    plan.SetSources(files);
    CDlgBankDownload dialog(plan);
    EXPECT_EQ(dialog.GetTitle(), "Sample Download");
    EXPECT_EQ(dialog.GetEscapeId(), CDlgBankDownload::kIdCancel);
    EXPECT_EQ(dialog.GetAffirmativeId(), CDlgBankDownload::kIdDownload);
    EXPECT_EQ(dialog.FindWindow(CDlgBankDownload::kIdCancel)->GetLabel(), "Cancel");
    EXPECT_EQ(dialog.FindWindow(CDlgBankDownload::kIdDownload)->GetLabel(), "Download");
    EXPECT_EQ(dialog.FindWindow(CDlgBankDownload::kIdFolder)->GetLabel(), "Folder...");
    EXPECT_EQ(dialog.FindWindow(CDlgBankDownload::kIdFiles)->GetLabel(), "Files...");
    // The browse buttons are hidden while there are sources.
    EXPECT_FALSE(dialog.FindWindow(CDlgBankDownload::kIdFolder)->IsShown());
    EXPECT_TRUE(dialog.FindWindow(CDlgBankDownload::kIdDownload)->IsEnabled());
    auto* details = dialog.FindWindow(CDlgBankDownload::kIdDetails);
    EXPECT_EQ(details->GetLabel(), "Show Details >>");
    Shoot(dialog, "bank-download");

    Press(dialog, CDlgBankDownload::kIdDetails);
    EXPECT_EQ(details->GetLabel(), "Hide Details <<");
    // The three folders are b, b/d and c. Their common parent src is not counted.
    EXPECT_EQ(dialog.GetDetailsHeading(), "3 samples in 3 folders to download:");
    std::vector<std::string> tree;
    // A std::function because the lambda calls itself by name. Each call has its own cookie, so
    // walking an item's children does not disturb the iteration one level up. Every level adds two
    // spaces of indentation.
    std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& parent, int level) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = dialog.GetTree()->GetFirstChild(parent, cookie); item.IsOk();
             item = dialog.GetTree()->GetNextChild(parent, cookie)) {
            tree.push_back(std::string(size_t(level) * 2, ' ') + dialog.GetTree()->GetItemText(item).utf8_string());
            walk(item, level + 1);
        }
    };
    walk(dialog.GetTree()->GetRootItem(), 0);
    // The common folder src is left out, so b and c stand at the top level. File names appear
    // without their extension, and One, lying directly in b, comes before the subfolder d.
    EXPECT_EQ(tree, (std::vector<std::string>{"b", "  One", "  d", "    Two", "c", "  Three"}));
    Shoot(dialog, "bank-download-details");
    dialog.Hide();
    // The details switch works the same while the window is hidden. This second press puts the
    // label back.
    Press(dialog, CDlgBankDownload::kIdDetails);
    EXPECT_EQ(details->GetLabel(), "Show Details >>");

    // Enter downloads, Escape cancels; a cancelled folder chooser changes nothing.
    m_prompt.m_folders.push_back(std::nullopt);
    // The queued nullopt is the chooser's answer. The folder button is hidden at this point, but
    // Press reaches the handler all the same, and the three sources must survive.
    Press(dialog, CDlgBankDownload::kIdFolder);
    EXPECT_EQ(plan.GetSources().Size(), 3u);
    EXPECT_EQ(AnswerAfter(dialog, [&] { Press(dialog, CDlgBankDownload::kIdDownload); }), wxID_OK);
    EXPECT_EQ(AnswerAfter(dialog, [&] { Press(dialog, CDlgBankDownload::kIdCancel); }), wxID_CANCEL);

    // While a conversion runs the wait text shows and Cancel is off.
    dialog.EnableControls(false);
    EXPECT_EQ(dialog.GetWarningText(), "Please wait for sample conversion to complete");
    EXPECT_FALSE(dialog.FindWindow(CDlgBankDownload::kIdCancel)->IsEnabled());
    dialog.EnableControls(true);
    EXPECT_EQ(dialog.GetWarningText(), "");
}

// While the chosen sample is converted, Escape, Cancel, the confirming button and closing
// leave the dialog open; after the conversion the converted file is used and Escape cancels.
TEST_F(FeatureDialogs, ARunningConversionHoldsTheSubstituteDialogOpen)
{
    // The factory makes the dialog's conversion a job that ends when the test calls Finish, so the
    // busy state can be examined for as long as needed. Declared before the dialog, so the jobs
    // outlive it.
    FmUtilTest::CFakeJobs jobs;
    CDlgReplace dialog(m_pm.get(), uint32_t(m_sampLib), CDlgReplace::kSubstitute, "PadA", "", jobs.Factory());
    // A model whose sample partition takes only newer samples than the one chosen.
    FmUtilTest::CConversionModel model;
    // One scripted yes for the question asked before converting. The check at the end that no
    // answers are left proves that it was asked.
    model.m_prompt.m_prompt.m_answers = {wxYES};
    bool openWhileBusy = false;
    const int answer = AnswerAfter(dialog, [&] {
        // Returns with the job still pending, so the dialog is busy inside its own modal loop for
        // the steps that follow.
        dialog.ConvertAndContinue(model.Files({"Strings.vsmp3"}));
        ASSERT_TRUE(dialog.IsBusy());
        ASSERT_EQ(jobs.m_jobs.size(), 1u);
        // Four ways to end the dialog are tried in a row. Press goes past the disabled buttons, so
        // the handlers themselves must refuse. Had one of them ended the dialog, IsModal would be
        // false afterwards.
        Escape(dialog);
        Press(dialog, CDlgReplace::kIdCancel);
        Press(dialog, CDlgReplace::kIdAction);
        dialog.Close();
        openWhileBusy = dialog.IsModal();
        EXPECT_FALSE(dialog.FindWindow(CDlgReplace::kIdAction)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(CDlgReplace::kIdCancel)->IsEnabled());

        // The converter's output is a sample the partition takes.
        const std::filesystem::path converted = m_dir.Path() / "converted" / "Strings.vsmp";
        // The output file has to exist and be listed in m_outputs before Finish, because the
        // dialog takes up the result during that call: the checks directly after it already see
        // the new file.
        WriteSample(converted, 47.0);
        jobs.At(0).m_outputs = {wxString(converted.string())};
        jobs.At(0).Finish(0);
        EXPECT_FALSE(dialog.IsBusy());
        EXPECT_EQ(dialog.GetFileText(), "Substitute with \"Strings\".");
        EXPECT_TRUE(dialog.FindWindow(CDlgReplace::kIdAction)->IsEnabled());
        // The same key that was ignored above now ends the modal loop, which gives the wxID_CANCEL
        // checked below.
        Escape(dialog);
    });
    EXPECT_TRUE(openWhileBusy);
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(model.m_prompt.m_prompt.m_answers.empty());
}

// The bank download dialog likewise: while its samples are converted, Escape, Cancel,
// Download and closing are ignored and the wait text shows; afterwards the converted
// sample is the source and Escape cancels.
TEST_F(FeatureDialogs, ARunningConversionHoldsTheBankDownloadDialogOpen)
{
    // This plan starts without sources, so the single source found at the end can only have come
    // from the conversion.
    CBankDownloadPlan plan("sample", m_pm.get(), uint32_t(m_sampLib), 0, false);
    FmUtilTest::CFakeJobs jobs;
    CDlgBankDownload dialog(plan, jobs.Factory());
    // Held by pointer so that it can be destroyed in the middle of the modal run, before the
    // converted file is delivered.
    auto model = std::make_unique<FmUtilTest::CConversionModel>();
    model->m_prompt.m_prompt.m_answers = {wxYES};
    bool openWhileBusy = false;
    const int answer = AnswerAfter(dialog, [&] {
        dialog.ConvertAndContinue(model->Files({"Strings.vsmp3"}));
        ASSERT_TRUE(dialog.IsBusy());
        ASSERT_EQ(jobs.m_jobs.size(), 1u);
        EXPECT_EQ(dialog.GetWarningText(), "Please wait for sample conversion to complete");
        // As in the substitute test, the four attempts must leave the dialog modal, including a
        // press of Download that bypasses the button's state.
        Escape(dialog);
        Press(dialog, CDlgBankDownload::kIdCancel);
        Press(dialog, CDlgBankDownload::kIdDownload);
        dialog.Close();
        openWhileBusy = dialog.IsModal();

        // The connected model's rules again for the converted sample.
        model.reset();
        const std::filesystem::path converted = m_dir.Path() / "converted" / "Strings.vsmp";
        WriteSample(converted, 47.0);
        // Set before Finish, which hands the outputs over. The plan must then hold the converted
        // file itself, not the Strings.vsmp3 the conversion started from.
        jobs.At(0).m_outputs = {wxString(converted.string())};
        jobs.At(0).Finish(0);
        EXPECT_FALSE(dialog.IsBusy());
        ASSERT_EQ(plan.GetSources().Size(), 1u);
        EXPECT_EQ(plan.GetSources().At(0)->GetFullPath(), wxString(converted.string()));
        EXPECT_TRUE(dialog.FindWindow(CDlgBankDownload::kIdCancel)->IsEnabled());
        // With the job finished, Escape is accepted again and ends ShowModal.
        Escape(dialog);
    });
    EXPECT_TRUE(openWhileBusy);
    EXPECT_EQ(answer, wxID_CANCEL);
}

}  // namespace DialogsTest
