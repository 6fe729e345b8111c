// The toolkit's message box answers through the runtime layer's prompt. (GTK's file and
// folder choosers give no path back unless shown, so they are left to a person to try.)

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "kivo/app/ui/WxUserPrompt.h"

namespace {

using namespace Kivo;

TEST(WxUserPrompt, MessageBoxAnswer)
{
    CWxUserPrompt prompt;
    int answer = 0;
    wxTEST_DIALOG(answer = prompt.MessageBox("Save changes?", "Vask", wxYES_NO | wxCANCEL),
                  wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(answer, wxNO);
}

}  // namespace
