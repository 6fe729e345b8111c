// The manual import dialog in a harness, its file chooser answered by a scripted prompt:
// the opening state, several files, one file's label and analysis, OK with a vanished file,
// the interval list and start key, and the keys that go to the main view.
#include <gtest/gtest.h>

#include <fstream>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/panel.h>

#include "audio/Pitch.h"
#include "import/AudioFile.h"
#include "kivo/widget/ui/StaticText.h"
#include "src/panel/dialogs/PnlMultiSample.h"
#include "tests/src/panel/dialogs/DialogFixture.h"
#include "tests/support/FakeGuiHost.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "widgets/Button.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/SpinEvents.h"

namespace {

class MultiSample : public VaskTest::CDialogFixture {
protected:
    std::unique_ptr<CPnlMultiSample> Make() { return std::make_unique<CPnlMultiSample>(m_frame, m_settings); }

    // Files... with the chooser answering paths.
    void ChooseFiles(CPnlMultiSample& dialog, const std::vector<wxString>& paths)
    {
        m_prompt.AnswerFiles(paths);
        Click(dialog.GetFilesButton());
    }

    wxString Path(const std::string& name) const { return wxString::FromUTF8((m_dir / name).string()); }
    wxString Touch(const std::string& name) const
    {
        std::ofstream(m_dir / name) << "x";
        return Path(name);
    }

    // A take of three sine notes C3, D3 and E3 with a second of silence between them.
    wxString ThreeNotes() const
    {
        const std::string path = (m_dir / "three.wav").string();
        EXPECT_TRUE(VaskTest::RunSox("-n -r 44100 -b 16 -c 1 -t wavpcm '" + path +
                                     "' synth 0.8 sine 130.81 : synth 1 sine 0 vol 0 : synth 0.8 sine 146.83 : "
                                     "synth 1 sine 0 vol 0 : synth 0.8 sine 164.81 vol 0.7"));
        return wxString::FromUTF8(path);
    }

    VaskTest::CScratchDir m_dir;
    NAudio::CFftPitchEstimator m_pitch;
    Kivo::TScopedService<IPitchEstimator> m_pitchGuard{m_pitch};
};

wxString Label(const CPnlMultiSample& dialog) { return dialog.GetFileLabel()->GetLabel(); }

}  // namespace

TEST_F(MultiSample, Opening)
{
    auto dialog = Make();
    EXPECT_EQ("Manual Import", dialog->GetTitle());
    EXPECT_EQ("Please browse for file(s)", Label(*dialog));
    EXPECT_EQ(36, dialog->GetStartKey());
    EXPECT_EQ("C2", dialog->GetStartSpin()->FormatValue());
    EXPECT_EQ(23, dialog->GetInterval());
    EXPECT_EQ("White Keys", dialog->GetIntervalCombo()->GetSelectedText());
    EXPECT_EQ(13u, dialog->GetIntervalCombo()->GetStrings().size());
    EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
    EXPECT_FALSE(dialog->IsMultiSampleFile());
    EXPECT_EQ(-45, dialog->GetThreshold());
}

TEST_F(MultiSample, SeveralFiles)
{
    m_settings.SetMediaFilesDir("/home/user/Media");
    auto dialog = Make();
    const std::vector<wxString> paths = {Touch("a.wav"), Touch("b.wav"), Touch("c.wav"), Touch("d.wav"), Touch("e.wav")};
    ChooseFiles(*dialog, paths);
    ASSERT_EQ(1u, m_prompt.m_fileRequests.size());
    const Kivo::SFileRequest& request = m_prompt.m_fileRequests[0];
    EXPECT_EQ("Select Files to Import...", request.m_message);
    EXPECT_EQ("/home/user/Media", request.m_folder);
    EXPECT_EQ("", request.m_file);
    EXPECT_EQ(GetAudioFileWildcard(), request.m_wildcard);
    EXPECT_EQ(Kivo::kFdOpen | Kivo::kFdFileMustExist | Kivo::kFdMultiple, request.m_style);
    EXPECT_EQ("filedlg", request.m_windowName);

    EXPECT_EQ("5 files selected", Label(*dialog));
    EXPECT_EQ(36, dialog->GetStartKey());
    EXPECT_EQ(23, dialog->GetInterval());
    EXPECT_FALSE(dialog->IsMultiSampleFile());
    EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
    EXPECT_EQ(Path(""), m_settings.GetMediaFilesDir() + "/");
    wxArrayString files;
    files.Add("left over");
    dialog->GetFiles(files);
    EXPECT_EQ(5u, files.size());
    EXPECT_EQ(paths[0], files[0]);

    // A cancelled chooser changes nothing.
    m_prompt.CancelFile();
    Click(dialog->GetFilesButton());
    EXPECT_EQ("5 files selected", Label(*dialog));
}

TEST_F(MultiSample, OneFileLabel)
{
    auto dialog = Make();
    ChooseFiles(*dialog, {"/data/Strings/C4.wav"});
    EXPECT_EQ("Strings/C4.wav", Label(*dialog));
    // Far too long for 350 pixels in any font: the bare name.
    const wxString folder(wxString('f', 400));
    ChooseFiles(*dialog, {"/data/" + folder + "/Long Take.wav"});
    EXPECT_EQ("Long Take.wav", Label(*dialog));
}

TEST_F(MultiSample, OneTakeOfThreeNotes)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    auto dialog = Make();
    ChooseFiles(*dialog, {ThreeNotes()});
    EXPECT_TRUE(dialog->IsMultiSampleFile());
    EXPECT_EQ(48, dialog->GetStartKey());
    EXPECT_EQ(2, dialog->GetInterval());
    EXPECT_EQ("C3", dialog->GetStartSpin()->FormatValue());
    EXPECT_EQ("2 semi", dialog->GetIntervalCombo()->GetSelectedText());
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    VaskTest::WriteScreenshot(ShowAndRender(dialog.get()), "manual-import-dialog");
    dialog->Hide();
}

// The importer reports an unreadable file itself; the keys keep their values.
TEST_F(MultiSample, UnreadableFile)
{
    auto dialog = Make();
    Choose(dialog->GetIntervalCombo(), 4);
    ChooseFiles(*dialog, {Touch("broken.wav")});
    EXPECT_FALSE(m_prompt.m_boxes.empty());
    EXPECT_FALSE(dialog->IsMultiSampleFile());
    EXPECT_EQ(36, dialog->GetStartKey());
    EXPECT_EQ(4, dialog->GetInterval());
}

TEST_F(MultiSample, IntervalAndStartKey)
{
    auto dialog = Make();
    struct SCase {
        int position;
        int code;
    };
    const SCase cases[] = {{0, 1}, {1, 23}, {2, 2}, {12, 12}};
    for (const SCase& c : cases) {
        Choose(dialog->GetIntervalCombo(), c.position);
        EXPECT_EQ(c.code, dialog->GetInterval()) << c.position;
        EXPECT_EQ(c.position, dialog->GetIntervalCombo()->GetSelection());
    }
    // The start control reports a new value: truncated; no value: the default 36.
    Widgets::CSpinCtrlCustom* spin = dialog->GetStartSpin();
    spin->SetValue(61);
    Widgets::CSpinCtrlCustomEvent changed(Widgets::EVT_SPINCTRL_CUSTOM, spin->GetId(), 61.7);
    spin->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(61, dialog->GetStartKey());
    EXPECT_EQ("C#4", spin->FormatValue());
    spin->SetNoValue();
    Widgets::CSpinCtrlCustomEvent none(Widgets::EVT_SPINCTRL_CUSTOM, spin->GetId(), 0.0);
    spin->GetEventHandler()->ProcessEvent(none);
    EXPECT_EQ(36, dialog->GetStartKey());
}

// OK with a file that has gone keeps the dialog open; with the files there it ends with OK.
TEST_F(MultiSample, OkChecksTheFiles)
{
    for (const bool vanish : {true, false}) {
        SCOPED_TRACE(vanish);
        auto dialog = Make();
        const wxString kept = Touch("kept.wav");
        const wxString gone = Touch("gone.wav");
        ChooseFiles(*dialog, {kept, gone});
        if (vanish)
            wxRemoveFile(gone);
        bool stillOpen = false;
        wxTheApp->CallAfter([&] {
            ASSERT_TRUE(VaskTest::YieldUntil([&] { return dialog->IsShown(); }));
            wxCommandEvent ok(wxEVT_BUTTON, dialog->GetOkButton()->GetId());
            ok.SetEventObject(dialog->GetOkButton());
            dialog->GetOkButton()->GetEventHandler()->ProcessEvent(ok);
            stillOpen = dialog->IsModal();
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        const int answer = dialog->ShowModal();
        EXPECT_EQ(vanish, stillOpen);
        EXPECT_EQ(vanish ? wxID_CANCEL : wxID_OK, answer);
    }
}

// While the dialog is modal, keys go to the main view's handler first, and a wheel sends it
// an empty key-down; a key the view skips reaches the control.
TEST_F(MultiSample, KeysReachTheView)
{
    WidgetsTest::CScopedHost host;
    wxPanel* view = new wxPanel(m_frame);
    host->m_view = view;
    std::vector<int> viewKeys;
    view->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        viewKeys.push_back(event.GetKeyCode());
        if (event.GetKeyCode() == 'S')
            event.Skip();
    });
    auto dialog = Make();
    // Whether a key was taken, as the control's handler chain answers.
    std::vector<bool> taken;
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return dialog->IsShown(); }));
        for (int code : {int(WXK_SPACE), int('S')}) {
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = code;
            key.SetEventObject(dialog->GetFilesButton());
            taken.push_back(dialog->GetFilesButton()->GetEventHandler()->ProcessEvent(key));
        }
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetEventObject(dialog->GetStartSpin());
        dialog->GetStartSpin()->GetEventHandler()->ProcessEvent(wheel);
        dialog->EndModal(wxID_CANCEL);
    });
    dialog->ShowModal();
    EXPECT_EQ((std::vector<int>{WXK_SPACE, 'S', 0}), viewKeys);
    EXPECT_EQ((std::vector<bool>{true, false}), taken) << "the key the view skipped goes on";
}
