// The two layout handlers, placeholders and the control lookup, with a test document.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/sstream.h>
#include <wx/toolbar.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "tests/support/FakeGuiHost.h"
#include "LayoutSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/StrictPlaceholders.h"
#include "widgets/Placeholder.h"
#include "widgets/PnlCustomBase.h"
#include "widgets/Text.h"
#include "widgets/VUMeter.h"
#include "widgets/WidgetBase.h"

using namespace Widgets;

namespace WidgetsTest {

// Adds nothing to CWidgetBase but a runtime class of its own. A cast to it succeeds only when the
// handler created the class named by the subclass attribute, so a fallback to the base cannot pass
// for success.
class CTestWidget : public CWidgetBase {
public:
    wxDECLARE_DYNAMIC_CLASS(CTestWidget);
};
// Registers the class under its bare name, without the namespace, which is the string the subclass
// attributes of kDocument carry. Rename one and the other has to follow.
wxIMPLEMENT_DYNAMIC_CLASS(CTestWidget, CWidgetBase);

// Records its Create and makes its window, as the panels of the program do.
class CTestPanel : public CPnlCustomBase {
public:
    // The arguments are stored before the window is made, so a test can compare what the handler
    // passed with what the toolkit made of it.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override
    {
        ++m_creates;
        m_id = id;
        m_pos = pos;
        m_size = size;
        m_style = style;
        return wxPanel::Create(parent, id, pos, size, style);
    }
    // Starts at 0, so a value of 1 proves exactly one Create. A handler that created the window a
    // second time would leave 2.
    int m_creates = 0;
    wxWindowID m_id = 0;
    wxPoint m_pos;
    wxSize m_size;
    long m_style = 0;
    wxDECLARE_DYNAMIC_CLASS(CTestPanel);
};
wxIMPLEMENT_DYNAMIC_CLASS(CTestPanel, CPnlCustomBase);

}  // namespace WidgetsTest

namespace {

using WidgetsTest::CTestPanel;
using WidgetsTest::CTestWidget;

// Names become numeric ids through GetXRCID. There is no ID_T_CAPTION here on purpose: CTestWindow
// asks for it and has to end up with a placeholder. The tests compare the positions, sizes and
// colours below literally, so change both together.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.3.0.1">
  <object class="wxPanel" name="ID_TEST_ROOT">
    <object class="CWidgetBase" name="ID_W_PLAIN" subclass="CTestWidget"><pos>5,6</pos><size>40,20</size></object>
    <object class="CWidgetBase" name="ID_W_HIDDEN" subclass="CTestWidget"><hidden>1</hidden></object>
    <object class="CWidgetBase" name="ID_W_DISABLED" subclass="CTestWidget"><enabled>0</enabled><size>40,20</size></object>
    <object class="CWidgetBase" name="ID_W_STYLED" subclass="CTestWidget"><bg>#102030</bg><font><size>15</size></font></object>
    <object class="CWidgetBase" name="ID_W_UNKNOWN" subclass="CNoSuchWidget"><size>40,20</size></object>
    <object class="CWidgetBase" name="ID_W_METER" subclass="CVUMeter"><size>60,400</size></object>
    <object class="CPnlCustomBase" name="ID_P_REGISTERED" subclass="CTestPanel"><pos>1,2</pos><size>30,40</size><style>wxTAB_TRAVERSAL</style></object>
    <object class="CPnlCustomBase" name="ID_P_HIDDEN" subclass="CTestPanel"><hidden>1</hidden></object>
    <object class="CPnlCustomBase" name="ID_P_UNKNOWN" subclass="CNoSuchPanel">
      <object class="CWidgetBase" name="ID_W_INNER" subclass="CTestWidget"/>
    </object>
  </object>
</resource>
)";

// The function returns void because ASSERT_TRUE needs that. The document goes into the
// process-wide wxXmlResource, so the static loads it for the first test and later tests reuse the
// result. A failed load fails each test here, and GoogleTest skips a test body after a fatal
// failure in the fixture's constructor.
void LoadTestDocumentOnce()
{
    static const bool loaded = [] {
        WidgetsTest::RegisterLayoutsOnce();
        wxStringInputStream stream(wxString::FromUTF8(kDocument));
        // On the heap because LoadDocument takes ownership of the document; a local object would
        // be deleted twice.
        auto* document = new wxXmlDocument(stream);
        return wxXmlResource::Get()->LoadDocument(document, wxS("handler-test"));
    }();
    ASSERT_TRUE(loaded);
}

// Searches the root and its descendants at any depth. The result is null both when no window has
// the id and when the window is of another class, so a test that must tell the two apart calls
// FindWindow itself.
template <class T>
T* Find(wxWindow* root, const char* name)
{
    return dynamic_cast<T*>(root->FindWindow(wxXmlResource::GetXRCID(name)));
}

// A window built the way the program's windows are: its root, then its controls by name.
class CTestWindow : public wxPanel {
public:
    CTestWindow(wxWindow* parent, const wxString& rootId)
    {
        LoadLayoutRoot(this, parent, rootId);
        // When the root does not load, this panel has no native window yet. It is made here
        // because the placeholders created below need a real parent to sit in.
        if (!GetHandle())
            wxPanel::Create(parent);
        // The template type is what a found window must be, and the last argument names the class
        // a placeholder is made from. A derived class is accepted: ID_P_REGISTERED is a CTestPanel
        // and is found as a CPnlCustomBase.
        m_meter = FindControl<CVUMeter>(this, wxS("ID_W_METER"), wxS("CVUMeter"));
        m_text = FindControl<CText>(this, wxS("ID_T_CAPTION"), wxS("CText"));
        m_panel = FindControl<CPnlCustomBase>(this, wxS("ID_P_REGISTERED"), wxS("CPnlCustomBase"));
        m_widget = FindControl<CWidgetBase>(this, wxS("ID_W_PLAIN"), wxS("CWidgetBase"));
    }
    CVUMeter* m_meter;
    CText* m_text;
    CPnlCustomBase* m_panel;
    CWidgetBase* m_widget;
};

// Gives each test a shown frame with the test document loaded. The destructor body runs before the
// members are destroyed, so the log capture and the host still exist while the frame is told to
// go.
class Handlers : public ::testing::Test {
protected:
    Handlers()
    {
        LoadTestDocumentOnce();
        m_frame->Show();
    }
    ~Handlers() override { m_frame->Destroy(); }
    // The panel is built without a native window and LoadPanel creates it from the layout, so it
    // must not be given a parent here. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value. The frame owns the result as its child.
    wxPanel* LoadRoot()
    {
        wxPanel* root = new wxPanel;
        EXPECT_TRUE(wxXmlResource::Get()->LoadPanel(root, m_frame, wxS("ID_TEST_ROOT")));
        return root;
    }

    // The toolkit's reports of unknown subclasses land here.
    WidgetsTest::CLogCapture m_log;
    WidgetsTest::CScopedHost m_host;
    // Members are built in the order of their declaration, so the log capture and the host are in
    // place before the first window exists.
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("handlers"), wxDefaultPosition, wxSize(400, 600));
};

}  // namespace

// Loads the whole root once and checks one object per layout property, so a wrong value points at
// the element that was not applied.
TEST_F(Handlers, WidgetObjectsBecomeTheirRegisteredClass)
{
    wxPanel* root = LoadRoot();
    auto* plain = Find<CTestWidget>(root, "ID_W_PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPosition(), wxPoint(5, 6));
    EXPECT_EQ(plain->GetSize(), wxSize(40, 20));
    EXPECT_EQ(plain->GetParent(), root);
    EXPECT_TRUE(plain->IsShown());

    auto* hidden = Find<CTestWidget>(root, "ID_W_HIDDEN");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsShown());

    auto* disabled = Find<CTestWidget>(root, "ID_W_DISABLED");
    ASSERT_NE(disabled, nullptr);
    // IsThisEnabled looks at the widget's own flag; IsEnabled would also be false if a parent were
    // disabled.
    EXPECT_FALSE(disabled->IsThisEnabled());
    EXPECT_EQ(disabled->GetState(), kDisabled);
    // The widget is 20 high, so (0, 10) lies halfway down its left edge. The enabled body is
    // expected near (164, 175, 183) at the same spot further down, 122 to 129 higher in each
    // channel, so a tolerance of 40 still tells the two states apart.
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(disabled->PaintToCache(), 0, 10), wxColour(42, 49, 54), 40));

    auto* styled = Find<CTestWidget>(root, "ID_W_STYLED");
    ASSERT_NE(styled, nullptr);
    // The document gives one bg, #102030. Reading it from the hover set shows that it also reaches
    // a state the widget is not in.
    EXPECT_EQ(styled->GetColourSets()[kHover].m_background, wxColour(0x10, 0x20, 0x30));
    EXPECT_EQ(styled->GetWidgetFont().GetPointSize(), 15);
    EXPECT_NE(Find<CVUMeter>(root, "ID_W_METER"), nullptr);

    // An unknown subclass: a plain widget that draws the base body; the toolkit reported it.
    wxWindow* unknown = root->FindWindow(wxXmlResource::GetXRCID(wxS("ID_W_UNKNOWN")));
    ASSERT_NE(unknown, nullptr);
    // Compares the exact class. A dynamic_cast to CWidgetBase would also accept a derived class
    // and hide a wrong result.
    EXPECT_EQ(unknown->GetClassInfo(), wxCLASSINFO(CWidgetBase));
    EXPECT_TRUE(m_log.Contains(wxS("CNoSuchWidget")));
    const wxBitmap& body = static_cast<CWidgetBase*>(unknown)->PaintToCache();
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(body, 0, 10), wxColour(164, 175, 183), 40));
    root->Destroy();
}

TEST_F(Handlers, PanelObjectsAreCreatedOnceOrGetAWindow)
{
    wxPanel* root = LoadRoot();
    auto* panel = Find<CTestPanel>(root, "ID_P_REGISTERED");
    ASSERT_NE(panel, nullptr);
    // The handler must not create the window again after the subclass has done so.
    EXPECT_EQ(panel->m_creates, 1);
    EXPECT_EQ(panel->m_id, wxXmlResource::GetXRCID(wxS("ID_P_REGISTERED")));
    EXPECT_EQ(panel->m_pos, wxPoint(1, 2));
    EXPECT_EQ(panel->m_size, wxSize(30, 40));
    EXPECT_EQ(panel->m_style, long(wxTAB_TRAVERSAL));
    // Ties the recorded argument to the live window: the id passed to Create is the one later
    // lookups find.
    EXPECT_EQ(panel->GetId(), panel->m_id);
    auto* hidden = Find<CTestPanel>(root, "ID_P_HIDDEN");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsShown());

    // No usable subclass: a plain panel with a real window, its child inside it.
    wxWindow* unknown = root->FindWindow(wxXmlResource::GetXRCID(wxS("ID_P_UNKNOWN")));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetClassInfo(), wxCLASSINFO(CPnlCustomBase));
    // The child below needs this native window as its parent, so the fallback has to create it
    // before the children are built.
    EXPECT_NE(unknown->GetHandle(), nullptr);
    // The search starts at the root although the widget sits one level deeper, inside the unknown
    // panel. Finding it shows that the fallback still builds the children of its object.
    auto* inner = Find<CTestWidget>(root, "ID_W_INNER");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetParent(), unknown);
    EXPECT_NE(inner->GetHandle(), nullptr);
    EXPECT_TRUE(m_log.Contains(wxS("CNoSuchPanel")));
    root->Destroy();
}

// Placeholders of the toolbar and the plain button have a hidden native window: their
// parent can be frozen (which freezes every child), and their calls are safe.
TEST_F(Handlers, ToolbarAndButtonPlaceholdersSurviveTheirParentsFreeze)
{
    auto* parent = new wxPanel(m_frame, wxID_ANY);
    for (const char* name : {"wxToolBar", "wxButton"}) {
        SCOPED_TRACE(name);
        wxWindow* window = CreateDummyControl(parent, wxString::FromAscii(name));
        ASSERT_NE(window, nullptr);
        EXPECT_NE(window->GetHandle(), nullptr);
        EXPECT_FALSE(window->IsShown());
        EXPECT_EQ(window->GetParent(), parent);
    }
    // Comes after the loop so that both placeholders are already children when the freeze is
    // passed down.
    parent->Freeze();
    parent->Thaw();
    // Children are kept in the order of creation and the loop made the toolbar first, so it is at
    // the front.
    auto* bar = dynamic_cast<wxToolBar*>(parent->GetChildren().front());
    ASSERT_NE(bar, nullptr);
    // The toolbar is empty, so no tool has this id. Both calls must find nothing and leave the
    // count at 0.
    bar->EnableTool(wxID_HIGHEST + 1, true);
    bar->ToggleTool(wxID_HIGHEST + 1, true);
    EXPECT_EQ(bar->GetToolsCount(), 0u);
    parent->Destroy();
}

TEST_F(Handlers, UnknownPlaceholderClassAddsNothing)
{
    // Counted beforehand so that a window created and then rejected would show up as an extra
    // child.
    const size_t children = m_frame->GetChildren().GetCount();
    EXPECT_EQ(CreateDummyControl(m_frame, wxS("CNoSuchClass")), nullptr);
    // A registered class that is no window is no placeholder either.
    EXPECT_EQ(CreateDummyControl(m_frame, wxS("CWidgetBaseXmlHandler")), nullptr);
    EXPECT_EQ(m_frame->GetChildren().GetCount(), children);
}

TEST_F(Handlers, AMissingControlGetsAHiddenPlaceholderAndFailsAStrictTest)
{
    // GUI tests run strict: the one control the layout lacks fails the test by its name.
    CTestWindow* window = nullptr;
    // The macro passes only if the statement yields exactly one failure and its text contains the
    // quoted name. This also proves that the other three controls were found. The pointer is
    // declared outside because the macro runs the statement in a scope of its own.
    EXPECT_NONFATAL_FAILURE(window = new CTestWindow(m_frame, wxS("ID_TEST_ROOT")), "\"ID_T_CAPTION\"");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_meter->GetId(), wxXmlResource::GetXRCID(wxS("ID_W_METER")));
    // Visibility tells the two kinds apart: the control from the layout is shown, the placeholder
    // is hidden.
    EXPECT_TRUE(window->m_meter->IsShown());
    ASSERT_NE(window->m_text, nullptr);
    EXPECT_FALSE(window->m_text->IsShown());
    EXPECT_EQ(window->m_text->GetParent(), window);
    // The placeholder takes calls like the real control.
    window->m_text->SetLabel(wxS("Caption"), *wxRED, *wxNORMAL_FONT);
    window->m_meter->SetActive(true);
    window->m_meter->SetActive(false);
    window->Destroy();
}

TEST_F(Handlers, AMissingRootIsLoggedAndEveryControlIsAPlaceholder)
{
    // Must be alive before the window is built, because the constructor makes the placeholders,
    // and in a strict test each of them would count as a failure.
    const VaskTest::CAllowPlaceholders quiet;
    auto* window = new CTestWindow(m_frame, wxS("ID_NO_SUCH_ROOT"));
    EXPECT_TRUE(m_log.Contains(wxS("Missing wxXmlResource::Get()->Load() in OnInit()?")));
    // The list type is spelled out because the four members have different pointer types, from
    // which no common type would be deduced.
    for (wxWindow* control : std::initializer_list<wxWindow*>{window->m_meter, window->m_text, window->m_panel, window->m_widget}) {
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->IsShown());
        EXPECT_EQ(control->GetParent(), window);
    }
    window->Destroy();
}

TEST_F(Handlers, ItemControlPlaceholdersGoWithTheirParent)
{
    // A windowless choice asserted when destroyed (it clears its native list).
    auto* parent = new wxPanel(m_frame);
    for (const char* name : {"wxChoice", "wxComboBox", "wxListBox"}) {
        SCOPED_TRACE(name);
        // wxControlWithItems is the common base of the three classes, so one set of calls covers
        // them.
        auto* items = dynamic_cast<wxControlWithItems*>(CreateDummyControl(parent, wxString::FromAscii(name)));
        ASSERT_NE(items, nullptr);
        EXPECT_FALSE(items->IsShown());
        items->Append(wxS("Piano"));
        items->SetSelection(0);
        EXPECT_EQ(items->GetCount(), 1u);
    }
    // Deleting the parent runs the children's destructors at this point, so an assertion raised by
    // one of them falls into this test.
    delete parent;
}

// The toolkit's controls a page reads and writes get a hidden native window of their own:
// the page's calls on one act as on the real control. A top-level window that has the name
// (a dialog of the page's) is passed over like a control of another class.
TEST_F(Handlers, ToolkitControlPlaceholdersTakeThePagesCalls)
{
    const VaskTest::CAllowPlaceholders quiet;
    auto* page = new wxPanel(m_frame);
    auto* label = FindControl<wxStaticText>(page, wxS("ID_NO_LABEL"), wxS("wxStaticText"));
    auto* bitmap = FindControl<wxStaticBitmap>(page, wxS("ID_NO_BITMAP"), wxS("wxStaticBitmap"));
    auto* bitmapButton = FindControl<wxBitmapButton>(page, wxS("ID_NO_BITMAP_BUTTON"), wxS("wxBitmapButton"));
    auto* panel = FindControl<wxPanel>(page, wxS("ID_NO_PANEL"), wxS("wxPanel"));
    auto* edit = FindControl<wxTextCtrl>(page, wxS("ID_NO_EDIT"), wxS("wxTextCtrl"));
    auto* check = FindControl<wxCheckBox>(page, wxS("ID_NO_CHECK"), wxS("wxCheckBox"));
    auto* radio = FindControl<wxRadioButton>(page, wxS("ID_NO_RADIO"), wxS("wxRadioButton"));
    auto* slider = FindControl<wxSlider>(page, wxS("ID_NO_SLIDER"), wxS("wxSlider"));
    auto* spin = FindControl<wxSpinButton>(page, wxS("ID_NO_SPIN"), wxS("wxSpinButton"));
    auto* bar = FindControl<wxScrollBar>(page, wxS("ID_NO_BAR"), wxS("wxScrollBar"));
    for (wxWindow* control : std::initializer_list<wxWindow*>{label, bitmap, bitmapButton, panel, edit, check, radio,
                                                              slider, spin, bar}) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(control->GetClassInfo()->GetClassName());
        EXPECT_NE(control->GetHandle(), nullptr);
        EXPECT_FALSE(control->IsShown());
        EXPECT_EQ(control->GetParent(), page);
        // Nothing enables the controls again, so the value checks below also show that setters
        // called from code work on a hidden and disabled control.
        control->Enable(false);
    }
    label->SetLabel(wxS("Name"));
    EXPECT_EQ(label->GetLabel(), wxS("Name"));
    bitmap->SetBitmap(wxBitmap(4, 4));
    bitmapButton->SetBitmapLabel(wxBitmap(4, 4));
    edit->ChangeValue(wxS("12"));
    EXPECT_EQ(edit->GetValue(), wxS("12"));
    check->SetValue(true);
    EXPECT_TRUE(check->GetValue());
    radio->SetValue(true);
    EXPECT_TRUE(radio->GetValue());
    // The range goes first because a native slider keeps its value within the current range; 40
    // fits into 0 to 100. The spin button below follows the same order.
    slider->SetRange(0, 100);
    slider->SetValue(40);
    EXPECT_EQ(slider->GetValue(), 40);
    spin->SetRange(0, 10);
    spin->SetValue(3);
    EXPECT_EQ(spin->GetValue(), 3);
    // The arguments are position, thumb size, range and page size. The last reachable position is
    // 10 - 1 = 9, so 5 is kept as it is.
    bar->SetScrollbar(5, 1, 10, 1);
    EXPECT_EQ(bar->GetThumbPosition(), 5);

    auto* dialog = new wxDialog(page, wxXmlResource::GetXRCID(wxS("ID_A_DIALOG")), wxS("dialog"));
    // The search type is wxWindow, which a dialog also is, so the class check alone would accept
    // the dialog. It is passed over for being a top-level window, and a wxPanel takes its place.
    wxWindow* standIn = FindControl<wxWindow>(page, wxS("ID_A_DIALOG"), wxS("wxPanel"));
    ASSERT_NE(standIn, nullptr);
    EXPECT_NE(standIn, dialog);
    EXPECT_FALSE(standIn->IsTopLevel());
    dialog->Destroy();
    page->Destroy();
}

TEST_F(Handlers, EverySetterIsSafeOnAPlaceholder)
{
    // wx assertions fail the test (the test main turns them into failures).
    for (const char* name : {"CWidgetBase", "CText", "CVUMeter", "CPnlCustomBase"}) {
        SCOPED_TRACE(name);
        wxWindow* window = CreateDummyControl(m_frame, wxString::FromAscii(name));
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->IsShown());
        window->SetLabel(wxS("label"));
        window->SetBackgroundColour(*wxBLUE);
        window->SetForegroundColour(*wxGREEN);
        window->SetFont(*wxITALIC_FONT);
        window->Enable(false);
        window->Enable(true);
        window->SetToolTip(wxS("tip"));
        window->SetSize(10, 10);
        window->Refresh();
        window->Show(false);
        // These blocks are separate checks and not a chain of else branches, so a class that
        // matches several of them goes through the calls of each.
        if (auto* widget = dynamic_cast<CWidgetBase*>(window)) {
            widget->SetColour(*wxRED);
            widget->SetAutoRepeat(true);
            // No press came before, so this stops a repeat that is not running.
            widget->StopRepeat();
            widget->SetThemeCursor(3);
            widget->SendClick();
            widget->PaintToCache();
        }
        if (auto* text = dynamic_cast<CText*>(window)) {
            text->SetLabel(wxS("Caption"), *wxRED, *wxNORMAL_FONT);
            text->SetText(wxS("Other"));
        }
        if (auto* meter = dynamic_cast<CVUMeter*>(window)) {
            meter->SetChannelCount(2);
            meter->SetHoldMax(true);
            meter->AddLevels(-1, -1, -1, -1);
            meter->SetActive(true);
            meter->SetActive(false);
            meter->Reset();
        }
        // Checked last, since none of the calls may bring the placeholder into view: it would
        // appear at a place no layout gave it.
        EXPECT_FALSE(window->IsShown());
    }
}
