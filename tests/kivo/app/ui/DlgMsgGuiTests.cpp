// The message dialog, run modally for real: CallAfter drives it from inside its own loop.
#include <gtest/gtest.h>

#include <functional>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "kivo/app/ui/DlgMsg.h"
#include "tests/support/GuiTestSupport.h"

using Kivo::CDlgMsg;

namespace {
// Long enough to need more than one line, which the wrapping test relies on.
const char* kText = "The sound is already on the instrument. Substitute it, or download the new one beside it?";

// Shows the dialog modally; action runs once it is up.
int RunModal(CDlgMsg& dialog, std::function<void()> action)
{
    // Queued before ShowModal blocks and picked up by the dialog's own event loop. The action must
    // end the dialog, otherwise ShowModal does not return. It is captured by copy because it runs
    // later, while the dialog can be held by reference since this function outlasts the loop.
    wxTheApp->CallAfter([&dialog, action] {
        VaskTest::YieldUntil([&dialog] { return dialog.IsShown(); }, 100);
        action();
    });
    return dialog.ShowModal();
}

// Counts direct children only, by wx window name; the tests use the toolkit's default names such
// as button and staticBitmap.
int CountChildren(wxWindow* parent, const wxString& name)
{
    int count = 0;
    for (wxWindow* child : parent->GetChildren())
        count += child->GetName() == name ? 1 : 0;
    return count;
}

bool SameImage(const wxBitmap& a, const wxBitmap& b)
{
    // Equal sizes are needed first, because the comparison below reads the same number of bytes
    // from both images.
    if (a.GetSize() != b.GetSize())
        return false;
    const wxImage ia = a.ConvertToImage(), ib = b.ConvertToImage();
    // Three bytes per pixel, red, green and blue; transparency is not compared.
    return memcmp(ia.GetData(), ib.GetData(), size_t(ia.GetWidth()) * ia.GetHeight() * 3) == 0;
}
}  // namespace

TEST(DlgMsg, PlainStyleHasOneOkAndNoIcon)
{
    CDlgMsg dialog(nullptr, wxString::FromUTF8(kText), wxS("Vask"), 0);
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(CountChildren(&dialog, wxS("staticBitmap")), 0);
    EXPECT_EQ(CountChildren(&dialog, wxS("button")), 1);
    ASSERT_NE(dialog.GetButton(0), nullptr);
    EXPECT_EQ(dialog.GetButton(0)->GetId(), 22222);
    EXPECT_EQ(dialog.GetButton(0)->GetLabel(), "OK");
    // With OK as the only button, closing the window counts as OK.
    EXPECT_EQ(RunModal(dialog, [&dialog] { dialog.Close(); }), wxID_OK);
}

TEST(DlgMsg, RelabelledYesNoCancelAnswerTheStandardIds)
{
    const int expected[] = {wxID_YES, wxID_NO, wxID_CANCEL};
    for (int index = 1; index <= 3; ++index) {
        // A new dialog for each button, so that every answer comes from a fresh modal run. The
        // style has no OK, which is why slot 0 is null and the loop starts at 1.
        CDlgMsg dialog(nullptr, wxString::FromUTF8(kText), wxS("Vask"), 0x41A);
        dialog.SetButtonLabel(1, wxS("Substitute"));
        dialog.SetButtonLabel(2, wxS("Just Download"));
        EXPECT_EQ(dialog.GetButton(1)->GetLabel(), "Substitute");
        // A longer label widens its button rather than being clipped.
        EXPECT_GE(dialog.GetButton(2)->GetSize().x, dialog.GetButton(2)->GetBestSize().x);
        EXPECT_EQ(dialog.GetButton(2)->GetLabel(), "Just Download");
        EXPECT_EQ(dialog.GetButton(0), nullptr);
        EXPECT_EQ(dialog.GetButton(index)->GetId(), 22222 + index);
        bool clicked = false;
        const int answer = RunModal(dialog, [&dialog, index, &clicked] {
            // If the click cannot be delivered, the dialog is ended by hand so that the test fails
            // instead of hanging.
            clicked = VaskTest::SimulateClick(dialog.GetButton(index));
            if (!clicked)
                dialog.EndModal(0);
        });
        EXPECT_TRUE(clicked) << index;
        // The answer is the standard wx id, not the button's own: clicking button 22223 returns
        // wxID_YES.
        EXPECT_EQ(answer, expected[index - 1]) << index;
    }
    CDlgMsg dialog(nullptr, wxString::FromUTF8(kText), wxS("Vask"), 0x41A);
    // Closing picks Cancel when that button exists.
    EXPECT_EQ(RunModal(dialog, [&dialog] { dialog.Close(); }), wxID_CANCEL);
}

TEST(DlgMsg, WarningTakesPrecedenceOverError)
{
    // The style sets both the warning and the error bit.
    CDlgMsg dialog(nullptr, wxS("Low memory"), wxS("Vask"), 0x300);
    auto* icon = wxDynamicCast(dialog.FindWindow(wxS("staticBitmap")), wxStaticBitmap);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(SameImage(icon->GetBitmap(), wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)));
    // Also proves that the two icons differ, without which the check above would say little.
    EXPECT_FALSE(SameImage(icon->GetBitmap(), wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX)));
}

TEST(DlgMsg, NoAloneGivesYesAndNoAndClosingAnswersNo)
{
    CDlgMsg dialog(nullptr, wxS("Delete?"), wxS("Vask"), wxNO);
    ASSERT_NE(dialog.GetButton(1), nullptr);
    ASSERT_NE(dialog.GetButton(2), nullptr);
    EXPECT_EQ(dialog.GetButton(1)->GetLabel(), "Yes");
    EXPECT_EQ(dialog.GetButton(2)->GetLabel(), "No");
    // There is no OK button to label, so the call must do nothing and leave the other labels
    // alone.
    dialog.SetButtonLabel(0, wxS("Fine"));
    EXPECT_EQ(dialog.GetButton(1)->GetLabel(), "Yes");
    EXPECT_EQ(dialog.GetButton(2)->GetLabel(), "No");
    // Yes answers Enter and No answers Escape. With no Cancel button, closing the window answers
    // No as well.
    EXPECT_EQ(dialog.GetAffirmativeId(), 22223);
    EXPECT_EQ(dialog.GetEscapeId(), 22224);
    EXPECT_EQ(RunModal(dialog, [&dialog] { dialog.Close(); }), wxID_NO);
}

TEST(DlgMsg, ButtonIndexOutsideTheArray)
{
    CDlgMsg dialog(nullptr, wxS("Delete?"), wxS("Vask"), wxOK | wxYES | wxNO | wxCANCEL);
    // Just below the range, just past it and far outside. Reading gives null or false, and setting
    // a label has to return without effect.
    for (int index : {-1, 4, 100}) {
        EXPECT_EQ(dialog.GetButton(index), nullptr);
        EXPECT_FALSE(dialog.HasButton(index));
        dialog.SetButtonLabel(index, wxS("Nothing"));
    }
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(dialog.GetButton(index)->GetId(), 22222 + index);
}

TEST(DlgMsg, NoDefaultFocusesNo)
{
    CDlgMsg dialog(nullptr, wxS("Overwrite?"), wxS("Vask"), wxYES_NO | wxNO_DEFAULT);
    wxWindow* focused = nullptr;
    RunModal(dialog, [&dialog, &focused] {
        // Read while the dialog is still up, since focus moves away once it closes. The pointer is
        // compared afterwards, which is fine because the dialog object still lives on the stack.
        focused = wxWindow::FindFocus();
        dialog.EndModal(wxID_NO);
    });
    EXPECT_EQ(focused, dialog.GetButton(2));
}

TEST(DlgMsg, TextIsWrappedAtTheTextWidth)
{
    CDlgMsg dialog(nullptr, wxString::FromUTF8(kText), wxS("Vask"), wxICON_QUESTION | wxYES_NO);
    auto* text = wxDynamicCast(dialog.FindWindow(wxS("staticText")), wxStaticText);
    ASSERT_NE(text, nullptr);
    // Wrapping puts line breaks into the label itself, so a newline shows that it took place and
    // the width shows the limit of 350 was kept.
    EXPECT_LE(text->GetSize().x, 350);
    EXPECT_NE(text->GetLabel().Find('\n'), wxNOT_FOUND);
}

TEST(DlgMsg, Gallery)
{
    // Produces one picture per style for people to look at; nothing about the look is checked
    // here.
    struct {
        long style;
        const char* name;
    } shots[] = {{0, "dlgmsg-plain"}, {0x41A, "dlgmsg-question-relabelled"}, {0x300, "dlgmsg-warning"}, {0x8, "dlgmsg-yes-no"}};
    for (const auto& shot : shots) {
        CDlgMsg dialog(nullptr, wxString::FromUTF8(kText), wxS("Vask"), shot.style);
        if (shot.style == 0x41A) {
            dialog.SetButtonLabel(1, wxS("Substitute"));
            dialog.SetButtonLabel(2, wxS("Just Download"));
        }
        RunModal(dialog, [&dialog, &shot] {
            // The condition is never true, so this uses up the whole wait and gives the dialog
            // time to paint before the picture is taken.
            VaskTest::YieldUntil([] { return false; }, 50);
            VaskTest::WriteScreenshot(VaskTest::RenderWindow(&dialog), shot.name);
            dialog.EndModal(wxID_OK);
        });
    }
    SUCCEED();
}
