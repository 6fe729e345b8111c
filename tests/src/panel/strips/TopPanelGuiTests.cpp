// The top panel from its layout in a frame, over a small project and the keyboard panel's
// own key layout: what it shows of the project, what it writes, the keyboard's share of the width
// and the relayouts one resize starts.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "project/SyncInfo.h"
#include "src/panel/strips/PnlMapView.h"
#include "src/panel/strips/PnlNoteAttrGraph.h"
#include "src/panel/strips/TopPanel.h"
#include "tests/src/panel/strips/StripFixture.h"
#include "tests/support/FakeGuiHost.h"
#include "tests/widgets/LayoutSupport.h"

namespace {

using namespace Project;

// Each test gets a new panel in the frame's vertical sizer. State goes in through the project's
// system parameters or synthetic control events, and comes back out through the panel's getters or
// the project. A test that changes the project then calls OnSync itself, directly or through Sync,
// before it reads the controls. Width tests go through Resize, because the panel takes its width
// from the frame.
class TopPanel : public VaskTest::CStripFixture {
protected:
    void SetUp() override
    {
        WidgetsTest::RegisterLayoutsOnce();
        m_panel = new CTopPanel(m_frame);
        m_panel->SetProject(m_project.get());
        m_frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        // Proportion 0 with wxEXPAND gives the panel the frame's full client width but leaves its
        // height alone; Resize waits for exactly that width.
        m_frame->GetSizer()->Add(m_panel, 0, wxEXPAND);
        m_frame->Layout();
    }
    void Sync() { m_panel->OnSync(*m_project, CSyncInfo(ESync::kAll)); }
    void SetSystem(int param, const CParamValue& value) { m_project->SetSystemParam(param, value); }
    void AddThreeZones()
    {
        const int media = AddMedia();
        for (int root : {48, 60, 72})
            AddStrokeAt(root, media);
        Flush();
    }
    static wxString Tip(const wxWindow* window) { return window->GetToolTipText(); }
    // The slider moved by the user to position, as the toolkit reports it.
    void MoveSlider(int position)
    {
        wxSlider* slider = m_panel->GetVolumeSlider();
        // SetValue moves the thumb without sending an event, so the scroll event is built by hand.
        // ProcessEvent runs the handlers before it returns, so a caller can read the project
        // straight afterwards.
        slider->SetValue(position);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
    // The keyboard gets what the shown groups leave: each takes its box's minimum width plus 20,
    // and the result is not allowed under 700. With three groups of 200, a width of 1700 leaves
    // 1700 - 3 × 220 = 1040, while 900 leaves 240 and so gives 700.
    int ExpectedKeyboardWidth(int width) const
    {
        int available = width;
        for (int group : {3, 2, 1}) {
            if (m_panel->IsGroupShown(group))
                available -= m_panel->GetGroupBox(group)->GetMinSize().x + 20;
        }
        return std::max(available, 700);
    }
    void Resize(int width)
    {
        m_frame->SetClientSize(width, 160);
        m_frame->Layout();
        // The new size may arrive with later events, so these are run until the panel has it;
        // widths read before that could be the old ones.
        VaskTest::YieldUntil([&] { return m_panel->GetSize().x == width; });
    }

    // Counts the relayouts started; a member, so it is in place before SetUp builds the panel.
    WidgetsTest::CScopedHost m_host;
    CTopPanel* m_panel = nullptr;
};

}  // namespace

TEST_F(TopPanel, WithoutAValidFocus)
{
    // The player flag is on here as in FollowsTheProject, so the controls are disabled for want of
    // a focused zone and not because of this flag.
    SetSystem(kSystemPlayerOpen, CParamValue::Flag(true));
    Sync();
    EXPECT_EQ("-", m_panel->GetNoteText()->GetLabel());
    EXPECT_EQ("Zones:-", m_panel->GetZoneCountText()->GetLabel());
    // The element type is spelled out because the controls have different pointer types, from
    // which a braced list can't deduce one.
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_panel->GetVolumeSlider(), m_panel->GetPlayButton(),
                                                              m_panel->GetStopButton()})
        EXPECT_FALSE(control->IsEnabled()) << control->GetName();
    EXPECT_EQ("Please select audio device", Tip(m_panel->GetPlayButton()));
    EXPECT_EQ("Please select audio device", Tip(m_panel->GetStopButton()));
}

TEST_F(TopPanel, FollowsTheProject)
{
    AddThreeZones();
    ZoneAt(72).SetParam(kZoneIsEnabled, CParamValue::Flag(false));
    ASSERT_TRUE(m_project->FocusZone(ZoneAt(60).GetId()));
    SetSystem(kSystemPlayerOpen, CParamValue::Flag(true));
    // The float 0.8 widened to double is slightly more than 0.8, about 0.80000001, and still has
    // to show as 80.
    SetSystem(kSystemVolume, CParamValue(EParamType::kFloat, double(0.8f)));
    SetSystem(kSystemAutoFocus, CParamValue::Flag(true));
    SetSystem(kSystemDownload, CParamValue::Flag(false));
    // 2000000 / 1048576 is about 1.907, hence 1.9 MB below; counting in millions would give 2.0.
    SetSystem(kSystemVsmpSize, CParamValue::UInt(2000000));
    Sync();
    EXPECT_EQ("C4", m_panel->GetNoteText()->GetLabel());
    // Three zones exist, but the disabled one at 72 is left out of the count.
    EXPECT_EQ("Zones:2", m_panel->GetZoneCountText()->GetLabel());
    EXPECT_TRUE(m_panel->GetPlayButton()->IsEnabled());
    EXPECT_TRUE(m_panel->GetVolumeSlider()->IsEnabled());
    EXPECT_EQ("Play selected sample", Tip(m_panel->GetPlayButton()));
    EXPECT_EQ("Stop playback", Tip(m_panel->GetStopButton()));
    EXPECT_EQ(80, m_panel->GetVolumeSlider()->GetValue());
    EXPECT_EQ("Audio level: 80%", Tip(m_panel->GetVolumeSlider()));
    EXPECT_TRUE(m_panel->GetAutoFocusBox()->GetValue());
    EXPECT_FALSE(m_panel->GetDownloadBox()->GetValue());
    EXPECT_EQ("Size 1.9 MB", m_panel->GetSizeText()->GetLabel());

    // The check boxes write back.
    m_panel->GetAutoFocusBox()->SetValue(false);
    // Setting a check box from code sends no event either. This one carries no checked state, so
    // the panel can't take the new value from the event.
    wxCommandEvent autoFocus(wxEVT_CHECKBOX, m_panel->GetAutoFocusBox()->GetId());
    m_panel->GetAutoFocusBox()->GetEventHandler()->ProcessEvent(autoFocus);
    EXPECT_EQ(0.0, m_project->GetSystemParam(kSystemAutoFocus).GetNumber());
    m_panel->GetDownloadBox()->SetValue(true);
    wxCommandEvent download(wxEVT_CHECKBOX, m_panel->GetDownloadBox()->GetId());
    m_panel->GetDownloadBox()->GetEventHandler()->ProcessEvent(download);
    EXPECT_EQ(1.0, m_project->GetSystemParam(kSystemDownload).GetNumber());
}

// The slider writes the volume; the notification after it shows the same position again,
// 53 and 59 included.
TEST_F(TopPanel, VolumeSlider)
{
    // As floats, 0.53 and 0.59 lie just below their decimal values: 0.53 × 100 gives about
    // 52.999997, which truncation would turn into 52. 0 and 100 are the ends of the range.
    for (int position : {55, 53, 59, 0, 100}) {
        MoveSlider(position);
        EXPECT_FLOAT_EQ(float(position) / 100.0f, float(m_project->GetSystemParam(kSystemVolume).GetNumber()));
        CSyncInfo info;
        // Names the volume alone, so this single item must be enough to refresh both the slider
        // and its tip.
        info.Add(CSyncItem::System(kSystemVolume));
        m_panel->OnSync(*m_project, info);
        EXPECT_EQ(position, m_panel->GetVolumeSlider()->GetValue());
        EXPECT_EQ(wxString::Format("Audio level: %d%%", position), Tip(m_panel->GetVolumeSlider()));
    }
}

TEST_F(TopPanel, KeyboardWidth)
{
    for (int width : {1700, 900}) {
        Resize(width);
        EXPECT_EQ(ExpectedKeyboardWidth(width), m_panel->GetKeyboardWindow()->GetSize().x) << width;
    }
    // The panel is still 900 wide from the loop's last pass. The literal pins the minimum
    // independently of the helper's formula.
    EXPECT_EQ(700, m_panel->GetKeyboardWindow()->GetSize().x) << "never below 700";
    // With the three groups hidden, as the simple page has it, the whole width.
    for (int group : {1, 2, 3})
        m_panel->ShowGroup(group, false);
    EXPECT_FALSE(m_panel->GetZoneCountText()->IsShown()) << "group 1 also hides the zone count";
    Resize(1500);
    EXPECT_EQ(1500, m_panel->GetKeyboardWindow()->GetSize().x);
    m_panel->ShowGroup(1, true);
    EXPECT_TRUE(m_panel->GetZoneCountText()->IsShown());
}

TEST_F(TopPanel, OneResizeFewRelayouts)
{
    Resize(1400);
    // Taken after a first resize, so relayouts from building the panel and from reaching 1400 are
    // not counted.
    const int before = m_host->m_relayoutStarts;
    Resize(1650);
    const int runs = m_host->m_relayoutStarts - before;
    EXPECT_GE(runs, 1);
    EXPECT_LE(runs, 3);
    // Nothing more comes once the events are handled.
    VaskTest::YieldUntil([] { return false; }, 50);
    EXPECT_EQ(before + runs, m_host->m_relayoutStarts);
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_panel), "top-panel");
}

TEST_F(TopPanel, KeyboardCalls)
{
    CPnlKeyboard* keyboard = m_panel->GetKeyboardWindow();
    ASSERT_NE(nullptr, keyboard);
    EXPECT_TRUE(keyboard->GetGeometry().GetStyleFlag());
    m_panel->SetKeyboardOption(0);
    EXPECT_FALSE(keyboard->GetGeometry().GetStyleFlag());
    m_panel->SetKeyboardOption(1);
    EXPECT_TRUE(keyboard->GetGeometry().GetStyleFlag());
    // A press starts a drag that holds the mouse; the cancel ends both.
    keyboard->OnLeftDown(Kbd::SPoint{5, 5});
    // Asserted first, since the checks after the cancel would pass trivially if no drag had
    // started.
    ASSERT_TRUE(keyboard->IsDragging());
    m_panel->CancelKeyboardDrag();
    EXPECT_FALSE(keyboard->IsDragging());
    EXPECT_FALSE(keyboard->HasCapture());
    m_panel->EnableKeyboard(false);
    EXPECT_FALSE(m_panel->GetKeyboardWindow()->IsEnabled());
    m_panel->SetBackgroundColour(*wxBLUE);
    EXPECT_EQ(*wxBLUE, m_panel->GetKeyboardWindow()->GetBackgroundColour());
    wxPoint origin;
    CTopPanel bare;
    EXPECT_EQ(15999, bare.GetHelpId(wxPoint(5, 5), origin)) << "no keyboard";
}

// The strips over the top panel's keyboard line up with its keys and hit-test through it.
TEST_F(TopPanel, StripsReadTheKeyboardLayout)
{
    Resize(1400);
    Kbd::CKeyboardPanelBase* keys = m_panel->GetKeyboard();
    ASSERT_NE(nullptr, keys);
    const int x0 = keys->GetKeyLeft(keys->GetLowNote());
    // GetKeyRight is one past the key's last pixel, so the frame's right line falls on the pixel
    // before it.
    const int x1 = keys->GetKeyRight(keys->GetHighNote()) - 1;
    ASSERT_LT(x0, x1);

    auto* graph = new CPnlNoteAttrGraph;
    graph->Create(m_frame, wxID_ANY);
    EXPECT_EQ(x0 - 2, graph->Init(0, keys));

    auto* map = new CPnlMapView;
    map->Create(m_frame, wxID_ANY, wxDefaultPosition, wxSize(1400, 50), 0);
    map->SetKeyboard(keys);
    map->SetProject(m_project.get());
    map->SetPeakSource([](const CStroke&) { return 0.5; });
    map->RefreshLevels();
    const wxImage image = Draw(1400, 50, [&](wxDC& dc) { map->Draw(dc, 1400, 50); }).ConvertToImage();
    const wxColour grey(125, 125, 125);
    // Grid lines have the same grey, so the probed row must miss them. At height 50 the nearest
    // are 0 dB at row 21 and -6 dB at row 29; grey at row 25 is therefore the frame.
    EXPECT_EQ(grey, At(image, x0, 25)) << "left frame at the lowest key";
    EXPECT_EQ(grey, At(image, x1, 25)) << "right frame at the highest key";
    EXPECT_NE(grey, At(image, x0 - 1, 25));
    EXPECT_NE(grey, At(image, x1 + 1, 25));

    // Added only after the picture is checked, so no zone box can cover the frame's pixels.
    AddThreeZones();

    // A click is hit-tested in keyboard coordinates: on the keys it focuses the zone there.
    const Kbd::SKeyMetrics& m = keys->GetGeometry().GetMetrics();
    // Three pixels above the lower end of the white keys; both roots are Cs, so the point is on
    // the key itself. The event goes straight to the handler, so y may exceed the map's own
    // height.
    const int y = m.headerHeight + m.zoneBarHeight + m.whiteKeyHeight - 3;
    // With two different zones in turn, the second click has to move the focus, whatever it was at
    // the start.
    for (int root : {72, 60}) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(wxPoint(keys->GetKeyCenterX(root), y));
        map->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(ZoneAt(root).GetId(), m_project->GetFocusZoneId()) << root;
    }
}
