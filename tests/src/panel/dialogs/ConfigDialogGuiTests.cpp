// The configuration dialog over scripted lists: host API and device matching, the format
// and mono settings written at once, the folder chooser, the selection OK returns, a missing
// layout, and its background.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>

#include "kivo/widget/ui/StaticText.h"
#include "src/panel/dialogs/PnlConfigDialog.h"
#include "tests/src/panel/dialogs/DialogFixture.h"
#include "tests/support/StrictPlaceholders.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"

namespace {

using SDeviceInfo = CPnlConfigDialog::SDeviceInfo;
using SHostApi = CPnlConfigDialog::SHostApi;

SDeviceInfo::SHalf Half(int hostApi, int device, int maxChannels, const char* name)
{
    SDeviceInfo::SHalf half;
    half.m_hostApi = hostApi;
    half.m_device = device;
    half.m_maxChannels = maxChannels;
    half.m_channels = std::min(maxChannels, 2);
    half.m_name = name;
    return half;
}

SDeviceInfo Pair(SDeviceInfo::SHalf input, SDeviceInfo::SHalf output)
{
    SDeviceInfo info;
    info.m_input = input;
    info.m_output = output;
    return info;
}

const SDeviceInfo::SHalf kNone;

// ALSA (0): "hw0" in and out, "hdmi" out only, "mic" in only with one channel, "quad" in with
// 3 channels. JACK (3): "jack" in and out. OSS (7): nothing.
const std::vector<SHostApi> kApis = {{0, "ALSA"}, {3, "JACK"}, {7, "OSS"}};
std::vector<SDeviceInfo> Devices()
{
    return {Pair(Half(0, 0, 2, "hw0 in"), Half(0, 0, 2, "hw0 out")), Pair(kNone, Half(0, 1, 8, "hdmi")),
            Pair(Half(0, 2, 1, "mic"), kNone), Pair(Half(0, 4, 3, "quad"), kNone),
            Pair(Half(3, 5, 2, "jack in"), Half(3, 5, 2, "jack out"))};
}

class ConfigDialog : public VaskTest::CDialogFixture {
protected:
    std::unique_ptr<CPnlConfigDialog> Make(const SDeviceInfo& initial, const std::vector<SHostApi>& apis = kApis,
                                           const std::vector<SDeviceInfo>& devices = Devices())
    {
        return std::make_unique<CPnlConfigDialog>(m_frame, apis, devices, initial, m_settings);
    }
};

}  // namespace

TEST_F(ConfigDialog, ListsAndTheirMatch)
{
    // The initial pair: hdmi out (ALSA), jack in (JACK): the later listed API, JACK, is shown.
    auto dialog = Make(Pair(Half(3, 5, 2, "jack in"), Half(0, 1, 8, "hdmi")));
    EXPECT_EQ((std::vector<wxString>{"ALSA", "JACK", "OSS"}), Items(dialog->GetHostApiCombo()));
    EXPECT_EQ(1, dialog->GetHostApiCombo()->GetSelection());
    EXPECT_EQ((std::vector<wxString>{"jack out"}), Items(dialog->GetOutputCombo()));
    EXPECT_EQ((std::vector<wxString>{"jack in"}), Items(dialog->GetInputCombo()));
    // OSS has no device in either direction.
    Choose(dialog->GetHostApiCombo(), 2);
    EXPECT_EQ((std::vector<wxString>{"<No Device>"}), Items(dialog->GetOutputCombo()));
    EXPECT_EQ((std::vector<wxString>{"<No Device>"}), Items(dialog->GetInputCombo()));
    // ALSA: the initial output device is found again; the input has no match: the first.
    Choose(dialog->GetHostApiCombo(), 0);
    EXPECT_EQ((std::vector<wxString>{"hw0 out", "hdmi"}), Items(dialog->GetOutputCombo()));
    EXPECT_EQ("hdmi", dialog->GetOutputCombo()->GetSelectedText());
    EXPECT_EQ((std::vector<wxString>{"hw0 in", "mic", "quad"}), Items(dialog->GetInputCombo()));
    EXPECT_EQ("hw0 in", dialog->GetInputCombo()->GetSelectedText());
    // Back to JACK: the initial devices again.
    Choose(dialog->GetHostApiCombo(), 1);
    EXPECT_EQ("jack out", dialog->GetOutputCombo()->GetSelectedText());
    EXPECT_EQ("jack in", dialog->GetInputCombo()->GetSelectedText());

    // No API matches: the first. An empty API list: one "---".
    auto unmatched = Make(Pair(Half(9, 0, 2, "x"), Half(11, 0, 2, "y")));
    EXPECT_EQ(0, unmatched->GetHostApiCombo()->GetSelection());
    auto empty = Make(Pair(Half(9, 0, 2, "x"), Half(11, 0, 2, "y")), {}, {});
    EXPECT_EQ((std::vector<wxString>{"---"}), Items(empty->GetHostApiCombo()));
    EXPECT_EQ((std::vector<wxString>{"<No Device>"}), Items(empty->GetOutputCombo()));
}

TEST_F(ConfigDialog, FormatCombo)
{
    struct SCase {
        int setting;
        const char* shown;
    };
    const SCase cases[] = {{2, "VSMP 4"}, {0, "VSMP 3"}, {1, "VSMP 2"}, {7, "VSMP 4"}};
    for (const SCase& c : cases) {
        m_settings.SetOutputCodec(c.setting);
        auto dialog = Make(SDeviceInfo());
        EXPECT_EQ((std::vector<wxString>{"VSMP 4", "VSMP 3", "VSMP 2"}), Items(dialog->GetCodecCombo()));
        EXPECT_EQ(c.shown, dialog->GetCodecCombo()->GetSelectedText()) << c.setting;
        EXPECT_EQ(c.setting, m_settings.GetOutputCodec()) << "unchanged until a format is picked";
    }
    // 7 stays until a pick: then the item's code.
    auto dialog = Make(SDeviceInfo());
    Choose(dialog->GetCodecCombo(), 2);
    EXPECT_EQ(1, m_settings.GetOutputCodec());
    Choose(dialog->GetCodecCombo(), 0);
    EXPECT_EQ(2, m_settings.GetOutputCodec());
}

TEST_F(ConfigDialog, MonoBoxAndSelection)
{
    // A one-channel input: checked and disabled; the setting keeps its value.
    m_settings.SetInputMono(false);
    auto mono = Make(Pair(Half(0, 2, 1, "mic"), Half(0, 0, 2, "hw0 out")));
    EXPECT_TRUE(mono->GetMonoBox()->GetValue());
    EXPECT_FALSE(mono->GetMonoBox()->IsEnabled());
    EXPECT_FALSE(m_settings.GetInputMono());

    // OK untouched: the initial devices, input channels by the maximum clamped to 1..2.
    struct SCase {
        int maxChannels;
        bool mono;
        int channels;
    };
    const SCase cases[] = {{0, false, 1}, {3, false, 2}, {2, false, 2}, {2, true, 1}, {1, false, 1}};
    for (const SCase& c : cases) {
        m_settings.SetInputMono(c.mono);
        // The initial input device is not listed: the combo shows another one, OK still
        // returns the initial pair.
        const SDeviceInfo initial = Pair(Half(0, 44, c.maxChannels, "gone"), Half(0, 1, 8, "hdmi"));
        auto dialog = Make(initial);
        EXPECT_EQ("hw0 in", dialog->GetInputCombo()->GetSelectedText());
        const SDeviceInfo selected = dialog->GetSelectedDevices();
        EXPECT_EQ(44, selected.m_input.m_device);
        EXPECT_EQ("gone", selected.m_input.m_name);
        EXPECT_EQ(c.channels, selected.m_input.m_channels) << c.maxChannels << " " << c.mono;
        EXPECT_EQ(1, selected.m_output.m_device);
        EXPECT_EQ(2, selected.m_output.m_channels);
    }

    // Picking the 3-channel input: two channels, the box enabled.
    m_settings.SetInputMono(false);
    auto dialog = Make(Pair(Half(0, 0, 2, "hw0 in"), Half(0, 0, 2, "hw0 out")));
    Choose(dialog->GetInputCombo(), 2);
    EXPECT_EQ(4, dialog->GetSelectedDevices().m_input.m_device);
    EXPECT_EQ(2, dialog->GetSelectedDevices().m_input.m_channels);
    EXPECT_TRUE(dialog->GetMonoBox()->IsEnabled());
    // Picking the mic: checked, disabled.
    Choose(dialog->GetInputCombo(), 1);
    EXPECT_TRUE(dialog->GetMonoBox()->GetValue());
    EXPECT_FALSE(dialog->GetMonoBox()->IsEnabled());
}

// The three settings are written at once and stay after Cancel.
TEST_F(ConfigDialog, SettingsWrittenAtOnceKeptAfterCancel)
{
    m_settings.SetOutputCodec(2);
    m_settings.SetInputMono(false);
    m_settings.SetDefaultProjectDir("/home/user/Projects");
    m_prompt.m_folders.push_back(wxString("/data/work"));
    auto dialog = Make(Pair(Half(0, 0, 2, "hw0 in"), Half(0, 0, 2, "hw0 out")));
    EXPECT_EQ("/home/user/Projects", dialog->GetPathText()->GetLabel());
    EXPECT_EQ("FOLDER...", dialog->GetFolderButton()->GetLabel());
    EXPECT_EQ("MONO (LEFT)", dialog->GetMonoBox()->GetLabel());

    Choose(dialog->GetCodecCombo(), 1);
    dialog->GetMonoBox()->SetValue(true);
    Click(dialog->GetMonoBox());
    Click(dialog->GetFolderButton());
    ASSERT_EQ(1u, m_prompt.m_folderRequests.size());
    EXPECT_EQ("Set Working Dir...", m_prompt.m_folderRequests[0].m_message);
    EXPECT_EQ("/home/user/Projects", m_prompt.m_folderRequests[0].m_folder);
    EXPECT_EQ("/data/work", dialog->GetPathText()->GetLabel());
    // A cancelled chooser changes nothing.
    Click(dialog->GetFolderButton());
    EXPECT_EQ("/data/work", dialog->GetPathText()->GetLabel());

    wxTEST_DIALOG(EXPECT_EQ(wxID_CANCEL, dialog->ShowModal()), VaskTest::TRunInside<CPnlConfigDialog>([] {}, wxID_CANCEL));
    dialog.reset();
    EXPECT_EQ(0, m_settings.GetOutputCodec());
    EXPECT_TRUE(m_settings.GetInputMono());
    EXPECT_EQ("/data/work", m_settings.GetDefaultProjectDir());
}

// Without its layout every control is a hidden placeholder; the dialog still opens and OK
// returns the initial selection.
TEST_F(ConfigDialog, MissingLayoutGivesPlaceholders)
{
    VaskTest::CAllowPlaceholders allow;
    WidgetsTest::CLogCapture log;
    wxXmlResource* saved = wxXmlResource::Set(new wxXmlResource);
    std::unique_ptr<CPnlConfigDialog> dialog;
    {
        const SDeviceInfo initial = Pair(Half(0, 2, 1, "mic"), Half(0, 1, 8, "hdmi"));
        dialog = Make(initial);
    }
    delete wxXmlResource::Set(saved);
    EXPECT_TRUE(log.Contains("Missing wxXmlResource::Get()->Load() in OnInit()?"));
    EXPECT_FALSE(dialog->GetHostApiCombo()->IsShown());
    EXPECT_EQ("Configuration", dialog->GetTitle());
    wxTEST_DIALOG(EXPECT_EQ(wxID_OK, dialog->ShowModal()), VaskTest::TRunInside<CPnlConfigDialog>([] {}, wxID_OK));
    const SDeviceInfo selected = dialog->GetSelectedDevices();
    EXPECT_EQ(2, selected.m_input.m_device);
    EXPECT_EQ(1, selected.m_input.m_channels);
    EXPECT_EQ(1, selected.m_output.m_device);
}

// Shown modally for real: the background is theme colour 4 at a probe pixel, a screenshot
// for a person to look at, and the OK button clicked with the pointer ends the run with OK.
TEST_F(ConfigDialog, ShownModallyBackgroundAndOk)
{
    m_settings.SetDefaultProjectDir("/home/user/Vask Projects");
    auto dialog = Make(Pair(Half(0, 0, 2, "hw0 in"), Half(0, 1, 8, "hdmi")));
    int paints = 0;
    dialog->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    bool clicked = false;
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return dialog->IsShownOnScreen() && paints > 0; }));
        VaskTest::ParkPointer();
        const wxBitmap shot = VaskTest::RenderWindow(dialog.get());
        const wxColour expected = Widgets::CTheme::GetColour(4);
        // Bottom-left corner, left of the buttons and below every control.
        const wxSize size = dialog->GetClientSize();
        EXPECT_EQ(expected, VaskTest::PixelAt(shot, 3, size.y - 3));
        VaskTest::WriteScreenshot(shot, "config-dialog");
        clicked = VaskTest::SimulateClick(dialog->FindWindow(wxID_OK));
        if (!clicked)
            dialog->EndModal(0);
    });
    EXPECT_EQ(wxID_OK, dialog->ShowModal());
    EXPECT_TRUE(clicked);
    EXPECT_EQ(1, dialog->GetSelectedDevices().m_output.m_device);
}

// Escape ends the run with Cancel, never with OK (the owner-drawn buttons are no toolkit
// buttons the dialog could find).
TEST_F(ConfigDialog, EscapeCancels)
{
    auto dialog = Make(Pair(Half(0, 0, 2, "hw0 in"), Half(0, 1, 8, "hdmi")));
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return dialog->IsShown(); }));
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(dialog.get());
        dialog->GetEventHandler()->ProcessEvent(key);
        if (dialog->IsModal())
            dialog->EndModal(0);
    });
    EXPECT_EQ(wxID_CANCEL, dialog->ShowModal());
}
