// The help-tooltip service with fake views, a scripted pointer and scripted keys: which
// item is evaluated, its texts by recording state, where the balloon goes, and the open
// popups' registration.
#include <gtest/gtest.h>

#include <memory>
#include <wx/app.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/Text.h"
#include "widgets/Theme.h"
#include "widgets/Tooltip.h"
#include "widgets/TooltipPopup.h"
#include "widgets/VUMeter.h"
#include "widgets/logic/ModifierKeys.h"

using namespace Tooltip;

namespace {

// wxWidgets hands out one number per name and repeats it for the rest of the run, so these ids
// match those the service looks up, without loading a resource file.
int Xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

// Tests set the position, button and window here and the service reads them through IPointer. The
// lookup count shows whether an update went as far as searching for a window.
class CScriptedPointer : public IPointer {
public:
    SPointerState Read() override { return m_state; }
    wxWindow* WindowAt(const wxPoint& screen) override
    {
        // The service must search at the position it has just read, so a lookup at another point
        // fails the test.
        EXPECT_EQ(screen, m_state.m_screen);
        ++m_lookups;
        return m_window;
    }
    // Over window at offset from its top-left corner.
    void Over(wxWindow* window, wxPoint offset = wxPoint(2, 2))
    {
        // Window and position are set together so that they agree. The button state is left as it
        // was.
        m_window = window;
        m_state.m_screen = window->GetScreenPosition() + offset;
    }
    SPointerState m_state;
    wxWindow* m_window = nullptr;
    int m_lookups = 0;
};

class CScriptedKeys : public Widgets::IKeyState {
public:
    bool IsAltDown() const override { return false; }
    bool IsControlDown() const override { return m_control; }
    bool IsShiftDown() const override { return m_shift; }
    bool m_control = false;
    bool m_shift = false;
};

// Answers with a scripted area id and origin and remembers the point it was asked about, so tests
// can check both directions of the call.
class CFakeView : public IHelpText {
public:
    int32_t GetHelpId(const wxPoint& screenPoint, wxPoint& areaOrigin) override
    {
        ++m_calls;
        m_asked = screenPoint;
        areaOrigin = m_origin;
        return m_id;
    }
    // A view that a test leaves alone therefore reports that no area is under the pointer.
    int32_t m_id = CTooltip::kNoArea;
    wxPoint m_origin;
    wxPoint m_asked;
    int m_calls = 0;
};

class CFakeRecording : public IRecordingState {
public:
    int GetRecordingState() const override { return m_state; }
    int m_state = 0;
};

// A popup that only records; it unregisters when dismissed, like the real one.
class CFakePopup : public IToolTipPopup {
public:
    explicit CFakePopup(IToolTipHandler& handler) : m_handler(handler) { m_handler.RegisterPopup(this); }
    void Dismiss() override
    {
        ++m_dismissals;
        // This shortens the handler's list from inside Dismiss, possibly while the handler is
        // still walking that list.
        m_handler.UnregisterPopup(this);
    }
    IToolTipHandler& m_handler;
    int m_dismissals = 0;
};

// Builds one panel holding the kinds of widget the service treats differently, then creates the
// service on top of the scripted clock, pointer and keys. A test moves the pointer with
// UpdateOver, reads the item that was loaded, and opens a balloon with ShowPopup when it needs
// one.
class Tooltips : public ::testing::Test {
protected:
    Tooltips()
    {
        m_frame->SetClientSize(800, 400);
        m_host->m_view = m_panel;
        m_record = new Widgets::CButton(m_panel, Xrc("ID_BUTTON_RECORD"), wxPoint(10, 10), wxSize(60, 30));
        m_play = new Widgets::CButton(m_panel, Xrc("ID_BUTTON_PLAYSIMPLE"), wxPoint(80, 10), wxSize(60, 30));
        // At x 700 in a client area 800 wide this button is near the right edge, which gives the
        // balloon tests a case for the right-hand tips. The record button at x 10 serves the
        // left-hand ones.
        m_help = new Widgets::CButton(m_panel, Xrc("ID_TOOL_BUTTON_HELP"), wxPoint(700, 10), wxSize(60, 30));
        m_plot = new wxPanel(m_panel, 0, wxPoint(10, 200), wxSize(200, 100));
        m_keyboard = new wxPanel(m_panel, Xrc("ID_CPNLKEYBOARD"), wxPoint(300, 200), wxSize(200, 100));
        m_meterPanel = new wxPanel(m_panel, wxID_ANY, wxPoint(600, 100), wxSize(80, 250));
        // The meter has a panel of its own so that the parent's rectangle can be told from both
        // the meter's and the main panel's.
        m_meter = new Widgets::CVUMeter(m_meterPanel, Xrc("ID_VUMETER_V"), wxPoint(10, 10), wxSize(40, 200));
        m_selector = new Widgets::CButtonSegment3(m_panel, Xrc("ID_BUTTON3_LOOP_XFADE"), wxPoint(150, 10),
                                                  wxSize(120, 30));
        m_toolbar = new Widgets::CButtonToolbar;
        m_toolbar->Create(m_panel, Xrc("ID_TOOL_BUTTON_NEW"), wxPoint(300, 10), wxSize(60, 70));
        m_toolbar->Setup(wxBitmap(24, 24), wxBitmap(24, 24), wxS("New"), *wxBLACK, *wxNORMAL_FONT);
        m_frame->Show();
        m_tooltip = std::make_unique<CTooltip>();
    }
    ~Tooltips() override
    {
        // The service goes first, while the windows are still there. Destroy only schedules the
        // frame for deletion, and ProcessIdle carries it out before the theme and the scripted
        // services are torn down.
        m_tooltip.reset();
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Returns what Update returned: true when another item was loaded, false when the current one
    // stays. The pointer position must be reported in both cases.
    bool UpdateOver(wxWindow* window, wxPoint offset = wxPoint(2, 2))
    {
        m_pointer.Over(window, offset);
        wxPoint reported;
        const bool loaded = m_tooltip->Update(reported);
        EXPECT_EQ(reported, m_pointer.m_state.m_screen);
        return loaded;
    }
    // Kept out of the constructor so that a test can also run the service with no sources set.
    void Sources() { m_tooltip->SetSources(&m_keyboardView, &m_plotView, &m_recording); }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    // Each fake is declared before the object that installs it. Destruction runs in reverse, so
    // the service is withdrawn before its fake is gone.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CScriptedPointer m_pointer;
    Kivo::TScopedService<IPointer> m_usePointer{m_pointer};
    CScriptedKeys m_keys;
    Kivo::TScopedService<Widgets::IKeyState> m_useKeys{m_keys};
    Widgets::CTheme m_theme;
    CFakeView m_keyboardView;
    CFakeView m_plotView;
    CFakeRecording m_recording;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("tooltips"));
    wxPanel* m_panel = new wxPanel(m_frame);
    Widgets::CButton* m_record;
    Widgets::CButton* m_play;
    Widgets::CButton* m_help;
    wxPanel* m_plot;
    wxPanel* m_keyboard;
    wxPanel* m_meterPanel;
    Widgets::CVUMeter* m_meter;
    Widgets::CButtonSegment3* m_selector;
    Widgets::CButtonToolbar* m_toolbar;
    // Held by a smart pointer so that a test can end the service early, while popups are still
    // open.
    std::unique_ptr<CTooltip> m_tooltip;
};

}  // namespace

TEST_F(Tooltips, MovingWithinOneControlKeepsThePopupAndAnotherControlClosesIt)
{
    ASSERT_TRUE(UpdateOver(m_record));
    EXPECT_EQ(m_tooltip->GetTitle(), "Record (Ctrl + R)");
    EXPECT_EQ(m_tooltip->GetText(), "Record Audio and Import to Project");
    EXPECT_EQ(m_tooltip->GetAnchor(), m_record->GetScreenPosition());
    EXPECT_EQ(m_tooltip->GetItemRect(), m_record->GetScreenRect());
    // The arguments are the timeout in milliseconds, the window whose client coordinates place the
    // balloon, and the height limit that decides whether it goes above or below the item.
    m_tooltip->ShowPopup(20000, m_panel, 50);
    ASSERT_EQ(m_tooltip->GetOpenPopups().size(), 1u);

    // Inside the same button only the remembered pointer moves on. The item, and with it the open
    // popup, is left alone.
    EXPECT_FALSE(UpdateOver(m_record, wxPoint(20, 5)));
    EXPECT_EQ(m_tooltip->GetLastPointer(), m_record->GetScreenPosition() + wxPoint(20, 5));
    EXPECT_EQ(m_tooltip->GetOpenPopups().size(), 1u);
    // A resting pointer is not looked up again.
    const int lookups = m_pointer.m_lookups;
    wxPoint reported;
    EXPECT_FALSE(m_tooltip->Update(reported));
    EXPECT_EQ(m_pointer.m_lookups, lookups);

    EXPECT_TRUE(UpdateOver(m_play));
    EXPECT_EQ(m_tooltip->GetTitle(), "Play (Space)");
    EXPECT_TRUE(m_tooltip->GetOpenPopups().empty());
}

TEST_F(Tooltips, CtrlFreezesAndTheLeftButtonClosesEverything)
{
    ASSERT_TRUE(UpdateOver(m_record));
    m_tooltip->ShowPopup(20000, m_panel, 50);
    const wxPoint last = m_tooltip->GetLastPointer();
    m_keys.m_control = true;
    m_keys.m_shift = true;  // Ctrl among other keys counts
    // The pointer is over another button, yet item, remembered position and popup all stay,
    // because Ctrl stops the update before it takes the new position.
    EXPECT_FALSE(UpdateOver(m_play));
    EXPECT_EQ(m_tooltip->GetTitle(), "Record (Ctrl + R)");
    EXPECT_EQ(m_tooltip->GetLastPointer(), last);
    EXPECT_EQ(m_tooltip->GetOpenPopups().size(), 1u);
    m_keys.m_control = false;
    m_pointer.m_state.m_leftDown = true;
    // A pressed button closes the popups but does not load the item below, so the title is still
    // the one for Record.
    EXPECT_FALSE(UpdateOver(m_play, wxPoint(4, 4)));
    EXPECT_TRUE(m_tooltip->GetOpenPopups().empty());
    EXPECT_EQ(m_tooltip->GetTitle(), "Record (Ctrl + R)");
    // Nowhere: nothing to evaluate.
    m_pointer.m_window = nullptr;
    // The new state also releases the button, so the false result below comes from the missing
    // window and not from the press.
    m_pointer.m_state = SPointerState{wxPoint(1, 1), false};
    wxPoint reported;
    EXPECT_FALSE(m_tooltip->Update(reported));
}

TEST_F(Tooltips, PartsOfCompositeButtonsStandForTheWholeButton)
{
    wxWindow* parts[] = {m_toolbar->GetIcon(), m_toolbar->GetCaption(), m_selector->GetSegment(0),
                         m_selector->GetSegment(1), m_selector->GetSegment(2)};
    for (wxWindow* part : parts) {
        ASSERT_NE(part, nullptr);
        // Going back to Record makes each part a change of item. Without it the second segment
        // would count as the same selector and Update would return false.
        UpdateOver(m_record);
        ASSERT_TRUE(UpdateOver(part)) << part->GetId();
        // The service must report the parent's id and rectangle, since the part itself has no help
        // entry of its own in this test.
        wxWindow* whole = part->GetParent();
        EXPECT_EQ(m_tooltip->GetCurrentId(), whole->GetId());
        EXPECT_EQ(m_tooltip->GetAnchor(), whole->GetScreenPosition());
        EXPECT_EQ(m_tooltip->GetItemRect(), whole->GetScreenRect());
    }
    UpdateOver(m_toolbar->GetIcon());
    EXPECT_EQ(m_tooltip->GetTitle(), "New Project (Ctrl + N)");
    // The caption is the same item: nothing new.
    EXPECT_FALSE(UpdateOver(m_toolbar->GetCaption()));
    UpdateOver(m_selector->GetSegment(2));
    EXPECT_EQ(m_tooltip->GetTitle(), "X-Fade");
}

TEST_F(Tooltips, LevelMeterPointsAtThePointerInsideItsParent)
{
    ASSERT_TRUE(UpdateOver(m_meter, wxPoint(15, 120)));
    EXPECT_EQ(m_tooltip->GetTitle(), "Input Level Monitor");
    EXPECT_EQ(m_tooltip->GetText(), "- Monitor Input\n- Adjust Record Start Threshold\n");
    // For a button the anchor is its top-left corner. For the meter it is the pointer position,
    // and the item rectangle is that of the surrounding panel.
    EXPECT_EQ(m_tooltip->GetAnchor(), m_meter->GetScreenPosition() + wxPoint(15, 120));
    EXPECT_EQ(m_tooltip->GetItemRect(), m_meterPanel->GetScreenRect());
    // The balloon's x follows the pointer now, its y the anchor.
    m_pointer.m_state.m_screen.x += 7;
    const SPopupContent content = m_tooltip->PlacePopup(20000, m_panel, 0);
    EXPECT_EQ(content.m_point.x, m_panel->ScreenToClient(m_pointer.m_state.m_screen).x);
    EXPECT_EQ(content.m_point.y, m_panel->ScreenToClient(m_tooltip->GetAnchor()).y - 5);
}

TEST_F(Tooltips, ViewAreasAddTheirOriginAndNoAreaGivesNoText)
{
    Sources();
    m_plotView.m_id = 16001;
    // The origin is relative to the view's window, although the question is asked in screen
    // coordinates. The service adds the two, so the anchor lies 30 right of and 40 below the
    // window's corner.
    m_plotView.m_origin = wxPoint(30, 40);
    ASSERT_TRUE(UpdateOver(m_plot, wxPoint(35, 45)));
    EXPECT_EQ(m_plotView.m_asked, m_plot->GetScreenPosition() + wxPoint(35, 45));
    EXPECT_EQ(m_tooltip->GetCurrentId(), 16001);
    EXPECT_EQ(m_tooltip->GetTitle(), "Start Marker");
    EXPECT_EQ(m_tooltip->GetAnchor(), m_plot->GetScreenPosition() + wxPoint(30, 40));
    EXPECT_EQ(m_tooltip->GetItemRect().GetPosition(), m_plot->GetScreenPosition() + wxPoint(30, 40));
    // The rectangle is moved to the area's origin but keeps the size of the whole window, because
    // the view reports no area size.
    EXPECT_EQ(m_tooltip->GetItemRect().GetSize(), m_plot->GetSize());
    EXPECT_FALSE(m_tooltip->IsAlwaysShown());

    m_keyboardView.m_id = 16022;
    ASSERT_TRUE(UpdateOver(m_keyboard));
    EXPECT_EQ(m_tooltip->GetText(), "Pitch Detection Failed");
    EXPECT_TRUE(m_tooltip->IsAlwaysShown());

    m_keyboardView.m_id = CTooltip::kNoArea;
    // Leaving an area for none is a change too, so Update returns true and clears the old texts.
    // With nothing to say, ShowPopup then opens no popup.
    ASSERT_TRUE(UpdateOver(m_keyboard, wxPoint(9, 9)));
    EXPECT_EQ(m_tooltip->GetTitle(), "");
    EXPECT_EQ(m_tooltip->GetText(), "");
    m_tooltip->ShowPopup(20000, m_panel, 50);
    EXPECT_TRUE(m_tooltip->GetOpenPopups().empty());
}

TEST_F(Tooltips, MissingSourcesAnswerNoAreaAndIdle)
{
    // No SetSources yet: nothing is called through null.
    ASSERT_TRUE(UpdateOver(m_plot));
    EXPECT_EQ(m_tooltip->GetCurrentId(), CTooltip::kNoArea);
    EXPECT_FALSE(UpdateOver(m_keyboard));  // also no area: the same item
    EXPECT_EQ(m_tooltip->GetCurrentId(), CTooltip::kNoArea);
    EXPECT_TRUE(UpdateOver(m_record));
    EXPECT_EQ(m_tooltip->GetTitle(), "Record (Ctrl + R)");
    // Sources can be withdrawn again, after which the plot answers as it did before they were set.
    m_tooltip->SetSources(nullptr, nullptr, nullptr);
    EXPECT_TRUE(UpdateOver(m_plot, wxPoint(5, 5)));
    EXPECT_EQ(m_tooltip->GetText(), "");
}

TEST_F(Tooltips, RecordingStateChoosesThePlayAndRecordTexts)
{
    Sources();
    struct SCase {
        int state;
        const char* record;
        const char* play;
    };
    const SCase cases[] = {
        {0, "Record (Ctrl + R)", "Play (Space)"},
        {1, "Start Recording (Space)", "Abort Record (ESC)"},
        {2, "Stop Recording (Space)", "Stop Recording (Space)"},
        {3, "Record (Ctrl + R)", "Play (Space)"},
    };
    for (const SCase& c : cases) {
        m_recording.m_state = c.state;
        // Switching between the two buttons makes each update load its texts again. The previous
        // round ended on Play, so this one also picks up the new state.
        UpdateOver(m_record);
        EXPECT_EQ(m_tooltip->GetTitle(), c.record) << c.state;
        UpdateOver(m_play);
        EXPECT_EQ(m_tooltip->GetTitle(), c.play) << c.state;
        if (c.state == 2) {
            EXPECT_EQ(m_tooltip->GetText(), "Stop Recording and Import Audio to Project\n");
        }
        // Texts without a state entry come from the default map.
        EXPECT_EQ(m_tooltip->GetHelpText(Xrc("ID_TOOL_BUTTON_HELP")), "Tooltip\nToggle Tooltips On/Off");
    }
    // An id without a text gives an empty string.
    EXPECT_EQ(m_tooltip->GetHelpText(16010), "");
}

TEST_F(Tooltips, BalloonSideAndHeightFollowTheItem)
{
    // The gap between item and balloon grows with the scale: 5 pixels at scale 1 in the level
    // meter test, 10 here.
    m_host->m_scale = 2.0;
    struct SCase {
        wxWindow* item;
        int yLimit;
        ETipKind tip;
        int y;  // in the panel's client coordinates
    };
    // The item starts at y 10 and is 30 high. With a limit of 50 it lies above the limit, so the
    // balloon starts below it at 10 + 30 + 10 = 50. With a limit of 5 it does not, and the balloon
    // ends above it at 10 - 10 = 0.
    const SCase cases[] = {
        {m_record, 50, ETipKind::kTopLeft, 10 + 30 + 10},  // above the limit: hangs under it
        {m_record, 5, ETipKind::kBottomLeft, 10 - 10},
        {m_help, 50, ETipKind::kTopRight, 10 + 30 + 10},
        {m_help, 5, ETipKind::kBottomRight, 10 - 10},
    };
    for (const SCase& c : cases) {
        // The same button comes twice in a row in the table, so a stop over the plot is needed for
        // the next update to count as a new item.
        UpdateOver(m_plot);
        ASSERT_TRUE(UpdateOver(c.item, wxPoint(4, 3)));
        m_tooltip->ShowPopup(20000, m_panel, c.yLimit);
        ASSERT_EQ(m_tooltip->GetOpenPopups().size(), 1u);
        auto* popup = dynamic_cast<CTooltipPopup*>(m_tooltip->GetOpenPopups()[0]);
        ASSERT_NE(popup, nullptr);
        const SPopupContent& content = popup->GetContent();
        EXPECT_EQ(content.m_tip, c.tip) << c.item->GetId() << " " << c.yLimit;
        // The x takes the pointer's offset of 4, while the offset of 3 has no effect on y, which
        // is worked out from the item's edge.
        EXPECT_EQ(content.m_point, wxPoint(c.item->GetPosition().x + 4, c.y));
        EXPECT_EQ(content.m_title, m_tooltip->GetTitle());
        EXPECT_EQ(content.m_message, "\n" + m_tooltip->GetText());
        EXPECT_EQ(content.m_timeoutMs, 20000);
        // The balloon's tip corner sits on the point.
        const wxPoint tip = m_panel->ClientToScreen(content.m_point);
        const wxRect balloon = popup->GetScreenRect();
        const bool left = c.tip == ETipKind::kTopLeft || c.tip == ETipKind::kBottomLeft;
        const bool top = c.tip == ETipKind::kTopLeft || c.tip == ETipKind::kTopRight;
        // GetRight and GetBottom in wxRect name the last pixel inside, so the tip is a pixel of
        // the balloon and not the one after it.
        EXPECT_EQ(left ? balloon.GetLeft() : balloon.GetRight(), tip.x);
        EXPECT_EQ(top ? balloon.GetTop() : balloon.GetBottom(), tip.y);
        m_tooltip->DismissAll();
    }
}

TEST_F(Tooltips, IconsForWarningsAndOtherItems)
{
    Sources();
    m_keyboardView.m_id = 16024;
    UpdateOver(m_keyboard);
    m_tooltip->ShowPopup(20000, m_panel, 50);
    ASSERT_EQ(m_tooltip->GetOpenPopups().size(), 1u);
    auto* warning = dynamic_cast<CTooltipPopup*>(m_tooltip->GetOpenPopups()[0]);
    EXPECT_STREQ(warning->GetContent().m_icon, "PNG_STATUS_CHANGES");
    EXPECT_TRUE(warning->GetIcon().IsOk());
    m_keyboardView.m_id = 16023;
    // The pointer has to move as well, because a changed area under a resting pointer would not be
    // looked up.
    UpdateOver(m_keyboard, wxPoint(5, 5));
    m_tooltip->ShowPopup(20000, m_panel, 50);
    // Still one popup, since loading the new item closed the warning.
    ASSERT_EQ(m_tooltip->GetOpenPopups().size(), 1u);
    auto* item = dynamic_cast<CTooltipPopup*>(m_tooltip->GetOpenPopups()[0]);
    EXPECT_STREQ(item->GetContent().m_icon, "PNG_BTN_LIGHT_OFF");
    EXPECT_TRUE(item->GetIcon().IsOk());
    EXPECT_FALSE(m_tooltip->IsAlwaysShown());
}

TEST_F(Tooltips, TimeoutDismissesAndTheNextUpdateLooksAgain)
{
    UpdateOver(m_record);
    m_tooltip->ShowPopup(20000, m_panel, 50);
    auto* popup = dynamic_cast<CTooltipPopup*>(m_tooltip->GetOpenPopups().at(0));
    // The two steps bracket the timeout: the popup is open at 19999 ms and gone at exactly 20000.
    m_clock.Advance(19999);
    EXPECT_FALSE(popup->IsDismissed());
    m_clock.Advance(1);
    // Checked before ProcessIdle runs, because a dismissed popup may be deleted there and the
    // pointer is not to be used afterwards.
    EXPECT_TRUE(popup->IsDismissed());
    EXPECT_TRUE(m_tooltip->GetOpenPopups().empty());
    wxTheApp->ProcessIdle();
    // Same pointer, but a popup went: evaluated again, and still the same item.
    const wxPoint last = m_tooltip->GetLastPointer();
    wxPoint reported;
    EXPECT_FALSE(m_tooltip->Update(reported));
    EXPECT_EQ(m_tooltip->GetLastPointer(), last);
}

TEST_F(Tooltips, DismissAllClosesPopupsThatUnregisterWhileItRuns)
{
    UpdateOver(m_record);
    m_tooltip->ShowPopup(20000, m_panel, 50);
    // These popups live on the stack, so the service may dismiss but not delete them, and they
    // must be off its list before the test returns.
    CFakePopup a(*m_tooltip);
    CFakePopup b(*m_tooltip);
    CFakePopup c(*m_tooltip);
    EXPECT_EQ(m_tooltip->GetOpenPopups().size(), 4u);
    m_tooltip->DismissAll();
    EXPECT_TRUE(m_tooltip->GetOpenPopups().empty());
    // Each dismissal shortens the list, so a plain walk by index would skip neighbours. Three
    // dismissals and an empty list show that none was left out or closed twice.
    EXPECT_EQ(a.m_dismissals + b.m_dismissals + c.m_dismissals, 3);
    // Unregistering an unknown popup changes nothing.
    m_tooltip->UnregisterPopup(&a);
    EXPECT_TRUE(m_tooltip->GetOpenPopups().empty());
}

TEST_F(Tooltips, ServiceGoneBeforeItsPopups)
{
    UpdateOver(m_record);
    m_tooltip->ShowPopup(20000, m_panel, 50);
    auto* popup = dynamic_cast<CTooltipPopup*>(m_tooltip->GetOpenPopups().at(0));
    m_tooltip.reset();
    // The service dismissed the popup on its way out, but the window itself still exists until
    // idle time, so it can be asked here.
    EXPECT_TRUE(popup->IsDismissed());
    // Neither its timeout nor its destruction reaches the dead service.
    m_clock.Advance(30000);
    // The popup is already dismissed and its 20000 ms have passed, so a repeated Dismiss must do
    // nothing with the handler that is gone.
    popup->Dismiss();
    wxTheApp->ProcessIdle();
}

TEST_F(Tooltips, InstallsASimpleHelpProviderEachTime)
{
    EXPECT_NE(dynamic_cast<wxSimpleHelpProvider*>(wxHelpProvider::Get()), nullptr);
    wxHelpProvider* first = wxHelpProvider::Get();
    // The fixture's service has already installed a provider. A second service puts its own in
    // place while the first is still alive.
    CTooltip second;
    EXPECT_NE(wxHelpProvider::Get(), first);
    EXPECT_NE(dynamic_cast<wxSimpleHelpProvider*>(wxHelpProvider::Get()), nullptr);
}

TEST_F(Tooltips, TheHelpProviderGoesWithItsService)
{
    {
        // This replaces the provider of the fixture's service, and leaving the block clears the
        // global one without bringing the earlier one back.
        CTooltip page;
        ASSERT_NE(wxHelpProvider::Get(), nullptr);
    }
    // None is left behind for the program's clean-up to miss.
    EXPECT_EQ(wxHelpProvider::Get(), nullptr);
    // A provider installed by someone else after the service stays.
    auto* later = new wxSimpleHelpProvider;
    {
        CTooltip page;
        // Set returns the provider it replaces and leaves its ownership to the caller, hence the
        // delete. The service must then notice that the current provider is not its own and leave
        // it installed.
        delete wxHelpProvider::Set(later);
    }
    EXPECT_EQ(wxHelpProvider::Get(), later);
    // The test owns the later provider, so it is taken out and deleted here, before the fixture's
    // own service is destroyed.
    delete wxHelpProvider::Set(nullptr);
}
