// Screenshots of the buttons family for a person to look at (<build>/screenshots); no pixel
// asserts beyond the files being written.
#include <gtest/gtest.h>

#include <functional>
#include <wx/app.h>
#include <wx/dcmemory.h>

#include "tests/support/FakePopupMenu.h"
#include "GallerySupport.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/Line.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"
#include "widgets/Text.h"
#include "widgets/Toggles.h"
#include "widgets/Tooltip.h"
#include "widgets/TooltipPopup.h"

using VaskTest::SendMouse;
using namespace Widgets;

namespace {

// A copy that the widget's later paints leave alone.
wxBitmap Shot(const wxBitmap& painted) { return painted.GetSubBitmap(wxRect(painted.GetSize())); }

// Fixture for the gallery tests. Each test builds widgets on m_panel, collects rows of copied
// bitmaps and passes them to Write with a name at the end. Rows may differ in length. Widgets can
// share the position (0, 0), because each one is painted into its own bitmap and not read from the
// screen.
class ButtonGallery : public WidgetsTest::CGalleryTest {
protected:
    ButtonGallery() : CGalleryTest(wxS("gallery"), wxDefaultPosition, wxSize(800, 600)) {}

    // Normal, hover, pressed and disabled.
    static std::vector<wxBitmap> States(CWidgetBase* widget)
    {
        // The untouched look has to be taken first, since the events below change the widget's
        // state. Shot copies each result, otherwise a later paint could alter the earlier entries.
        std::vector<wxBitmap> shots{Shot(widget->PaintToCache())};
        SendMouse(widget, wxEVT_ENTER_WINDOW, wxPoint(2, 2));
        shots.push_back(Shot(widget->PaintToCache()));
        SendMouse(widget, wxEVT_LEFT_DOWN, wxPoint(2, 2));
        shots.push_back(Shot(widget->PaintToCache()));
        // A press can start a click repeat on some widgets. Stopping it here keeps a later clock
        // advance from producing clicks.
        widget->StopRepeat();
        // The pointer leaves before the button is released, and the release lies outside at (-5,
        // -5), so the press is wound up away from the widget and not as a click at the pressed
        // spot.
        SendMouse(widget, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5), true);
        SendMouse(widget, wxEVT_LEFT_UP, wxPoint(-5, -5));
        // Disabled comes last, when hover and press are over. The widget is enabled again
        // afterwards because callers go on to change and paint it.
        widget->Enable(false);
        shots.push_back(Shot(widget->PaintToCache()));
        widget->Enable(true);
        return shots;
    }
    // The white circle makes the image's place and scale visible. Its radius is a third of the
    // height: 30x30 gives a circle of radius 10 around (15, 15), and 60x30 one of the same size
    // around (30, 15).
    wxBitmap Filled(const wxSize& size, const wxColour& colour)
    {
        wxBitmap bitmap(size);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(colour));
        dc.Clear();
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawCircle(size.x / 2, size.y / 2, size.y / 3);
        // The bitmap has to be released from the DC before it is returned, as a bitmap still
        // selected into a memory DC must not be drawn or copied elsewhere.
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }

    // A modal menu would wait for a person.
    WidgetsTest::CFakePopupMenu m_menu;
};

}  // namespace

TEST_F(ButtonGallery, PushButtonsAndBitmaps)
{
    std::vector<std::vector<wxBitmap>> rows;
    auto* button = new CButton(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(90, 30));
    button->SetLabel(wxS("Cancel"));
    rows.push_back(States(button));
    // Three segments, one for each position from 0 to 2. The middle one alone is selected, so its
    // row can be compared with the plain ones above and below.
    for (int position = 0; position < 3; ++position) {
        auto* segment = new CButtonSegment(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 30));
        segment->SetSegmentPosition(position);
        segment->SetLabel(wxString::Format("seg %d", position));
        segment->SetSelected(position == 1);
        rows.push_back(States(segment));
    }
    std::vector<wxBitmap> symbols;
    // Each kind gets a new button and a single shot, so the five symbols form one row instead of
    // five rows of states.
    for (int kind = 0; kind <= 4; ++kind) {
        auto* symbol = new CButtonSymbol(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
        symbol->SetSymbol(kind);
        symbols.push_back(Shot(symbol->PaintToCache()));
    }
    rows.push_back(symbols);
    std::vector<wxBitmap> zooms;
    for (int mode = 0; mode <= 3; ++mode) {
        auto* zoom = new CButtonZoom(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(90, 30));
        zoom->SetMode(mode);
        zoom->SetLabel(wxS("Zoom"));
        zooms.push_back(Shot(zoom->PaintToCache()));
    }
    rows.push_back(zooms);
    auto* bitmapButton = new CButtonBitmap(m_panel, wxID_ANY);
    // The button gets no size of its own and takes that of the images, 30x30. The first image is
    // the normal one and the second the hover one, so the two differ in colour to tell the shots
    // apart.
    bitmapButton->SetBitmaps(Filled(wxSize(30, 30), wxColour(94, 102, 107)), Filled(wxSize(30, 30), wxColour(224, 136, 54)),
                             *wxBLACK);
    rows.push_back(States(bitmapButton));
    auto* record = new CButtonRecord(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 40));
    // This row collects single looks of three widgets: the record button before and after
    // SetRecording, the play button before and after SetState(true), and a plain bitmap.
    std::vector<wxBitmap> lamps{Shot(record->PaintToCache())};
    record->SetRecording();
    lamps.push_back(Shot(record->PaintToCache()));
    auto* play = new CButtonPlay(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 40));
    lamps.push_back(Shot(play->PaintToCache()));
    play->SetState(true);
    lamps.push_back(Shot(play->PaintToCache()));
    auto* bitmap = new CBitmap(m_panel, wxID_ANY);
    bitmap->SetBitmap(Filled(wxSize(60, 30), wxColour(42, 49, 54)), *wxBLACK);
    lamps.push_back(Shot(bitmap->PaintToCache()));
    rows.push_back(lamps);
    // The record and play buttons were left recording and playing above, so these two rows show
    // hover, press and disabled for the active looks.
    rows.push_back(States(record));
    rows.push_back(States(play));
    Write(rows, "push-buttons");
}

TEST_F(ButtonGallery, Toggles)
{
    // The lambdas return different classes, and std::function converts each result to
    // CButtonToggle*, so one loop can treat them alike. The makers run inside the loop, one widget
    // at a time.
    const std::function<CButtonToggle*()> makers[] = {
        [&] { return new CButtonToggle(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30)); },
        [&] { return new CButtonFadeIn(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30)); },
        [&] { return new CButtonFadeOut(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30)); },
        [&] { return new CButtonLoop(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30)); },
        [&] { return new CButtonUnpitched(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30)); },
        [&] { return new CButtonRemoveZone(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30)); },
        [&] { return new CButtonSelectZone(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 30)); },
        [&] { return new CButtonSelectZoneAll(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 30)); },
        [&] { return new CButtonShowFile(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(100, 20)); },
    };
    std::vector<std::vector<wxBitmap>> rows;
    for (const auto& make : makers) {
        CButtonToggle* toggle = make();
        // Each row ends with seven shots: the four from States, then on, on while disabled, and
        // mixed.
        std::vector<wxBitmap> row = States(toggle);
        toggle->SetValue(true);
        row.push_back(Shot(toggle->PaintToCache()));
        toggle->Enable(false);
        row.push_back(Shot(toggle->PaintToCache()));
        // Enabled and off again before SetMixed, so that the last shot shows the mixed look
        // without the disabled one or a leftover on value.
        toggle->Enable(true);
        toggle->SetValue(false);
        toggle->SetMixed();
        row.push_back(Shot(toggle->PaintToCache()));
        rows.push_back(row);
    }
    Write(rows, "toggles");
}

TEST_F(ButtonGallery, CheckBoxesAndCombo)
{
    std::vector<std::vector<wxBitmap>> rows;
    auto* box = new CCheckBox(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(140, 20));
    box->SetLabel(wxS("Snap to Phase"));
    rows.push_back(States(box));
    box->SetValue(true);
    // A second row for the values: checked, mixed, and checked while disabled.
    std::vector<wxBitmap> looks{Shot(box->PaintToCache())};
    box->SetMixed();
    looks.push_back(Shot(box->PaintToCache()));
    // Replaces the mixed value set for the shot before, so the disabled shot shows a plain check
    // mark.
    box->SetValue(true);
    box->Enable(false);
    looks.push_back(Shot(box->PaintToCache()));
    rows.push_back(looks);
    auto* symbol = new CCheckBoxSymbol(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(24, 24));
    symbol->SetSymbol(1);
    // The checked look is appended to the four states, which makes this a row of five.
    std::vector<wxBitmap> symbols = States(symbol);
    symbol->SetValue(true);
    symbols.push_back(Shot(symbol->PaintToCache()));
    rows.push_back(symbols);
    auto* combo = new CCombo(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(160, 24));
    combo->Append(wxS("Default VSMP Format with a long name"));
    combo->Append(wxS("Short"));
    // The states are taken before the test selects an entry. The press among them may ask for a
    // popup menu, which is what the fake menu in the fixture is for.
    rows.push_back(States(combo));
    // Selections count from 0, so 1 picks "Short", the second entry appended.
    combo->SetSelection(1);
    rows.push_back({Shot(combo->PaintToCache())});
    Write(rows, "check-boxes-and-combo");
}

TEST_F(ButtonGallery, SliderVolumeLineAndProgress)
{
    std::vector<std::vector<wxBitmap>> rows;
    auto* slider = new CSlider(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(150, 25));
    std::vector<wxBitmap> sliders;
    // Both ends of the range and a value between them. One slider serves all three shots, which
    // works because Shot detaches each picture.
    for (int value : {0, 40, 100}) {
        slider->SetValue(value);
        sliders.push_back(Shot(slider->PaintToCache()));
    }
    // The slider still stands at 100 from the loop, so the hover and disabled shots show the thumb
    // at that end. Hover is not switched off before disabling.
    slider->SetThumbHover(true);
    sliders.push_back(Shot(slider->PaintToCache()));
    slider->Enable(false);
    sliders.push_back(Shot(slider->PaintToCache()));
    rows.push_back(sliders);
    auto* volume = new CButtonVolume(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 40));
    std::vector<wxBitmap> volumes;
    for (int level : {0, 30, 60, 100}) {
        volume->SetVolume(level);
        volumes.push_back(Shot(volume->PaintToCache()));
    }
    rows.push_back(volumes);
    // The volume is still 100 here, the last level of the loop.
    rows.push_back(States(volume));
    auto* line = new CLine(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 20));
    std::vector<wxBitmap> lines{Shot(line->PaintToCache())};
    line->SetKind(1);
    lines.push_back(Shot(line->PaintToCache()));
    rows.push_back(lines);
    std::vector<wxBitmap> bars;
    for (int percent : {0, 40, 100}) {
        // A new bar for each percentage, so none starts from the value of the one before.
        // Construction and Create are separate steps, and the value is set once the window exists.
        auto* progress = new Widget::CProgress;
        progress->Create(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 12));
        progress->SetValue(percent);
        // Gives whatever runs on the manual clock 1000 ms to act on the new value before the bar
        // is painted. No real time passes.
        m_clock.Advance(1000);
        bars.push_back(Shot(progress->PaintToBuffer()));
    }
    rows.push_back(bars);
    Write(rows, "slider-volume-line-progress");
}

TEST_F(ButtonGallery, CompositeButtons)
{
    std::vector<std::vector<wxBitmap>> rows;
    auto* toolbar = new CButtonToolbar;
    toolbar->Create(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 60));
    toolbar->SetBackgroundColour(CTheme::GetColour(4));
    toolbar->Setup(Filled(wxSize(30, 30), wxColour(94, 102, 107)), Filled(wxSize(30, 30), wxColour(224, 136, 54)),
                   wxS("Open"), CTheme::GetColour(53), *m_theme.GetFont(3));
    toolbar->Enable(true);
    // The icon and the caption are widgets of their own and are painted one by one. The row
    // therefore holds three pairs: normal, highlighted, and disabled with the highlight still set.
    std::vector<wxBitmap> tools{Shot(toolbar->GetIcon()->PaintToCache()), Shot(toolbar->GetCaption()->PaintToCache())};
    toolbar->SetHighlighted(true);
    tools.push_back(Shot(toolbar->GetIcon()->PaintToCache()));
    tools.push_back(Shot(toolbar->GetCaption()->PaintToCache()));
    toolbar->Enable(false);
    tools.push_back(Shot(toolbar->GetIcon()->PaintToCache()));
    tools.push_back(Shot(toolbar->GetCaption()->PaintToCache()));
    rows.push_back(tools);
    auto* selector = new CButtonSegment3(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(120, 30));
    const char* labels[] = {"Off", "Short", "Long"};
    for (int i = 0; i < 3; ++i)
        selector->SetLabel(i, labels[i]);
    // One row per selection, each with all three segments, to show how the neighbours look beside
    // the selected one.
    for (int selection = 0; selection < 3; ++selection) {
        selector->SetSelection(selection);
        std::vector<wxBitmap> row;
        for (int i = 0; i < 3; ++i)
            row.push_back(Shot(selector->GetSegment(i)->PaintToCache()));
        rows.push_back(row);
    }
    // The last pass of the loop left selection 2, so the disabled row shows "Long" as the selected
    // segment.
    selector->Enable(false);
    std::vector<wxBitmap> disabled;
    for (int i = 0; i < 3; ++i)
        disabled.push_back(Shot(selector->GetSegment(i)->PaintToCache()));
    rows.push_back(disabled);
    Write(rows, "composite-buttons");
}

TEST_F(ButtonGallery, TooltipCorners)
{
    std::vector<std::vector<wxBitmap>> rows;
    const Tooltip::ETipKind tips[] = {Tooltip::ETipKind::kTopLeft, Tooltip::ETipKind::kBottomLeft,
                                      Tooltip::ETipKind::kTopRight, Tooltip::ETipKind::kBottomRight};
    std::vector<wxBitmap> row;
    // Title, message and point stay the same for all four popups. The tip kind changes each time,
    // and the first popup has a different icon, so both icons are seen.
    for (Tooltip::ETipKind tip : tips) {
        Tooltip::SPopupContent content;
        content.m_title = wxS("Loop Marker");
        content.m_message = wxS("\n- Move Loop Begin Position (Mouse Drag)\n- Move and Override Snap to Phase (Alt + Mouse Drag)");
        content.m_icon = tip == Tooltip::ETipKind::kTopLeft ? "PNG_STATUS_CHANGES" : "PNG_BTN_LIGHT_OFF";
        content.m_tip = tip;
        content.m_point = wxPoint(400, 300);
        auto* popup = new Tooltip::CTooltipPopup(nullptr, m_panel, content);
        // The size is read from the finished popup, so the bitmap fits what the popup chose for
        // this content.
        const wxSize size = popup->GetClientSize();
        wxBitmap shot(size);
        {
            // The inner block ends the DC's life, and with it the selection of the bitmap, before
            // the shot goes into the row. Shot is not needed, as each pass draws into a bitmap of
            // its own.
            wxMemoryDC dc(shot);
            popup->Draw(dc);
        }
        row.push_back(shot);
        popup->Dismiss();
    }
    rows.push_back(row);
    Write(rows, "tooltip-corners");
    // Idle processing deletes the objects wxWidgets has queued for destruction, so popups queued
    // by Dismiss do not linger into the next test.
    wxTheApp->ProcessIdle();
}
