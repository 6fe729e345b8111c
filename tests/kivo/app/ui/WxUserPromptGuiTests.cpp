// The toolkit's prompt: message boxes, boxes with the caller's button labels (answered
// alike by the tests' scripted prompt), the choosers' window names and the count of open
// modal dialogs. (GTK's file and folder choosers give no path back unless shown, so their
// paths are left to a person to try.)

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "kivo/app/DlgMsgStyle.h"
#include "kivo/app/ui/DlgMsg.h"
#include "kivo/app/ui/WxUserPrompt.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using namespace Kivo;

// Presses the button of the framework's message dialog that shows label.
class CPressLabel : public wxExpectModalBase<CDlgMsg, CPressLabel> {
public:
    explicit CPressLabel(const wxString& label) : m_label(label) {}

protected:
    int OnInvoked(CDlgMsg* dialog) const override
    {
        for (int i = 0; i < kDlgMsgButtonCount; ++i) {
            if (wxButton* button = dialog->GetButton(i); button != nullptr && button->GetLabel() == m_label)
                return kDlgMsgAnswers[i];
        }
        ADD_FAILURE() << "no button \"" << m_label << "\"";
        return wxID_CANCEL;
    }

private:
    wxString m_label;
};

// Keeps the window name of the modal dialog T and cancels it.
template <class T>
class TKeepName : public wxExpectModalBase<T, TKeepName<T>> {
public:
    explicit TKeepName(wxString& name) : m_name(name) {}

protected:
    int OnInvoked(T* dialog) const override
    {
        m_name = dialog->GetName();
        return wxID_CANCEL;
    }

private:
    wxString& m_name;
};

struct SLabelCase {
    long style;
    const char* yes;
    const char* no;
    const char* ok;
    const char* press;
    int answer;
};

const SLabelCase kLabelCases[] = {
    {wxYES_NO | wxCANCEL, "View Log", "Ok", "", "View Log", wxYES},
    {wxYES_NO | wxCANCEL, "View Log", "Ok", "", "Ok", wxNO},
    {wxYES_NO | wxCANCEL, "View Log", "Ok", "", "Cancel", wxCANCEL},
    {wxYES_NO | wxCANCEL | wxICON_QUESTION, "Substitute", "Just Download", "", "Just Download", wxNO},
    {wxOK | wxCANCEL, "", "", "Convert", "Convert", wxOK},
    {wxYES_NO, "", "", "", "Yes", wxYES},
};

SLabelledBox MakeBox(const SLabelCase& c)
{
    SLabelledBox box;
    box.m_text = wxS("3 programs converted with minor issues.");
    box.m_title = wxS("Program Converter");
    box.m_style = c.style;
    box.m_yesLabel = c.yes;
    box.m_noLabel = c.no;
    box.m_okLabel = c.ok;
    return box;
}

TEST(WxUserPrompt, MessageBoxAnswer)
{
    CWxUserPrompt prompt;
    int answer = 0;
    wxTEST_DIALOG(answer = prompt.MessageBox("Save changes?", "Vask", wxYES_NO | wxCANCEL),
                  wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(answer, wxNO);
}

TEST(WxUserPrompt, LabelledBoxAnswersTheLabelPressedToolkitAndScripted)
{
    CWxUserPrompt prompt;
    VaskTest::CScriptedPrompt scripted;
    for (const SLabelCase& c : kLabelCases) {
        SCOPED_TRACE(c.press);
        const SLabelledBox box = MakeBox(c);
        int answer = 0;
        wxTEST_DIALOG(answer = prompt.LabelledBox(box), CPressLabel(wxString::FromUTF8(c.press)));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(box.LabelOf(answer), wxString::FromUTF8(c.press));

        scripted.m_presses.push_back(wxString::FromUTF8(c.press));
        EXPECT_EQ(scripted.LabelledBox(box), c.answer);
    }
    ASSERT_EQ(scripted.m_labelledBoxes.size(), std::size(kLabelCases));
    EXPECT_EQ(scripted.m_labelledBoxes[3].m_noLabel, wxS("Just Download"));

    // A label the box does not show (a relabelled button loses its standard label) fails
    // the test, and the box is answered as closed.
    SLabelledBox box = MakeBox(kLabelCases[0]);
    scripted.m_presses = {wxS("Yes")};
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = scripted.LabelledBox(box), "has no button \"Yes\"");
    EXPECT_EQ(answer, wxCANCEL);
    // Without a script the box is closed: Cancel, else No, else OK.
    box.m_style = wxYES_NO;
    EXPECT_EQ(scripted.LabelledBox(box), wxNO);
}

TEST(WxUserPrompt, ChoosersCarryTheirWindowNames)
{
    CWxUserPrompt prompt;
    wxString name;
    SFolderRequest folder;
    EXPECT_EQ(folder.m_windowName, wxS("wxDirCtrl"));
    folder.m_windowName = wxS("workingDir");
    wxString chosen;
    wxTEST_DIALOG(EXPECT_FALSE(prompt.ChooseFolder(folder, chosen)), TKeepName<wxDirDialog>(name));
    EXPECT_EQ(name, wxS("workingDir"));

    SFileRequest file;
    file.m_windowName = wxS("importFiles");
    SFileAnswer answer;
    wxTEST_DIALOG(EXPECT_FALSE(prompt.ChooseFile(file, answer)), TKeepName<wxFileDialog>(name));
    EXPECT_EQ(name, wxS("importFiles"));
}

// A labelled box shown for real: while it is up the prompt reports a modal dialog open;
// pressing its relabelled Yes button answers wxYES; afterwards none is open.
TEST(WxUserPrompt, ModalDialogOpenWhileABoxIsUp)
{
    CWxUserPrompt prompt;
    EXPECT_FALSE(prompt.IsModalDialogOpen());
    bool openInside = false;
    wxTheApp->CallAfter([&] {
        CDlgMsg* shown = nullptr;
        VaskTest::YieldUntil([&] {
            for (wxWindow* window : wxTopLevelWindows) {
                if (auto* dialog = dynamic_cast<CDlgMsg*>(window); dialog != nullptr && dialog->IsShown())
                    shown = dialog;
            }
            return shown != nullptr;
        });
        openInside = prompt.IsModalDialogOpen();
        ASSERT_NE(shown, nullptr);
        wxButton* yes = shown->GetButton(kDlgMsgYes);
        if (yes == nullptr || yes->GetLabel() != wxS("View Log")) {
            ADD_FAILURE() << "no Yes button labelled \"View Log\"";
            shown->EndModal(wxID_CANCEL);
            return;
        }
        wxCommandEvent press(wxEVT_BUTTON, yes->GetId());
        press.SetEventObject(yes);
        yes->ProcessWindowEvent(press);
    });
    EXPECT_EQ(prompt.LabelledBox(MakeBox(kLabelCases[0])), wxYES);
    EXPECT_TRUE(openInside);
    EXPECT_FALSE(prompt.IsModalDialogOpen());
}

}  // namespace
