// The substitute question of a file dropped on an occupied slot, as the real message box
// shows it (run inside the modal box under wxTEST_DIALOG), and what each answer does.
#include <gtest/gtest.h>

#include <cstring>

#include <wx/frame.h>
#include <wx/testing.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/ui/DlgMsg.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

using namespace Kivo::FileManager::View;
using FmUtilTest::CFakeCommand;
using Kivo::Protocol::FileTransfer::CFile;
using Tumo::Protocol::FileTransfer::SDepSpec;

namespace {

// The length passed is strlen's, so the closing null is not counted. Partition and name are what
// ties the record to a file: the fixture gives it to three programs, which makes "Pad" a sample
// with three users.
SDepSpec UsesSample(const char* name)
{
    SDepSpec spec;
    spec.m_state = 0;
    spec.m_partition = FmUtilTest::kSampLib;
    spec.m_mode = 0;
    spec.SetName(name, uint32_t(std::strlen(name)));
    return spec;
}

// Every text shown in the window, without the line breaks that wrapping adds.
wxString ShownText(wxWindow* window)
{
    wxString out;
    for (wxWindow* child : window->GetChildren()) {
        // Buttons are left out because their labels are checked apart; with them in, "Substitute"
        // and "Just Download" would be mixed into the text compared with the question.
        if (dynamic_cast<wxButton*>(child) == nullptr)
            out += child->GetLabel();
        // Goes down depth first, so text inside nested panels is joined in child order.
        out += ShownText(child);
    }
    return out;
}

// Takes out blanks as well as line breaks, since wrapping may put a break where a blank stood.
// Both sides of a comparison must go through it: "programs.\n\nPress Substitute" and
// "programs.Press\nSubstitute" both give "programs.PressSubstitute".
wxString Unwrapped(wxString text)
{
    text.Replace("\n", "");
    text.Replace(" ", "");
    return text;
}

// Shows the box (under wxTEST_DIALOG it is not on screen) and writes its picture once drawn.
void Shoot(Kivo::CDlgMsg* box, const char* name)
{
    int paints = 0;
    auto count = [&paints](wxPaintEvent& event) {
        ++paints;
        // Skip passes the event on, so that the box still paints itself.
        event.Skip();
    };
    box->Bind(wxEVT_PAINT, count);
    box->Show();
    // The focus is put on a fixed button, so the focus mark has the same place in each picture.
    box->GetButton(Kivo::kDlgMsgCancel)->SetFocus();
    box->Refresh();
    EXPECT_TRUE(VaskTest::YieldUntil([&] { return paints > 0 && box->IsShownOnScreen(); }));
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(box), name);
    // The handler refers to the local counter, so it has to go before this function returns.
    // Unbind needs the same functor object that Bind got, hence the named lambda.
    box->Unbind(wxEVT_PAINT, count);
    box->Hide();
}

// Gives the first open message box, or null when there is none; callers have to check before they
// use it.
Kivo::CDlgMsg* OpenMessageBox()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<Kivo::CDlgMsg*>(window))
            return dialog;
    }
    return nullptr;
}

// "Pad" at slot 0 of the sample partition is used by three programs, "Lonely" at slot 1
// by none; the librarian is in organise mode and knows that other partitions use its files.
class LibrarianSubstitute : public ::testing::Test {
protected:
    LibrarianSubstitute()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "librarian substitute", wxDefaultPosition, wxSize(900, 500));
        m_librarian = new CLibrarianCtrl(m_frame);
        auto* product = Kivo::Product::GetCurrentProduct();
        // The program partition is entered as a user of the sample partition in the current
        // product, beside the kUsedByOthers flag set on the view below.
        product->GetPartitionAt(FmUtilTest::kSampLib)->AddUser(*product->GetPartitionAt(FmUtilTest::kProgram));
        m_librarian->SetPartitionIndex(FmUtilTest::kSampLib);
        m_librarian->SetCommandEx(&m_model.m_command);
        SViewSettings view;
        view.m_itemNoun = "sample";
        view.SetFlag(SViewSettings::kUsedByOthers, true);
        m_librarian->SetViewSettings(view);
        Add({FmUtilTest::kSampLib, 0, 0}, "Pad", {});
        Add({FmUtilTest::kSampLib, 0, 1}, "Lonely", {});
        // These three go to the command fake alone, because Add puts only files of the sample
        // partition into m_files. The "3 programs" of the question come from their records.
        for (int32_t i = 0; i < 3; ++i)
            Add({FmUtilTest::kProgram, 0, i}, wxString::Format("Program %d", i), {UsesSample("Pad")});
        const auto& info = m_model.m_command.GetPartitionConst(FmUtilTest::kSampLib).GetDescriptor();
        m_librarian->OnPartitionState(FmUtilTest::kSampLib, 0, info, m_files, wxString(), 0);
        m_librarian->SetOrganizeMode(true);
        m_frame->Bind(EVT_LIBRARIAN_SUBSTITUTE_FILE,
                      [this](wxCommandEvent& event) { m_substituted.push_back(event.GetString()); });
        m_frame->Show();
    }
    ~LibrarianSubstitute() override
    {
        // The frame takes the librarian with it, so the window is gone before the files it was
        // given are deleted. The selection object is shared by the whole process and is cleared
        // for the next test.
        delete m_frame;
        m_files.DeleteAll();
        CSelectionDependencies::Get().Clear();
    }
    void Add(const SFileLocation& at, const wxString& name, std::vector<SDepSpec> deps)
    {
        CFile file = CFakeCommand::MakeFile(at, name);
        file.SetDependencies(deps);
        file.SetValidity(0);
        m_model.m_command.GetPartition(at.m_partition).AddFile(file);
        // The map gets its own copy, apart from the one in the fake's partition.
        if (at.m_partition == FmUtilTest::kSampLib)
            (void)m_files.Insert(std::make_unique<CFile>(file));
    }

    // m_useClock is built from m_clock, so the clock has to be declared first: members are built
    // in this order and destroyed in reverse.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    VaskTest::CScopedPrompt m_prompt;
    FmUtilTest::CUtilModel m_model;
    CFileMap m_files;
    wxFrame* m_frame = nullptr;
    CLibrarianCtrl* m_librarian = nullptr;
    std::vector<wxString> m_substituted;
};

TEST_F(LibrarianSubstitute, QuestionWithRelabelledButtonsAndItsAnswers)
{
    const wxString dropped = m_model.Write("Pad2.vsmp", "vsmp", 4);
    const auto files = m_model.Files({dropped});
    struct SCase {
        const char* name;
        int32_t slot;
        int press;
        wxString text;
        // What AskSubstitute returns: 0 after Substitute, 2 after Just Download and also when no
        // question is put, 1 after Cancel.
        int32_t answer;
        bool substituted;
    };
    const wxString used = "The sample \"Pad\" is used by 3 programs.\n\nPress Substitute to replace it with \"Pad2\", "
                          "and relink the programs to use the new sample instead.";
    const wxString unused = "The sample \"Lonely\" is currently unused.\n\nDo you wish to replace this sample with "
                            "\"Pad2\"?";
    const SCase cases[] = {
        {"Substitute", 0, wxID_YES, used, 0, true},
        {"Just Download", 0, wxID_NO, used, 2, false},
        {"Cancel", 1, wxID_CANCEL, unused, 1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_substituted.clear();
        wxString title;
        wxString yes;
        wxString no;
        wxString text;
        // No case expects -1, so a call that does not get as far as the assignment fails the
        // check.
        int32_t answer = -1;
        // wxTEST_DIALOG runs the call with a modal hook: instead of waiting for a user, the lambda
        // runs while the box is open and c.press becomes the modal result. The texts are copied to
        // locals there and checked after the call.
        wxTEST_DIALOG(answer = m_librarian->AskSubstitute({FmUtilTest::kSampLib, 0, c.slot}, files, wxDragCopy),
                      VaskTest::TRunInside<Kivo::CDlgMsg>(
                          [&] {
                              Kivo::CDlgMsg* box = OpenMessageBox();
                              // A failed ASSERT leaves only this lambda; the comparisons after the
                              // dialog still run and then fail on the empty strings.
                              ASSERT_NE(box, nullptr);
                              title = box->GetTitle();
                              yes = box->GetButton(Kivo::kDlgMsgYes)->GetLabel();
                              no = box->GetButton(Kivo::kDlgMsgNo)->GetLabel();
                              text = ShownText(box);
                              // One picture is enough, as the first two cases show the same
                              // question.
                              if (c.press == wxID_YES)
                                  Shoot(box, "librarian-substitute-question");
                          },
                          c.press));
        EXPECT_EQ(title, "Substitute");
        EXPECT_EQ(yes, "Substitute");
        EXPECT_EQ(no, "Just Download");
        EXPECT_EQ(Unwrapped(text), Unwrapped(c.text)) << text;
        EXPECT_EQ(answer, c.answer);
        if (c.substituted) {
            // The event carries the full path of the dropped file, while the question shows only
            // its name without the extension.
            EXPECT_EQ(m_substituted, (std::vector<wxString>{dropped}));
        } else {
            EXPECT_TRUE(m_substituted.empty());
        }
    }

    // Not asked: a free slot, two files, or outside organise mode.
    const auto two = m_model.Files({dropped, dropped});
    // Slots 0 and 1 are the filled ones, so 5 is free. These calls stand outside wxTEST_DIALOG,
    // and 2 tells the caller to go on with a plain download.
    EXPECT_EQ(m_librarian->AskSubstitute({FmUtilTest::kSampLib, 0, 5}, files, wxDragCopy), 2);
    EXPECT_EQ(m_librarian->AskSubstitute({FmUtilTest::kSampLib, 0, 0}, two, wxDragCopy), 2);
    // Comes last because the two calls above need organise mode on to show that the slot and the
    // number of files decide.
    m_librarian->SetOrganizeMode(false);
    EXPECT_EQ(m_librarian->AskSubstitute({FmUtilTest::kSampLib, 0, 0}, files, wxDragCopy), 2);
}

}  // namespace
