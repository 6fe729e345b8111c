// The bundle download wizard on screen: its pages and buttons for a bundle that fits and one
// that needs sounds removed, how it ends, a refused bundle, the content list and pictures.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "kivo/filemanager/feature/ui/DlgBundleDownload.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/kivo/filemanager/util/RestoreFakes.h"
#include "tests/kivo/filemanager/util/autodelete/AutoDeleteTestModel.h"
#include "tests/support/FakeLibraryManager.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/ScriptedPrompt.h"

using namespace AutoDeleteTest;
using namespace Kivo::FileManager::Feature;
using namespace Kivo::FileManager::Feature::BundleDialog;
using FmUtilTest::kProgram;
using FmUtilTest::kSampLib;

namespace {

// A label as set, before wrapping broke its lines.
wxString Unwrapped(wxStaticText* text)
{
    // Wrapping breaks a line only where a space stood, so turning each line break back into a
    // space restores the text that was set, and the tests can compare whole sentences at whatever
    // width the page has.
    wxString label = text->GetLabel();
    label.Replace("\n", " ");
    return label;
}

class DlgBundleDownloadTest : public ::testing::Test {
protected:
    // Every test starts from this device: bank A empty, bank B nearly full, and little room left
    // for samples. Each test then picks a bank and a bundle size to decide whether the wizard
    // needs one page or two.
    DlgBundleDownloadTest()
    {
        // Two program banks of 10 locations, counted in files; bank B holds 8 programs.
        Kivo::FileManager::SPartitionInfo& programs = m_model.Partition(kProgram).GetBanks();
        // Counting in files makes a bank's free space a number of locations: bank A has 10 free,
        // and bank B has 10 - 8 = 2.
        programs.m_flags[Kivo::FileManager::SPartitionInfo::kByteCountedInFiles] = true;
        programs.m_bankCount = 2;
        for (int b = 0; b < 2; ++b)
            programs.m_banks[size_t(b)].SetLocationCount(10);
        // Old0 is the only program here that uses a sound, so "Strings" is in use on the device
        // while "Choir" is not.
        m_model.User({kProgram, 1, 0}, "Old0", {{kSampLib, "Strings"}});
        for (int32_t i = 1; i < 8; ++i)
            m_model.User({kProgram, 1, i}, wxString::Format("Old%d", i), {});
        // Room for 2 KiB more samples; two sounds the library can bring back, one used by bank B.
        m_model.SetRoom(kSampLib, 2, 0, 3);
        m_model.Sound({kSampLib, 0, 0}, "Strings", 2000);
        m_model.Sound({kSampLib, 0, 1}, "Choir", 1000);
        m_restore.SetCommand(&m_model.m_command);
        // The library places files by extension, for the sizes of the bundle's sounds.
        for (const char* name : {"Piano", "Samp Lib", "Program"})
            m_manager.AddPartition(name);
        // Only these two pairs are accepted, so a bundle's .vsmp files count against the sample
        // partition and its .vt4p files against the program partition.
        m_manager.accepts = [](int32_t p, const wxString& ext) {
            return (p == kSampLib && ext == "vsmp") || (p == kProgram && ext == "vt4p");
        };
        m_library.SetManager(&m_manager);
    }
    // The body of the destructor runs before the members are destroyed, so the library lets go of
    // the fake manager while both still exist.
    ~DlgBundleDownloadTest() override { m_library.SetManager(nullptr); }

    // An unpacked bundle of the programs, each using the samples.
    std::unique_ptr<CBundleContent> Bundle(std::vector<std::string> programs, std::vector<std::string> samples,
                                           size_t sampleBytes = 100)
    {
        // Only programs become entries of this list. Samples take part solely as dependencies, the
        // way a bundle describes them.
        std::vector<CBundleMeta::SFile> files;
        wxArrayString dependencies;
        // The samples come first because each program entry below receives the finished dependency
        // list.
        for (const std::string& sample : samples) {
            const std::string name = "Samp Lib/Bank A/" + sample + ".vsmp";
            std::filesystem::create_directories((m_model.m_dir / name).parent_path());
            // The payload size steers the tests: the default 100 bytes fits in the 2 KiB of free
            // room, while 3000 bytes is more than 2048 and calls for sounds to be removed.
            m_model.Write(name, "vsmp", 1, 0, std::string(sampleBytes, 'x'));
            dependencies.Add(wxString::FromUTF8(name));
        }
        for (const std::string& program : programs) {
            const std::string name = "Program/Bank A/" + program + ".vt4p";
            std::filesystem::create_directories((m_model.m_dir / name).parent_path());
            m_model.Write(name, "vt4p", 1, 0);
            files.push_back({wxString::FromUTF8(name), dependencies});
        }
        // The names are relative to the model's folder, which acts as the folder the bundle was
        // unpacked into. It is not the fixture's own m_dir, which serves the library and the
        // cache.
        return std::make_unique<CBundleContent>(files, wxString::FromUTF8(m_model.m_dir.Path().string()));
    }

    // The wizard is given the address of the content, so callers declare the content first and it
    // is destroyed last. The bundle is checked against the device during construction: tests read
    // messages, buttons and the removal plan in m_restore straight afterwards.
    std::unique_ptr<CDlgBundleDownload> Wizard(CBundleContent& content, int32_t bank = 0, bool replace = false)
    {
        return std::make_unique<CDlgBundleDownload>(
            &m_restore, Kivo::FileSystem::CFile(wxString::FromUTF8((m_model.m_dir.Path() / "My Bundle.vt4pbundle").string())),
            "Program Bundle", "program", "pianos/samples", &content, -1, &m_model.m_command,
            SFileLocation(kProgram, bank, -1), replace);
    }

    static wxButton* Button(CDlgBundleDownload& wizard, int id)
    {
        // The result is null when no child has this id or when the child is not a button. The
        // first test asserts that all four buttons exist; the others use the result directly.
        return dynamic_cast<wxButton*>(wizard.FindWindow(id));
    }
    static void Click(wxWindow* button)
    {
        // The event goes straight to the button's handlers without the pointer, and they have run
        // by the time this returns. It does not ask whether the button is enabled, so tests check
        // that separately.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    static void Choose(wxRadioButton* option)
    {
        // SetValue changes the radio button without sending an event, so the page would not
        // notice. The event a user's click causes is therefore built by hand.
        option->SetValue(true);
        wxCommandEvent changed(wxEVT_RADIOBUTTON, option->GetId());
        changed.SetEventObject(option);
        changed.SetInt(1);
        option->ProcessWindowEvent(changed);
    }
    static void ChooseBank(wxChoice* banks, int bank)
    {
        // As with the radio button, SetSelection sends no event by itself; the one below makes the
        // page check the new bank.
        banks->SetSelection(bank);
        wxCommandEvent changed(wxEVT_CHOICE, banks->GetId());
        changed.SetEventObject(banks);
        changed.SetInt(bank);
        banks->ProcessWindowEvent(changed);
    }
    // Runs the wizard modally; action runs inside the modal loop once it is on screen.
    static int RunModal(CDlgBundleDownload& wizard, std::function<void()> action)
    {
        // The call is queued before ShowModal and runs once the modal loop handles pending events.
        // The action has to end the dialog, or ShowModal does not return.
        wizard.CallAfter([&wizard, action] {
            VaskTest::YieldUntil([&wizard] { return wizard.IsShownOnScreen(); });
            action();
        });
        return wizard.ShowModal();
    }
    static void Screenshot(CDlgBundleDownload& wizard, const char* name)
    {
        VaskTest::ParkPointer();
        // The condition never holds, so this yields for the full limit of 50, which gives waiting
        // layout and paint events their turn before the window is rendered.
        VaskTest::YieldUntil([] { return false; }, 50);
        VaskTest::WriteScreenshot(VaskTest::RenderWindow(&wizard), name);
    }

    // The order of the members matters: m_restore is built from the model, the owner and the
    // library, so it comes after them and is destroyed before them.
    CModel m_model;
    VaskTest::CScratchDir m_dir;
    VaskTest::CFakeManager m_manager{wxString::FromUTF8((m_dir.Path() / "cache").string())};
    // The index address is on the local machine, so no test depends on an outside server.
    Kivo::SoundLibrary::CSoundLibrary m_library{wxString::FromUTF8(m_dir.Path().string()),
                                                "http://127.0.0.1:9/index.xml"};
    FmUtilTest::CRestoreOwner m_owner;
    Kivo::FileManager::Util::CRestore m_restore{&m_owner, m_model.MakeList({"Strings", "Choir"}), nullptr, &m_library};
    // Message boxes end up in m_prompt.m_boxes instead of waiting for a user. The guard is
    // declared after the prompt, so the service is put back before the prompt goes away.
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
};

TEST_F(DlgBundleDownloadTest, ABundleThatFitsHasOnePageAndDownloadsAtOnce)
{
    // Without samples there is nothing to make room for, so the wizard keeps to one page and its
    // forward button already reads "Download".
    auto content = Bundle({"New"}, {});
    auto wizard = Wizard(*content);
    EXPECT_EQ(wizard->GetTitle(), "Program Bundle Download");
    const struct {
        int id;
        const char* label;
        bool shown;
        bool enabled;
    } buttons[] = {
        {CDlgBundleDownload::kShowList, "Show Bundle Contents...", true, true},
        {CDlgBundleDownload::kCancel, "Cancel", true, true},
        {CDlgBundleDownload::kNext, "Download", true, true},
        {CDlgBundleDownload::kPrevious, "Previous", false, false},
    };
    for (const auto& b : buttons) {
        wxButton* button = Button(*wizard, b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->GetLabel(), b.label) << b.id;
        EXPECT_EQ(button->IsShown(), b.shown) << b.id;
        EXPECT_EQ(button->IsEnabled(), b.enabled) << b.id;
    }
    // IsShown reports the window's own flag and not that of its parents, so these checks work
    // before the wizard itself is on screen.
    EXPECT_FALSE(wizard->GetBankPage()->GetPageLabel()->IsShown());
    EXPECT_FALSE(wizard->GetAutoDeletePage()->IsShown());
    EXPECT_EQ(Unwrapped(wizard->GetBankPage()->GetMessage()),
              "Add the bundled Programs to Bank A, keeping the existing Programs");
    // The header's text is whole on the page: its lines end inside the page's width.
    wxStaticText* header = wizard->GetBankPage()->GetHeaderText();
    EXPECT_EQ(Unwrapped(header), "Select the destination Bank for the Programs included in the Bundle");
    // GetBestSize measures the label with its current line breaks. Had the text not been wrapped,
    // its right edge would lie beyond the page; the height check below makes sure that no wrapped
    // line is cut off.
    EXPECT_LE(header->GetPosition().x + header->GetBestSize().x, wizard->GetBankPage()->GetClientSize().x);
    EXPECT_GE(header->GetSize().y, header->GetBestSize().y);
    // The same wizard is run four times in this test, so ending one run must leave it fit for the
    // next. The choices are read after the dialog has closed.
    EXPECT_EQ(wxID_OK, RunModal(*wizard, [&] { Click(Button(*wizard, CDlgBundleDownload::kNext)); }));
    EXPECT_FALSE(wizard->IsDownloadOnlyChosen());
    EXPECT_FALSE(wizard->IsReplaceChosen());
    EXPECT_EQ(wizard->GetSelectedBank(), 0);

    // Cancel, Escape and the close box all cancel.
    EXPECT_EQ(wxID_CANCEL, RunModal(*wizard, [&] { Click(Button(*wizard, CDlgBundleDownload::kCancel)); }));
    EXPECT_EQ(wxID_CANCEL, RunModal(*wizard, [&] {
                  // Escape is sent as a char hook event, the form in which a dialog sees a key
                  // before its focused child does.
                  wxKeyEvent escape(wxEVT_CHAR_HOOK);
                  escape.m_keyCode = WXK_ESCAPE;
                  escape.SetEventObject(wizard.get());
                  wizard->ProcessWindowEvent(escape);
              }));
    EXPECT_EQ(wxID_CANCEL, RunModal(*wizard, [&] { wizard->Close(); }));
}

TEST_F(DlgBundleDownloadTest, ChangingTheBankRechecksIt)
{
    auto content = Bundle({"N1", "N2", "N3"}, {});
    auto wizard = Wizard(*content, 1);
    CBankSelectionPage* page = wizard->GetBankPage();
    EXPECT_EQ(page->GetSelectedBank(), 1);
    // Bank B has 2 free locations for 3 programs, so 3 - 2 = 1 is missing.
    EXPECT_EQ(Unwrapped(page->GetMessage()), "Bank B requires 1 additional free Program location");
    EXPECT_EQ(page->GetModeIcon(), 2);
    EXPECT_FALSE(Button(*wizard, CDlgBundleDownload::kNext)->IsEnabled());
    // Bank A has 10 free locations, so the same 3 programs fit and the wizard can go on without
    // being built again.
    ChooseBank(page->GetBankList(), 0);
    EXPECT_EQ(Unwrapped(page->GetMessage()), "Add the bundled Programs to Bank A, keeping the existing Programs");
    EXPECT_EQ(page->GetModeIcon(), 3);
    EXPECT_TRUE(Button(*wizard, CDlgBundleDownload::kNext)->IsEnabled());
    ChooseBank(page->GetBankList(), 1);
    // Replacing drops the 8 old programs from the count: 3 bundled ones fit in 10 locations, so
    // the bank that was refused above is now accepted.
    Choose(page->GetReplaceButton());
    EXPECT_EQ(Unwrapped(page->GetMessage()), "Replace all Programs in Bank B with the bundled Programs");
    EXPECT_TRUE(wizard->IsReplaceChosen());
    // The counts in the list are of programs on the device now. Choosing to replace them does not
    // change the labels.
    EXPECT_EQ(page->GetBankList()->GetString(1), "Bank B (8 programs)");
    EXPECT_EQ(page->GetBankList()->GetString(0), "Bank A (0 programs)");
}

TEST_F(DlgBundleDownloadTest, ABundleThatNeedsRoomGoesThroughTheSecondPage)
{
    auto content = Bundle({"New"}, {"Pad"}, 3000);
    auto wizard = Wizard(*content);
    // The second page depends on this plan, which the wizard's construction has filled. If it were
    // empty, the checks below would be about a one-page wizard.
    ASSERT_FALSE(m_restore.GetSuggestedFiles().GetFiles().empty());
    EXPECT_TRUE(wizard->GetBankPage()->GetPageLabel()->IsShown());
    wxButton* next = Button(*wizard, CDlgBundleDownload::kNext);
    wxButton* previous = Button(*wizard, CDlgBundleDownload::kPrevious);
    wxButton* list = Button(*wizard, CDlgBundleDownload::kShowList);
    EXPECT_EQ(next->GetLabel(), "Next");
    // With two pages, Previous is visible from the start but disabled on the first page. In a
    // one-page wizard it is hidden altogether.
    EXPECT_TRUE(previous->IsShown());
    EXPECT_FALSE(previous->IsEnabled());
    // On the first of two pages this button only turns the page. The same button ends the wizard
    // once it reads "Download".
    Click(next);
    EXPECT_EQ(wizard->GetPageIndex(), 1);
    EXPECT_EQ(next->GetLabel(), "Download");
    EXPECT_EQ(list->GetLabel(), "Show Auto Delete List...");
    EXPECT_TRUE(previous->IsEnabled());
    EXPECT_TRUE(wizard->GetAutoDeletePage()->IsShown());
    EXPECT_FALSE(wizard->GetBankPage()->IsShown());
    // Download only (the page's first option) is chosen at first: the list stays closed.
    EXPECT_TRUE(wizard->IsDownloadOnlyChosen());
    EXPECT_TRUE(next->IsEnabled());
    EXPECT_FALSE(list->IsEnabled());
    // Any choice that removes sounds gives the list something to show, so its button opens up.
    Choose(wizard->GetAutoDeletePage()->GetOption(2));
    EXPECT_FALSE(wizard->IsDownloadOnlyChosen());
    EXPECT_TRUE(list->IsEnabled());
    Click(previous);
    EXPECT_EQ(wizard->GetPageIndex(), 0);
    EXPECT_EQ(next->GetLabel(), "Next");
    EXPECT_EQ(list->GetLabel(), "Show Bundle Contents...");

    // A new wizard is used for the pictures, since the first one has had its option changed. This
    // one shows both pages as a user first meets them.
    auto shot = Wizard(*content);
    RunModal(*shot, [&] {
        Screenshot(*shot, "bundle-wizard-bank");
        Click(Button(*shot, CDlgBundleDownload::kNext));
        Screenshot(*shot, "bundle-wizard-autodelete");
        shot->Close();
    });
}

TEST_F(DlgBundleDownloadTest, ASelectionThatLaterNeedsRoomShowsPreviousAgain)
{
    auto content = Bundle({"New"}, {});
    auto wizard = Wizard(*content);
    wxButton* next = Button(*wizard, CDlgBundleDownload::kNext);
    wxButton* previous = Button(*wizard, CDlgBundleDownload::kPrevious);
    EXPECT_FALSE(previous->IsShown());
    EXPECT_EQ(next->GetLabel(), "Download");
    // Page 1 reports a check after which the plan holds sounds to remove.
    m_restore.ExcludeFromSuggestions(m_model.Partition(kSampLib), {});
    // The fixture leaves room for 2 KiB, so a request for 3 KiB puts sounds into the plan behind
    // the wizard's back.
    m_restore.SuggestFiles(kSampLib, {}, 3 * kKiB);
    ASSERT_FALSE(m_restore.GetSuggestedFiles().GetFiles().empty());
    // The wizard was built with one page, so the button changes below can only come from looking
    // at the plan again when the selection is reported.
    wizard->OnSelectionChanged();
    wizard->SetSelectionValid(true);
    EXPECT_TRUE(previous->IsShown());
    EXPECT_FALSE(previous->IsEnabled());
    EXPECT_EQ(next->GetLabel(), "Next");
    Click(next);
    EXPECT_EQ(wizard->GetPageIndex(), 1);
    EXPECT_TRUE(previous->IsEnabled());
    Click(previous);
    EXPECT_EQ(wizard->GetPageIndex(), 0);
    // With the page's verdict false, only download-only lets the download go on.
    Click(next);
    wizard->SetCanProceed(false);
    EXPECT_TRUE(wizard->IsDownloadOnlyChosen());
    EXPECT_TRUE(next->IsEnabled());
    EXPECT_FALSE(Button(*wizard, CDlgBundleDownload::kShowList)->IsEnabled());
    Choose(wizard->GetAutoDeletePage()->GetOption(2));
    // The verdict is given again after the option changed, so the checks below rest on a false
    // verdict whatever that change reported.
    wizard->SetCanProceed(false);
    EXPECT_FALSE(next->IsEnabled());
    EXPECT_FALSE(Button(*wizard, CDlgBundleDownload::kShowList)->IsEnabled());
}

// The wizard's modal run driven as a person would: pointer clicks on its buttons from inside
// ShowModal, through both pages and back, ending with "Download".
TEST_F(DlgBundleDownloadTest, ClicksInsideTheModalRunWalkThroughBothPages)
{
    auto content = Bundle({"New"}, {"Pad"}, 3000);
    auto wizard = Wizard(*content);
    ASSERT_FALSE(m_restore.GetSuggestedFiles().GetFiles().empty());
    std::vector<std::string> seen;
    // Both codes start at wxID_NONE. A failed ASSERT inside the lambda leaves only the lambda, so
    // ended keeps this value and the check after the run fails too.
    int ended = wxID_NONE;
    int result = wxID_NONE;
    // The hook behind wxTEST_DIALOG answers ShowModal in place of the dialog, so result is just
    // the wxID_OK given to it. The wizard's own answer is read into ended.
    wxTEST_DIALOG(result = wizard->ShowModal(),
                  VaskTest::TRunInside<CDlgBundleDownload>(
                      [&] {
                          // The hook runs before ShowModal would display the dialog, so the wizard
                          // is shown here and hidden again at the end. Simulated clicks need a
                          // window that is really on screen.
                          wizard->Show();
                          ASSERT_TRUE(VaskTest::YieldUntil([&] { return wizard->IsShownOnScreen(); }));
                          wxButton* next = Button(*wizard, CDlgBundleDownload::kNext);
                          wxButton* previous = Button(*wizard, CDlgBundleDownload::kPrevious);
                          const auto note = [&] {
                              seen.push_back(std::to_string(wizard->GetPageIndex()) + " " +
                                             next->GetLabel().utf8_string());
                          };
                          note();
                          ASSERT_TRUE(VaskTest::SimulateClick(next));
                          note();
                          ASSERT_TRUE(VaskTest::SimulateClick(previous));
                          note();
                          // This repeats the first page turn, so nothing is noted; the next click
                          // falls on the same button under its "Download" label.
                          ASSERT_TRUE(VaskTest::SimulateClick(next));
                          ASSERT_TRUE(VaskTest::SimulateClick(next));  // "Download"
                          ended = wizard->GetReturnCode();
                          wizard->Hide();
                      },
                      wxID_OK));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(ended, wxID_OK);
    EXPECT_EQ(seen, (std::vector<std::string>{"0 Next", "1 Download", "0 Next"}));
    // The walk never touches the options of the second page, so its initial choice still stands at
    // the end.
    EXPECT_TRUE(wizard->IsDownloadOnlyChosen());
    EXPECT_FALSE(wizard->IsReplaceChosen());
}

TEST_F(DlgBundleDownloadTest, ARefusedBundleEndsWithoutBeingShown)
{
    // A sample the bundle lacks and the library does not know.
    auto content = Bundle({"New"}, {"Pad"});
    // The content was built while the file existed and still lists it as a dependency. It has to
    // be gone before the wizard is made, because that is when the bundle is checked.
    std::filesystem::remove(m_model.m_dir / "Samp Lib" / "Bank A" / "Pad.vsmp");
    auto wizard = Wizard(*content);
    // No action is queued to close the wizard, so this returns only because the refusal comes
    // before the modal loop starts.
    EXPECT_EQ(wizard->ShowModal(), wxID_ABORT);
    EXPECT_FALSE(wizard->IsShown());
    ASSERT_FALSE(m_prompt.m_boxes.empty());
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Bundle Error");
    // Only the fixed beginning is compared; the details that follow are printed if the check
    // fails.
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.StartsWith("An error occured while processing files inside the bundle:\n\n"))
        << m_prompt.m_boxes[0].m_text;
}

TEST_F(DlgBundleDownloadTest, TheContentListIsWrittenAndOpened)
{
    auto content = Bundle({"New"}, {"Pad"});
    auto wizard = Wizard(*content);
    VaskTest::CRecordingDocumentOpener opener;
    // The guard stands in for the document opener, so the clicks record paths and no outside
    // program is started.
    Kivo::TScopedService<Kivo::IDocumentOpener> guard(opener);
    Click(Button(*wizard, CDlgBundleDownload::kShowList));
    Click(Button(*wizard, CDlgBundleDownload::kShowList));
    ASSERT_EQ(opener.m_paths.size(), 2u);
    EXPECT_NE(opener.m_paths[0], opener.m_paths[1]);  // a new folder each time
    EXPECT_TRUE(opener.m_paths[0].EndsWith("Auto-Remove-Report.html"));
    wxString html;
    ASSERT_TRUE(wxFFile(opener.m_paths[0]).ReadAll(&html));
    EXPECT_NE(html.Find("Bundle Content List"), wxNOT_FOUND);
    // The program comes before the sample it uses.
    EXPECT_LT(html.Find("New"), html.Find("Pad"));
}

}  // namespace
