// The legibility of every text the widgets draw in their enabled states, and of the unit spin
// control's value disabled: the contrast of the text colour on the ground it is drawn on, as
// the widgets come out of construction on the theme. A colour below 4.5:1 (the WCAG ratio for normal text) is drawn as the theme's
// nearest one that reaches it; the table shows both, and no drawn text may fall below.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <algorithm>
#include <vector>
#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/FakeGuiHost.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/Text.h"
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"
#include "widgets/Toggles.h"
#include "widgets/VUMeter.h"

using namespace Widgets;

namespace {

struct SPair {
    std::string m_text;
    wxColour m_colour;
    wxColour m_ground;
};

const char* StateName(int state)
{
    static const char* const names[] = {"normal", "hover", "pressed"};
    return names[state];
}

int CountPixels(const wxBitmap& bitmap, const wxColour& colour)
{
    const wxImage image = bitmap.ConvertToImage();
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += VaskTest::ColourNear(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), colour, 2);
    return count;
}

double Ratio(const wxColour& a, const wxColour& b) { return CThemeColours::Contrast(ToRgba(a), ToRgba(b)); }

class Contrast : public ::testing::Test {
protected:
    Contrast() { m_frame->Show(); }
    ~Contrast() override { m_frame->Destroy(); }

    WidgetsTest::CScopedHost m_host;
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("contrast"), wxDefaultPosition, wxSize(400, 300));
    wxPanel* m_page = new wxPanel(m_frame);
};

TEST_F(Contrast, EveryEnabledTextReadsOnItsGround)
{
    std::vector<SPair> pairs;
    // The label is drawn in the normal set's text colour whatever the state, on the ground.
    auto* check = new CCheckBox(m_page, wxID_ANY, wxDefaultPosition, wxSize(120, 20));
    for (int s = kNormal; s <= kPressed; ++s)
        pairs.push_back({std::string("check box label, ") + StateName(s), check->GetColourSets()[kNormal].m_text,
                         check->GetColourSets()[s].m_background});
    // Text on the body face, in each state's own set.
    const std::vector<std::pair<std::string, CWidgetBase*>> onFace{
        {"push button", new CButton(m_page, wxID_ANY, wxDefaultPosition, wxSize(60, 24))},
        {"combo box", new CCombo(m_page, wxID_ANY, wxDefaultPosition, wxSize(120, 24))},
    };
    for (const auto& [name, widget] : onFace) {
        for (int s = kNormal; s <= kPressed; ++s)
            pairs.push_back({name + ", " + StateName(s), widget->GetColourSets()[s].m_text,
                             widget->GetColourSets()[s].m_face});
    }
    // The text editor draws in the normal set when hovered, pressed or focused; a
    // selection is the background colour under the same text.
    auto* editor = new CTextCtrl(m_page, wxID_ANY, wxDefaultPosition, wxSize(120, 24));
    const SWidgetColours& edit = editor->GetColourSets()[kNormal];
    pairs.push_back({"text editor", edit.m_text, edit.m_face});
    pairs.push_back({"text editor, selected", edit.m_text, edit.m_background});
    // "Show in Folder": the face colour as text on the ground.
    auto* show = new CButtonShowFile(m_page, wxID_ANY, wxDefaultPosition, wxSize(100, 20));
    for (int s = kNormal; s <= kPressed; ++s)
        pairs.push_back({std::string("show in folder, ") + StateName(s), show->GetColourSets()[s].m_face,
                         show->GetColourSets()[s].m_background});
    // The unit spin control's value: on the ground at rest, on the face when hovered or pressed.
    auto* unit = new CSpinCtrlCustom;
    unit->Create(m_page, wxID_ANY, wxDefaultPosition, wxSize(120, 30), 0);
    const auto& middle = unit->GetMiddle()->GetColourSets();
    pairs.push_back({"unit spin value, normal", middle[kNormal].m_text, middle[kNormal].m_background});
    for (int s : {kHover, kPressed})
        pairs.push_back({std::string("unit spin value, ") + StateName(s), middle[s].m_text, middle[s].m_face});
    // Disabled, on its own ground and on the one-page editor's value section: dimmed, legible.
    auto* disabled = new CSpinCtrlCustom;
    disabled->Create(m_page, wxID_ANY, wxDefaultPosition, wxSize(120, 30), 0);
    disabled->Enable(false);
    auto* onPage = new CSpinCtrlCustom;
    onPage->Create(m_page, wxID_ANY, wxDefaultPosition, wxSize(120, 30), 0);
    onPage->SetBackgroundColour(CTheme::GetColour(6));
    onPage->Enable(false);
    for (CSpinCtrlCustom* spin : {disabled, onPage})
        pairs.push_back({spin == onPage ? "unit spin value, disabled, page" : "unit spin value, disabled",
                         spin->GetMiddle()->ValueColour(), spin->GetMiddle()->GetColourSets()[kDisabled].m_background});
    // The level meter's caption and value, on its ground.
    auto* meter = new CVUMeter(m_page, wxID_ANY, wxDefaultPosition, wxSize(60, 200));
    pairs.push_back({"level meter caption and value", CTheme::GetColour(CVUMeter::kCaptionColour),
                     meter->GetColourSets()[kNormal].m_background});
    // A toolbar caption in the colour its owner gives, on the owner's panel colour.
    auto* toolbarCaption = new CText(m_page, wxID_ANY);
    toolbarCaption->SetBackgroundColour(CTheme::GetColour(4));
    toolbarCaption->SetLabel(wxS("Delete"), CTheme::GetColour(3), *wxNORMAL_FONT);
    pairs.push_back({"toolbar caption (red on slate)", toolbarCaption->GetTextColour(),
                     toolbarCaption->GetColourSets()[kNormal].m_background});
    // The tooltip's title and lines on its plate.
    pairs.push_back({"tooltip text", CTheme::GetColour(5), CTheme::GetColour(12)});

    auto hex = [](const wxColour& c) { return std::string(c.GetAsString(wxC2S_HTML_SYNTAX).utf8_str()); };
    std::printf("%-32s %-8s %-8s %-8s %s\n", "text", "colour", "ground", "drawn", "contrast");
    for (const SPair& p : pairs) {
        const wxColour drawn = CTheme::Readable(p.m_colour, p.m_ground);
        const double ratio = Ratio(drawn, p.m_ground);
        std::printf("%-32s %-8s %-8s %-8s %5.2f:1 (was %.2f:1)%s\n", p.m_text.c_str(), hex(p.m_colour).c_str(),
                    hex(p.m_ground).c_str(), hex(drawn).c_str(), ratio, Ratio(p.m_colour, p.m_ground),
                    ratio < CTheme::kLegibleContrast ? "  below 4.5" : "");
        EXPECT_GE(ratio, CTheme::kLegibleContrast) << p.m_text;
    }

    // The widgets draw those colours: the mended label and caption are on the bitmaps.
    check->SetLabel(wxS("Snap to Phase"));
    const wxColour label = CTheme::Readable(check->GetColourSets()[kNormal].m_text, check->GetColourSets()[kNormal].m_background);
    EXPECT_GT(CountPixels(check->PaintToCache(), label), 3);
    const wxColour caption = CTheme::Readable(CTheme::GetColour(CVUMeter::kCaptionColour), meter->GetColourSets()[kNormal].m_background);
    EXPECT_GT(CountPixels(meter->PaintToCache(), caption), 3);

    // A disabled value looks disabled: its colour lies between the enabled value's and the
    // ground, nearer the ground, and it is what the segment draws.
    for (CSpinCtrlCustom* spin : {disabled, onPage}) {
        SCOPED_TRACE(spin == onPage ? "page" : "own ground");
        CButtonSegment2* value = spin->GetMiddle();
        value->SetLabel(wxS("20.0 s"));
        const wxColour ground = value->GetColourSets()[kDisabled].m_background;
        const wxColour enabled = CTheme::Readable(value->GetColourSets()[kNormal].m_text, ground);
        const wxColour dimmed = value->ValueColour();
        for (const auto& [a, b, c] : {std::tuple{enabled.Red(), ground.Red(), dimmed.Red()},
                                      std::tuple{enabled.Green(), ground.Green(), dimmed.Green()},
                                      std::tuple{enabled.Blue(), ground.Blue(), dimmed.Blue()}}) {
            EXPECT_LE(std::min(a, b), c);
            EXPECT_GE(std::max(a, b), c);
        }
        EXPECT_LT(Ratio(dimmed, ground), Ratio(enabled, ground));
        EXPECT_GT(CountPixels(value->PaintToCache(), dimmed), 3);
    }
}

}  // namespace
