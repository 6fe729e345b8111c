// The composite button panels, and every widget class of the buttons family created by
// name from a layout document and as a placeholder.
#include <gtest/gtest.h>

#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "tests/support/FakeGuiHost.h"
#include "tests/support/FakePopupMenu.h"
#include "LayoutSupport.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/Line.h"
#include "widgets/Placeholder.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"
#include "widgets/Text.h"
#include "widgets/Theme.h"
#include "widgets/Toggles.h"

using VaskTest::ColourNear;
using VaskTest::PixelAt;
using VaskTest::SendMouse;
using namespace Widgets;

namespace {

// The theme, the clock and the host are declared before the frame, so they exist when the first
// widget is built. m_panel follows m_frame because it is built as its child.
class PanelButtons : public ::testing::Test {
protected:
    PanelButtons()
    {
        m_frame->SetClientSize(500, 300);
        m_frame->Show();
        // Button events travel up from child to parent, so this records what leaves a composite.
        // The id of an inner part would turn up here if the composite let it through.
        m_panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { m_ids.push_back(e.GetId()); });
    }
    ~PanelButtons() override { m_frame->Destroy(); }

    // Builds the toolbar in the two steps a layout uses, Create and then Setup. It comes back
    // inactive, so a test that wants clicks calls Enable(true) first. The bitmaps are never drawn
    // on; the tests use their size of 24 by 24.
    CButtonToolbar* MakeToolbar()
    {
        auto* toolbar = new CButtonToolbar;
        toolbar->Create(m_panel, 770, wxPoint(200, 10), wxSize(60, 70));
        wxBitmap normal(24, 24);
        wxBitmap hover(24, 24);
        toolbar->Setup(normal, hover, wxS("Open"), wxColour(200, 100, 50), *wxNORMAL_FONT);
        return toolbar;
    }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    // Declared after the clock it refers to, so it is destroyed first and does not outlast it.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("panels"));
    wxPanel* m_panel = new wxPanel(m_frame);
    std::vector<int> m_ids;  // wxEVT_BUTTON ids that reached the parent
};

}  // namespace

TEST_F(PanelButtons, SelectorSegmentsAndClicks)
{
    auto* selector = new CButtonSegment3(m_panel, 760, wxPoint(10, 10), wxSize(120, 30));
    for (int i = 0; i < 3; ++i) {
        CButtonSegment* segment = selector->GetSegment(i);
        ASSERT_NE(segment, nullptr);
        // The segments carry ids of their own, from 30510 to 30512, while the parent is to see the
        // selector's id, 760.
        EXPECT_EQ(segment->GetId(), 30510 + i);
        // The width of 120 is shared by three segments: 120 / 3 = 40.
        EXPECT_EQ(segment->GetSize(), wxSize(40, 30));
        EXPECT_EQ(segment->GetSegmentPosition(), i);
        EXPECT_EQ(segment->IsSelected(), i == 0);
    }
    EXPECT_EQ(selector->GetName(), "panel");
    // The press and release come after an enter, as with a real pointer, and at the same point
    // inside the segment.
    const auto click = [](wxWindow* w) {
        SendMouse(w, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
        SendMouse(w, wxEVT_LEFT_DOWN, wxPoint(3, 3));
        SendMouse(w, wxEVT_LEFT_UP, wxPoint(3, 3));
    };
    click(selector->GetSegment(2));
    EXPECT_EQ(selector->GetSelection(), 2);
    EXPECT_TRUE(selector->GetSegment(2)->IsSelected());
    EXPECT_FALSE(selector->GetSegment(0)->IsSelected());
    // The selection has already changed by now, but the event waits in the queue until
    // ProcessPendingEvents delivers it. Code that reads the selection in its event handler
    // therefore finds the new one.
    EXPECT_TRUE(m_ids.empty());  // posted
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_ids, (std::vector<int>{760}));
    // The selected segment again still reports.
    click(selector->GetSegment(2));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_ids, (std::vector<int>{760, 760}));
    m_ids.clear();
    selector->SetSelection(1);
    // The queue is emptied before the check. Without this, an event wrongly posted by SetSelection
    // would go unnoticed.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(m_ids.empty());
    EXPECT_TRUE(selector->GetSegment(1)->IsSelected());
    EXPECT_FALSE(selector->GetSegment(2)->IsSelected());
    selector->SetLabel(1, wxS("Mid"));
    EXPECT_EQ(selector->GetSegment(1)->GetLabel(), "Mid");
}

TEST_F(PanelButtons, DisabledSelectorDrawsItsSelectionDisabled)
{
    auto* selector = new CButtonSegment3(m_panel, 761, wxPoint(10, 10), wxSize(120, 30));
    // The label is emptied because (20, 15) is the centre of a 40 by 30 segment, where the text
    // would cover the face colour being tested.
    selector->SetLabel(0, wxS(""));
    const auto& sets = selector->GetSegment(0)->GetColourSets();
    EXPECT_TRUE(ColourNear(PixelAt(selector->GetSegment(0)->PaintToCache(), 20, 15), sets[kPressed].m_face, 2));
    EXPECT_TRUE(selector->Enable(false));
    // Enable(false) reaches the segments but leaves the panel's own flag set, so this flag does
    // not tell whether the selector is active.
    EXPECT_TRUE(selector->IsThisEnabled());  // the panel keeps its own state
    EXPECT_TRUE(ColourNear(PixelAt(selector->GetSegment(0)->PaintToCache(), 20, 15), sets[kDisabled].m_face, 2));
}

TEST_F(PanelButtons, ToolbarInactiveUntilEnabled)
{
    CButtonToolbar* toolbar = MakeToolbar();
    // The icon centred on top, the caption 5 pixels below it.
    EXPECT_EQ(toolbar->GetIcon()->GetRect(), wxRect(18, 0, 24, 24));
    // The icon is 24 wide in a toolbar of 60, so it starts at (60 - 24) / 2 = 18. It ends at y 24,
    // and the caption begins at 24 + 5 = 29.
    EXPECT_EQ(toolbar->GetCaption()->GetPosition().y, 29);
    EXPECT_GT(toolbar->GetCaption()->GetSize().x, 0);
    // The icon covers x 18 to 41 and y 0 to 23, so (2, 60) is a point beside and below it. The
    // event is sent to the toolbar itself and not to a part.
    SendMouse(toolbar, wxEVT_ENTER_WINDOW, wxPoint(2, 60));
    EXPECT_FALSE(toolbar->GetIcon()->IsForceHover());
    SendMouse(toolbar, wxEVT_LEFT_DOWN, wxPoint(2, 60));
    SendMouse(toolbar, wxEVT_LEFT_UP, wxPoint(2, 60));
    SendMouse(toolbar->GetCaption(), wxEVT_LEFT_DOWN, wxPoint(2, 2));
    SendMouse(toolbar->GetCaption(), wxEVT_LEFT_UP, wxPoint(2, 2));
    EXPECT_TRUE(m_ids.empty());
    toolbar->Enable(true);
    // The pointer had entered while the toolbar was inactive. Leaving first makes the next enter a
    // fresh one, now seen by an active toolbar.
    SendMouse(toolbar, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    SendMouse(toolbar, wxEVT_ENTER_WINDOW, wxPoint(2, 60));
    EXPECT_TRUE(toolbar->GetIcon()->IsForceHover());
    SendMouse(toolbar, wxEVT_LEFT_DOWN, wxPoint(2, 60));
    EXPECT_FALSE(toolbar->GetIcon()->IsForceHover());  // pressed: normal look
    SendMouse(toolbar, wxEVT_LEFT_UP, wxPoint(2, 60));
    // No pending events are processed here: unlike the selector, the toolbar delivers its click
    // during the mouse release.
    EXPECT_EQ(m_ids, (std::vector<int>{770}));
}

TEST_F(PanelButtons, ToolbarClicksFromTheLabelButNotFromAPressReleasedOutside)
{
    CButtonToolbar* toolbar = MakeToolbar();
    toolbar->Enable(true);
    CText* caption = toolbar->GetCaption();
    EXPECT_EQ(caption->GetId(), 30511);
    EXPECT_EQ(toolbar->GetIcon()->GetId(), 30510);
    SendMouse(caption, wxEVT_ENTER_WINDOW, wxPoint(2, 2));
    SendMouse(caption, wxEVT_LEFT_DOWN, wxPoint(2, 2));
    SendMouse(caption, wxEVT_LEAVE_WINDOW, wxPoint(300, 300), true);
    SendMouse(caption, wxEVT_LEFT_UP, wxPoint(300, 300));
    // The press began on the caption and gives one click although the release is at (300, 300).
    // The press on the toolbar's own area below is also released there and gives none.
    EXPECT_EQ(m_ids, (std::vector<int>{770}));  // the part's own 30511 stays inside
    m_ids.clear();
    SendMouse(toolbar, wxEVT_ENTER_WINDOW, wxPoint(2, 60));
    SendMouse(toolbar, wxEVT_LEFT_DOWN, wxPoint(2, 60));
    SendMouse(toolbar, wxEVT_LEAVE_WINDOW, wxPoint(300, 300));
    SendMouse(toolbar, wxEVT_LEFT_UP, wxPoint(300, 300));
    EXPECT_TRUE(m_ids.empty());
    // The icon's own click is the button's click.
    SendMouse(toolbar->GetIcon(), wxEVT_ENTER_WINDOW, wxPoint(2, 2));
    SendMouse(toolbar->GetIcon(), wxEVT_LEFT_DOWN, wxPoint(2, 2));
    SendMouse(toolbar->GetIcon(), wxEVT_LEFT_UP, wxPoint(2, 2));
    // One entry, not two: the icon is a button itself, but its event must not reach the parent
    // alongside the toolbar's.
    EXPECT_EQ(m_ids, (std::vector<int>{770}));
}

TEST_F(PanelButtons, ToolbarLookHighlightAndDisable)
{
    CButtonToolbar* toolbar = MakeToolbar();
    const wxColour text(200, 100, 50);
    toolbar->Enable(true);
    EXPECT_EQ(toolbar->GetCaption()->GetTextColour(), text);
    toolbar->SetHighlighted(true);
    EXPECT_TRUE(toolbar->GetIcon()->IsForceHover());
    // The highlight lightens the colour given to Setup by a factor of 1.05, and the check uses the
    // same theme function so that rounding agrees.
    EXPECT_EQ(toolbar->GetCaption()->GetTextColour(), CTheme::Lighten(text, 1.05));
    toolbar->SetHoverTracking(false);
    SendMouse(toolbar, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    // With tracking off, leaving the toolbar does not clear a highlight set from code.
    EXPECT_TRUE(toolbar->GetIcon()->IsForceHover());
    toolbar->SetHighlighted(false);
    SendMouse(toolbar, wxEVT_ENTER_WINDOW, wxPoint(2, 60));
    // The pointer is inside, but with tracking off the icon does not show it.
    EXPECT_FALSE(toolbar->GetIcon()->IsForceHover());
    toolbar->SetHoverTracking(true);
    // No mouse event was sent in between. The toolbar remembered the enter from above and applies
    // it as soon as tracking is on again, so the hover state has to be kept even while it is not
    // shown.
    EXPECT_TRUE(toolbar->GetIcon()->IsForceHover());
    toolbar->Enable(false);
    EXPECT_FALSE(toolbar->GetIcon()->IsForceHover());
    EXPECT_FALSE(toolbar->GetIcon()->IsThisEnabled());
    // As with the selector, the window itself stays enabled; the inactive state shows in the icon
    // and the caption.
    EXPECT_TRUE(toolbar->IsThisEnabled());
    EXPECT_EQ(toolbar->GetCaption()->GetTextColour(), CTheme::GetColour(51));
    // Inactive again: hovering changes nothing.
    SendMouse(toolbar->GetIcon(), wxEVT_ENTER_WINDOW, wxPoint(2, 2));
    EXPECT_FALSE(toolbar->GetIcon()->IsForceHover());
}

namespace {

// Each string serves as registered class name and as part of the resource name. These classes go
// through the CWidgetBase handler, those in kPanelClasses through the CPnlCustomBase one, so a new
// class must go into the list that matches its base.
const char* const kWidgetClasses[] = {
    "CButton",       "CButtonSegment",    "CButtonSymbol",      "CButtonZoom",      "CButtonBitmap",
    "CButtonRecord", "CButtonPlay",       "CBitmap",            "CButtonToggle",    "CButtonFadeIn",
    "CButtonFadeOut", "CButtonLoop",      "CButtonUnpitched",   "CButtonRemoveZone", "CButtonSelectZone",
    "CButtonSelectZoneAll", "CButtonShowFile", "CCheckBox",     "CCheckBoxSymbol",  "CCombo",
    "CSlider",       "CButtonVolume",     "CLine",
};
const char* const kPanelClasses[] = {"CProgress", "CButtonSegment3", "CButtonToolbar"};

// Builds one object per class under a single root. The name is inserted twice, as in ID_X_CButton
// with subclass CButton. Panels are 120 wide, which gives the selector segments of 40.
wxString LayoutDocument()
{
    wxString doc = wxS("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.3.0.1\">\n"
                       "<object class=\"wxPanel\" name=\"ID_BUTTONS_ROOT\">\n");
    for (const char* name : kWidgetClasses)
        doc << wxString::Format(wxS("<object class=\"CWidgetBase\" name=\"ID_X_%s\" subclass=\"%s\">"
                                    "<size>60,30</size></object>\n"),
                                name, name);
    for (const char* name : kPanelClasses)
        doc << wxString::Format(wxS("<object class=\"CPnlCustomBase\" name=\"ID_X_%s\" subclass=\"%s\">"
                                    "<size>120,30</size></object>\n"),
                                name, name);
    doc << wxS("</object>\n</resource>\n");
    return doc;
}

}  // namespace

TEST_F(PanelButtons, EveryClassIsCreatedByNameFromALayout)
{
    // wxXmlResource keeps the document for the life of the process, so it is added once.
    // Registration comes first, since the root cannot be built without the handlers, and it works
    // whichever test runs first.
    static const bool loaded = [] {
        WidgetsTest::RegisterLayoutsOnce();
        wxStringInputStream stream(LayoutDocument());
        return wxXmlResource::Get()->LoadDocument(new wxXmlDocument(stream), wxS("buttons-test"));
    }();
    ASSERT_TRUE(loaded);
    auto* root = new wxPanel;
    ASSERT_TRUE(wxXmlResource::Get()->LoadPanel(root, m_frame, wxS("ID_BUTTONS_ROOT")));
    for (const char* name : kWidgetClasses) {
        wxWindow* window = root->FindWindow(wxXmlResource::GetXRCID(wxString("ID_X_") + name));
        ASSERT_NE(window, nullptr) << name;
        // Compares the exact class name, because an unknown subclass falls back to CWidgetBase,
        // which the cast below would accept.
        EXPECT_EQ(window->GetClassInfo()->GetClassName(), wxString(name));
        EXPECT_NE(dynamic_cast<CWidgetBase*>(window), nullptr) << name;
    }
    for (const char* name : kPanelClasses) {
        wxWindow* window = root->FindWindow(wxXmlResource::GetXRCID(wxString("ID_X_") + name));
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->GetClassInfo()->GetClassName(), wxString(name));
    }
    // The selector built its segments at a third of the layout's width.
    auto* selector = dynamic_cast<CButtonSegment3*>(root->FindWindow(wxXmlResource::GetXRCID("ID_X_CButtonSegment3")));
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(selector->GetSegment(1), nullptr);
    EXPECT_EQ(selector->GetSegment(1)->GetSize(), wxSize(40, 30));
    // The layout path: a button's label starts empty.
    auto* button = dynamic_cast<CButton*>(root->FindWindow(wxXmlResource::GetXRCID("ID_X_CButton")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "");
}

TEST_F(PanelButtons, PlaceholdersTakeTheirSetters)
{
    WidgetsTest::CFakePopupMenu menu;
    // The placeholders are children of m_panel and stay alive until the frame goes, so the calls
    // below act on a growing set of siblings.
    const auto make = [&](const char* name) {
        wxWindow* window = CreateDummyControl(m_panel, name);
        EXPECT_NE(window, nullptr) << name;
        EXPECT_FALSE(window->IsShown()) << name;
        return window;
    };
    const wxBitmap bitmap(8, 8);
    dynamic_cast<CButton*>(make("CButton"))->SetLabel(wxS("x"));
    auto* segment = dynamic_cast<CButtonSegment*>(make("CButtonSegment"));
    segment->SetSelected(true);
    segment->SetSegmentPosition(2);
    dynamic_cast<CButtonSymbol*>(make("CButtonSymbol"))->SetSymbol(3);
    dynamic_cast<CButtonZoom*>(make("CButtonZoom"))->SetMode(2);
    auto* bitmapButton = dynamic_cast<CButtonBitmap*>(make("CButtonBitmap"));
    bitmapButton->SetBitmaps(bitmap, bitmap, *wxBLACK);
    bitmapButton->SetImages(bitmap, bitmap);
    bitmapButton->SetForceHover(true);
    auto* record = dynamic_cast<CButtonRecord*>(make("CButtonRecord"));
    record->StartBlinking();
    // Time is moved by hand, so the blinking button is carried 600 units on without the test
    // waiting. The two state changes after it then interrupt a blink under way.
    m_clock.Advance(600);
    record->SetRecording();
    record->SetIdle();
    dynamic_cast<CButtonPlay*>(make("CButtonPlay"))->SetState(true);
    dynamic_cast<CBitmap*>(make("CBitmap"))->SetBitmap(bitmap, *wxBLACK);
    for (const char* name : {"CButtonToggle", "CButtonFadeIn", "CButtonFadeOut", "CButtonLoop", "CButtonUnpitched",
                             "CButtonRemoveZone", "CButtonSelectZone", "CButtonSelectZoneAll", "CButtonShowFile"}) {
        auto* toggle = dynamic_cast<CButtonToggle*>(make(name));
        // Mixed first and then a value; the check box below takes the opposite order, so both
        // changes are covered.
        toggle->SetMixed();
        toggle->SetValue(true);
    }
    auto* check = dynamic_cast<CCheckBox*>(make("CCheckBox"));
    check->SetLabel(wxS("x"));
    check->SetValue(true);
    check->SetMixed();
    auto* symbol = dynamic_cast<CCheckBoxSymbol*>(make("CCheckBoxSymbol"));
    symbol->SetValue(true);
    symbol->SetSymbol(1);
    auto* combo = dynamic_cast<CCombo*>(make("CCombo"));
    combo->Append(wxS("a"));
    combo->SetSelection(0);
    // Replaces the list while entry 0 is selected, so the selection loses its entry. Clear then
    // runs on a combo that is already empty.
    combo->SetStrings(wxArrayString());
    combo->Clear();
    auto* slider = dynamic_cast<CSlider*>(make("CSlider"));
    slider->SetValue(30);
    slider->SetThumbHover(true);
    auto* volume = dynamic_cast<CButtonVolume*>(make("CButtonVolume"));
    volume->SetVolume(10);
    dynamic_cast<CLine*>(make("CLine"))->SetKind(1);
    // The class lives in the namespace Widget, not Widgets, so it needs the qualifier. It is still
    // registered by its bare name.
    dynamic_cast<Widget::CProgress*>(make("CProgress"))->SetValue(40);
    m_clock.Advance(1000);
    auto* selector = dynamic_cast<CButtonSegment3*>(make("CButtonSegment3"));
    selector->SetSelection(2);
    selector->SetLabel(1, wxS("x"));
    selector->Enable(false);
    auto* toolbar = dynamic_cast<CButtonToolbar*>(make("CButtonToolbar"));
    // Setup comes last on purpose: a placeholder has had no Setup, so the other setters must cope
    // without its bitmaps, caption text and colour.
    toolbar->SetBitmaps(bitmap, bitmap);
    toolbar->SetHighlighted(true);
    toolbar->SetHoverTracking(false);
    toolbar->Enable(true);
    toolbar->Enable(false);
    toolbar->Setup(bitmap, bitmap, wxS("x"), *wxBLACK, *wxNORMAL_FONT);
    toolbar->Enable(true);
    // Delivers what the setters posted while the placeholders still exist, so a fault in handling
    // such an event shows up in this test.
    wxTheApp->ProcessPendingEvents();
}
