// The restore end to end with the real suggestion list and the real auto delete dialog: a
// "Samp Lib" partition without room, the simulated instrument and a library served over HTTP.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobut.h>

#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "kivo/filemanager/util/autodelete/ui/AutoDeleteDialog.h"
#include "tests/kivo/filemanager/manager/RestoreEndToEndFixture.h"
#include "tests/support/GuiTestSupport.h"

namespace Kivo::FileManager::Testing {
namespace {

using Kivo::FileManager::Util::CAutoDeleteDialog;

// Inside the dialog: chooses an option as the user would, notes what it shows, and ends it
// as its "Ok" would.
class CAnswerWithOk : public wxExpectModalBase<CAutoDeleteDialog, CAnswerWithOk> {
public:
    struct SSeen {
        wxString title;
        bool okEnabled = false;
        std::set<wxString> suggested;  // the restore's plan while the dialog is up
    };
    CAnswerWithOk(int option, Kivo::FileManager::Util::CRestore& restore, SSeen& seen)
        : m_option(option), m_restore(restore), m_seen(seen)
    {
    }

protected:
    int OnInvoked(CAutoDeleteDialog* dialog) const override
    {
        wxRadioButton* option = dialog->GetPage()->GetOption(m_option);
        option->SetValue(true);
        wxCommandEvent changed(wxEVT_RADIOBUTTON, option->GetId());
        changed.SetEventObject(option);
        option->ProcessWindowEvent(changed);
        m_seen.title = dialog->GetTitle();
        m_seen.okEnabled = dialog->GetButton(CAutoDeleteDialog::kIdOk)->IsEnabled();
        for (const auto* file : m_restore.GetSuggestedFiles().GetFiles())
            m_seen.suggested.insert(file->GetName());
        return dialog->GetOkResult();
    }

private:
    int m_option;
    Kivo::FileManager::Util::CRestore& m_restore;
    SSeen& m_seen;
};

class RestoreWithTheRealDialog : public RestoreEndToEnd {
protected:
    RestoreWithTheRealDialog()
    {
        m_makeSuggestions = [](Kivo::SoundLibrary::CSoundLibrary& library) {
            return std::make_unique<Kivo::FileManager::Util::CSuggestedFileList>(&library);
        };
        m_useDialog = &m_shower;
        // Three samples fill the partition; the restored one needs all their room.
        Serve("Strings.vsmp4", Version4("Strings.vsmp4", 16));
        for (int i = 0; i < 3; ++i) {
            SimInstrument::SSimFile old;
            old.name = "Old " + std::to_string(i);
            old.bytes.assign(8000, uint8_t(i));
            Part(kE2eSamples).files[{0, i}] = old;
        }
        Part(kE2eSamples).capacity = 3;
        Start({{"Strings.vsmp4", 16}});
    }

    Kivo::FileManager::Util::CAutoDeleteDialogShower m_shower;
};

TEST_F(RestoreWithTheRealDialog, ManualRemovalDeletesNothing)
{
    CAnswerWithOk::SSeen seen;
    int32_t answer = -1;
    wxTEST_DIALOG(answer = m_restore->Restore({{"Strings", kE2eSamples}}, {}, kE2eSamples), CAnswerWithOk(1, *m_restore, seen));
    EXPECT_EQ(2, answer);
    EXPECT_EQ(wxString("Restore Samples"), seen.title);
    EXPECT_TRUE(seen.okEnabled);
    EXPECT_EQ(3u, seen.suggested.size());
    Settle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(3u, Part(kE2eSamples).files.size());
    EXPECT_FALSE(OnInstrument(kE2eSamples, "Strings"));
}

TEST_F(RestoreWithTheRealDialog, AutomaticRemovalDeletesTheSuggestedFilesAndGoesOn)
{
    CAnswerWithOk::SSeen seen;
    int32_t answer = -1;
    m_prompt.m_prompt.m_answers = {wxYES};
    wxTEST_DIALOG(answer = m_restore->Restore({{"Strings", kE2eSamples}}, {}, kE2eSamples), CAnswerWithOk(2, *m_restore, seen));
    EXPECT_EQ(0, answer);
    EXPECT_TRUE(seen.okEnabled);
    EXPECT_EQ((std::set<wxString>{"Old 0", "Old 1", "Old 2"}), seen.suggested);
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(wxString("Are you sure you want to delete these 3 samples?"), Boxes()[0].m_text);
    Settle();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(OnInstrument(kE2eSamples, "Old " + std::to_string(i)));
    EXPECT_TRUE(OnInstrument(kE2eSamples, "Strings"));
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
