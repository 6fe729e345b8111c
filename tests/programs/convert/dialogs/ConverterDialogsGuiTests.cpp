// The converter's windows as the user sees them: the pre-convert question and the
// conversion summary shown by the program's own prompt, run modally for real and driven
// from inside their own loops.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "kivo/app/Services.h"
#include "kivo/app/ui/DlgMsg.h"
#include "kivo/app/ui/WxUserPrompt.h"
#include "kivo/product/ProductFactory.h"
#include "programs/convert/dialogs/PreConvertDialog.h"
#include "programs/convert/frontend/ConversionSummary.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RecordingDocumentOpener.h"

using Programs::programConverter::CPreConvertDialog;
namespace fs = std::filesystem;

namespace {

// Runs action once the modal window found by find is up; answers ShowModal's result.
template <class TWindow>
void WhenShown(std::function<TWindow*()> find, std::function<void(TWindow&)> action)
{
    // Must be called before ShowModal: the queued call waits until the modal loop processes events
    // and then runs inside it. The two functions are captured by value because WhenShown has
    // returned by then. Whatever the action itself refers to has to live until the loop ends, and
    // the caller reads ShowModal's result itself.
    wxTheApp->CallAfter([find, action] {
        TWindow* window = nullptr;
        VaskTest::YieldUntil([&] {
            window = find();
            return window != nullptr && window->IsShown();
        });
        // Leaves only the queued call when no window was found; the action is then not run.
        ASSERT_NE(nullptr, window);
        action(*window);
    });
}

wxButton* ButtonWithId(wxWindow& parent, int id)
{
    // Gives null when no child has the id or when it is not a button, so a caller has to check
    // before using the result.
    return wxDynamicCast(parent.FindWindow(id), wxButton);
}

wxString QuestionOf(wxWindow& dialog)
{
    // Looks at direct children in their order and takes the first static text, so the question has
    // to come before other labels of the dialog. Without one the result is empty and the
    // comparison in the test fails.
    for (wxWindow* child : dialog.GetChildren()) {
        if (auto* text = wxDynamicCast(child, wxStaticText))
            return text->GetLabel();
    }
    return wxString();
}

class PreConvertDialog : public ::testing::Test {
protected:
    PreConvertDialog()
    {
        // The question starts with the name of the current product, so a product has to be set
        // before its name is read. The factory and its service registration already exist at this
        // point, as members are built before the constructor's body runs.
        Kivo::Product::SCaps caps;
        caps.m_modelId = 46;
        caps.m_osVersion = Kivo::Product::kOpenVersion;
        caps.m_build = Kivo::Product::kOpenVersion;
        m_factory.SetCurrentProduct(caps);
        m_model = Kivo::Product::GetCurrentProduct()->GetName();
    }

    static Kivo::FileManager::CLocalFileCollection Files(std::initializer_list<const char*> paths)
    {
        Kivo::FileManager::CLocalFileCollection files;
        for (const char* path : paths)
            files.Add(path);
        return files;
    }

    // The order of these two matters: the guard refers to the factory, so it is declared after it
    // and destroyed before it.
    Kivo::Product::CProductFactory m_factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_guard{m_factory};
    wxString m_model;
};

TEST_F(PreConvertDialog, QuestionsByCountAndKind)
{
    struct SCase {
        std::vector<const char*> paths;
        bool bundles;
        const char* extension;
        const char* question;
    };
    // One file is named without folder and extension, so "/a/Grand Piano.vt3f" appears as "Grand
    // Piano"; several files are counted, even across folders. The bundle flag changes the first
    // sentence, while the second still speaks of programs.
    const SCase cases[] = {
        {{"/a/One.vt3f", "/b/Two.vt3f"}, false, "vt3f",
         " does not support programs in .vt3f format.\n\nDo you want to convert these 2 programs to the supported "
         "format before download?"},
        {{"/a/Grand Piano.vt3f"}, false, "vt3f",
         " does not support programs in .vt3f format.\n\nDo you want to convert \"Grand Piano\" to the supported "
         "format before download?"},
        {{"/a/Set.vt3fb", "/a/Other.vt3fb", "/c/Third.vt3fb"}, true, "vt3fb",
         " does not support bundles in .vt3fb format.\n\nDo you want to convert these 3 programs to the supported "
         "format before download?"},
        {{"/a/Live.vt3fb"}, true, "vt3fb",
         " does not support bundles in .vt3fb format.\n\nDo you want to convert \"Live\" to the supported format "
         "before download?"},
    };
    // With an empty product name the comparison below would still pass, without showing that the
    // name is in the question.
    EXPECT_FALSE(m_model.empty());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.question);
        Kivo::FileManager::CLocalFileCollection files;
        for (const char* path : c.paths)
            files.Add(path);
        CPreConvertDialog dialog(c.extension, files, c.bundles);
        EXPECT_EQ("Program Converter", dialog.GetTitle());
        EXPECT_EQ(m_model + c.question, QuestionOf(dialog));
        EXPECT_TRUE(dialog.IsUpgradeChecked());
        EXPECT_EQ("Upgrade samples to newest version", dialog.GetUpgradeCheckBox()->GetLabel());
        ASSERT_NE(nullptr, ButtonWithId(dialog, wxID_OK));
        EXPECT_EQ("OK", ButtonWithId(dialog, wxID_OK)->GetLabel());
        EXPECT_EQ("Cancel", ButtonWithId(dialog, wxID_CANCEL)->GetLabel());
        EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
        // Fitted to the question, not to a screen-sized start.
        EXPECT_LT(dialog.GetSize().x, 1200);
        EXPECT_LT(dialog.GetSize().y, 600);
        // ... and nothing of the layout clipped.
        EXPECT_GE(dialog.GetClientSize().x, dialog.GetSizer()->GetMinSize().x);
        EXPECT_GE(dialog.GetClientSize().y, dialog.GetSizer()->GetMinSize().y);
    }
}

TEST_F(PreConvertDialog, ModalRunEndsWithOkOrCancelAndKeepsTheCheckBox)
{
    // Through the toolkit's modal hook: the dialog as a caller would show it.
    CPreConvertDialog hooked("vt3f", Files({"/a/One.vt3f", "/a/Two.vt3f"}), false);
    int answer = 0;
    // The hook takes the place of the real modal run: it unticks the box and then answers with OK.
    // The tick has to be readable after the dialog has ended, since that is when a caller asks for
    // it.
    wxTEST_DIALOG(answer = hooked.ShowModal(), VaskTest::TRunInside<CPreConvertDialog>(
                                                   [&hooked] { hooked.GetUpgradeCheckBox()->SetValue(false); }, wxID_OK));
    EXPECT_EQ(wxID_OK, answer);
    EXPECT_FALSE(hooked.IsUpgradeChecked());

    // Shown for real, the buttons clicked with the pointer.
    for (int id : {wxID_OK, wxID_CANCEL}) {
        SCOPED_TRACE(id);
        CPreConvertDialog dialog("vt3f", Files({"/a/One.vt3f", "/a/Two.vt3f"}), false);
        bool clicked = false;
        // Queued before ShowModal below, which does not return until the dialog is closed from
        // inside its own loop.
        WhenShown<CPreConvertDialog>([&dialog] { return &dialog; },
                                     [id, &clicked](CPreConvertDialog& shown) {
                                         if (id == wxID_OK)
                                             VaskTest::WriteScreenshot(VaskTest::RenderWindow(&shown),
                                                                       "pre-convert-dialog");
                                         clicked = VaskTest::SimulateClick(ButtonWithId(shown, id));
                                         // If the click did not get through, the dialog would stay
                                         // open and the test would hang. Ending it with 0, which
                                         // is neither id, turns that into a failed expectation.
                                         if (!clicked)
                                             shown.EndModal(0);
                                     });
        EXPECT_EQ(id, dialog.ShowModal());
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(dialog.IsUpgradeChecked());
    }
}

// The program's message box with the summary's own button labels.
Kivo::CDlgMsg* OpenMessageBox()
{
    // Several top-level windows may exist, so the search takes the first message box that is
    // actually shown. Null tells the waiting loop in WhenShown to keep looking.
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* box = dynamic_cast<Kivo::CDlgMsg*>(window); box && box->IsShown())
            return box;
    }
    return nullptr;
}

TEST(ConversionSummaryBox, ThreeLabelledButtonsAndViewLogOpensTheReport)
{
    Kivo::CWxUserPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    // Stands in for the real opener and records the paths, so the test can see what View Log would
    // open.
    VaskTest::CRecordingDocumentOpener opener;
    Kivo::TScopedService<Kivo::IDocumentOpener> openerGuard(opener);
    struct SCase {
        const char* press;
        int answer;
    };
    // Ok and Cancel both answer 1; View Log answers 0.
    for (const SCase& c : {SCase{"Ok", 1}, SCase{"Cancel", 1}, SCase{"View Log", 0}}) {
        SCOPED_TRACE(c.press);
        // The opener outlives the single case, so paths from an earlier one must not count.
        opener.m_paths.clear();
        std::vector<wxString> labels;
        wxString text;
        wxString title;
        bool clicked = false;
        // The action fills the local variables by reference. They are still alive then, because
        // ShowConversionSummary returns after the box has closed.
        WhenShown<Kivo::CDlgMsg>(OpenMessageBox, [&](Kivo::CDlgMsg& box) {
            text = QuestionOf(box);
            title = box.GetTitle();
            wxButton* press = nullptr;
            for (int i = 0; i < Kivo::kDlgMsgButtonCount; ++i) {
                // A button slot can be empty. The labels are gathered in slot order, which is the
                // order the test compares.
                if (wxButton* button = box.GetButton(i)) {
                    labels.push_back(button->GetLabel());
                    if (button->GetLabel() == c.press)
                        press = button;
                }
            }
            if (std::string(c.press) == "View Log")
                VaskTest::WriteScreenshot(VaskTest::RenderWindow(&box), "conversion-summary");
            clicked = press != nullptr && VaskTest::SimulateClick(press);
            if (!clicked)
                box.EndModal(wxID_CANCEL);
        });
        // The last two numbers are the total and those with minor issues, so 5 and 2 must read as
        // 3 programs without issues and 2 with.
        EXPECT_EQ(c.answer, Programs::programConverter::ShowConversionSummary("program", "/r/Conversion-Report.html", 5, 2));
        EXPECT_TRUE(clicked);
        EXPECT_EQ((std::vector<wxString>{"View Log", "Ok", "Cancel"}), labels);
        EXPECT_EQ("Program Converter", title);
        EXPECT_EQ("Done!\n\n3 programs converted with no issues.\n2 programs converted with minor issues.\n\nView log "
                  "for details",
                  text);
        EXPECT_EQ(c.answer == 0 ? std::vector<wxString>{"/r/Conversion-Report.html"} : std::vector<wxString>{},
                  opener.m_paths);
    }
}

}  // namespace
