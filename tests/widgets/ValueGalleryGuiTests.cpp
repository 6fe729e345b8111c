// Screenshots of the value-entry controls for a person to look at (<build>/screenshots);
// no pixel asserts.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>

#include "GallerySupport.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/TextCtrl.h"
#include "widgets/PlatformStyle.h"

using namespace Widgets;

namespace {

// The toolkit text fields under window (the compact spin fields among them).
void CollectFields(wxWindow* window, std::vector<wxTextCtrl*>& fields)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(field);
        CollectFields(child, fields);
    }
}

wxImage CopyFromScreen(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(std::max(rect.width, 1), std::max(rect.height, 1));
    wxScreenDC screen;
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    target.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

// The window as it shows on the screen, children and native parts included.
wxBitmap GrabFromScreen(wxWindow* window)
{
    // The toolkit styles its fields (font and padding) on later frames and lays them out
    // again after that: wait until every field shows its compact padding and its font (a
    // field measured before its font lands places its text a pixel off), then until two
    // copies of the screen in a row agree, so that no screenshot catches a field half done.
    std::vector<wxTextCtrl*> fields;
    CollectFields(window, fields);
    EXPECT_TRUE(VaskTest::YieldUntil([window, &fields] {
        window->Refresh();
        window->Update();
        return std::all_of(fields.begin(), fields.end(), [](wxTextCtrl* field) {
            return Widgets::GetTextAreaWidth(field) >= field->GetSize().x - 6 && Widgets::HasFieldFont(field);
        });
    }));
    // Sizers that ran before the styles landed measured the unstyled fields: each round lays
    // the controls out again, as the next resize of their page would, until two copies agree.
    wxImage previous;
    wxImage current;
    for (int round = 0; round < 200; ++round) {
        for (wxTextCtrl* field : fields) {
            field->InvalidateBestSize();
            field->GetParent()->Layout();
        }
        window->Refresh();
        window->Update();
        VaskTest::YieldUntil([] { return false; }, 50);
        current = CopyFromScreen(window);
        if (previous.IsOk() && SameImage(previous, current))
            break;
        previous = current;
    }
    return wxBitmap(current);
}

class ValueGallery : public WidgetsTest::CGalleryTest {
protected:
    ValueGallery() : CGalleryTest(wxS("value gallery"), wxPoint(0, 0), wxSize(700, 500)) {}

    template <class T>
    T* Place(const wxPoint& pos, const wxSize& size = wxDefaultSize)
    {
        auto* control = new T;
        control->Create(m_panel, wxID_ANY, pos, size, 0);
        return control;
    }

};

// The three segments side by side, as the bar shows them.
wxBitmap SegmentBar(CSpinCtrlCustom* spin)
{
    std::vector<wxBitmap> parts;
    for (CButtonSegment2* segment : {spin->GetLeft(), spin->GetMiddle(), spin->GetRight()})
        parts.push_back(segment->PaintToCache());
    int width = 0;
    for (const auto& b : parts)
        width += b.GetWidth();
    wxBitmap bar(width, parts[0].GetHeight());
    wxMemoryDC dc(bar);
    int x = 0;
    for (const auto& b : parts) {
        dc.DrawBitmap(b, x, 0, false);
        x += b.GetWidth();
    }
    dc.SelectObject(wxNullBitmap);
    return bar;
}

}  // namespace

TEST_F(ValueGallery, UnitAwareSpinControl)
{
    auto* spin = new CSpinCtrlCustom;
    spin->Create(m_panel, wxID_ANY, wxPoint(10, 10), wxSize(120, 24), 0);
    // The dark page background the editing pages give it.
    spin->SetBackgroundColour(CTheme::GetColour(4));
    const std::pair<int, double> kinds[] = {{0, 250.0}, {0, 1500.0}, {1, 12.0}, {2, -3.5},
                                            {3, 12.0},  {4, 61.0},   {5, 7.0},  {6, 25.0}, {7, 42.0}};
    std::vector<wxBitmap> values;
    for (const auto& [kind, value] : kinds) {
        spin->Setup(kind, -100000.0, 100000.0, 1.0, false, 0);
        spin->SetValue(value);
        values.push_back(SegmentBar(spin));
    }
    std::vector<wxBitmap> states;
    spin->Setup(3, -50.0, 50.0, 1.0, false, 0);
    spin->SetValue(12.0);
    spin->SetNoValue();
    states.push_back(SegmentBar(spin));
    spin->Setup(3, -50.0, 50.0, 1.0, false, 1);
    spin->SetNoValue();
    states.push_back(SegmentBar(spin));
    spin->SetValue(12.0);
    VaskTest::SendMouse(spin->GetMiddle(), wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    states.push_back(SegmentBar(spin));
    VaskTest::SendMouse(spin->GetMiddle(), wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    spin->Enable(false);
    states.push_back(SegmentBar(spin));
    Write({values, states}, "unit-spin-control");
}

TEST_F(ValueGallery, SpinControls)
{
    // Every class in two columns: as created on the left, with a value on the right, set
    // before the first paint (a native field repaints only on a later frame).
    const std::vector<std::function<void(wxWindow*)>> values{
        [](wxWindow* w) { static_cast<CSpinCtrl*>(w)->SetValue(-42); },
        [](wxWindow* w) { static_cast<CSpinCtrlCent*>(w)->SetValue(-12); },
        [](wxWindow* w) { static_cast<CSpinCtrlPercent*>(w)->SetValue(25); },
        [](wxWindow* w) { static_cast<CSpinCtrlTimeMs*>(w)->SetValue(250); },
        [](wxWindow* w) { static_cast<CSpinCtrlDouble*>(w)->SetValue(-2.5); },
        [](wxWindow* w) { static_cast<CSpinCtrldB2*>(w)->SetValue(-3.5); },
        [](wxWindow* w) { static_cast<CSpinCtrldB*>(w)->SetValue(4.2); },
        [](wxWindow* w) { static_cast<CSpinCtrlNote*>(w)->SetValue(61); },
        [](wxWindow* w) { static_cast<CSpinCtrlFreq*>(w)->SetValue(440.0); },
        [](wxWindow* w) { static_cast<CSpinCtrlFreq*>(w)->SetValue(1000.0); },
    };
    const std::vector<std::function<CPnlCustomBase*()>> makers{
        [] { return new CSpinCtrl; },       [] { return new CSpinCtrlCent; },   [] { return new CSpinCtrlPercent; },
        [] { return new CSpinCtrlTimeMs; }, [] { return new CSpinCtrlDouble; }, [] { return new CSpinCtrldB2; },
        [] { return new CSpinCtrldB; },     [] { return new CSpinCtrlNote; },   [] { return new CSpinCtrlFreq; },
        [] { return new CSpinCtrlFreq; },
    };
    int y = 10;
    for (size_t i = 0; i < makers.size(); ++i) {
        const wxSize size = i + 1 == makers.size() ? wxSize(140, 120) : wxDefaultSize;
        CPnlCustomBase* fresh = makers[i]();
        fresh->Create(m_panel, wxID_ANY, wxPoint(10, y), size, 0);
        CPnlCustomBase* set = makers[i]();
        set->Create(m_panel, wxID_ANY, wxPoint(170, y), size, 0);
        values[i](set);
        y += std::max(fresh->GetSize().y, set->GetSize().y) + 8;
    }
    m_frame->SetClientSize(340, y + 10);
    Write({{GrabFromScreen(m_panel)}}, "spin-controls");
}

TEST_F(ValueGallery, TextEditor)
{
    auto* text = new CTextCtrl(m_panel, wxID_ANY, wxPoint(10, 10), wxSize(220, 24));
    std::vector<wxBitmap> shots{text->PaintToCache()};
    text->SetValue(wxS("Grand Piano"));
    text->MoveCaretToEnd();
    text->SetFocus();
    VaskTest::YieldUntil([text] { return text->IsFocused(); }, 200);
    shots.push_back(text->PaintToCache());
    text->SetSelection(0, 5);
    shots.push_back(text->PaintToCache());
    text->ClearSelection();
    text->Enable(false);
    shots.push_back(text->PaintToCache());
    Write({shots}, "text-editor");
}
