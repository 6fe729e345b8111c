// The one-page editor's display of the keyboard-play image, the category, the audio files, the
// meter column and the help button; the toolbar lock while recording; an opened project's decay
// flags. The zone settings copy is tested on the page's engine.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/image.h>

#include "kivo/product/vocabulary/SoundCategories.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/EditModes.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/tab/simple/RecordHandler.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "tests/src/tab/PageHarness.h"
#include "widgets/BitmapButtons.h"
#include "widgets/CheckBox.h"
#include "widgets/ButtonPanels.h"
#include "widgets/Combo.h"
#include "widgets/ImageResource.h"
#include "widgets/Theme.h"
#include "widgets/VUMeter.h"

namespace {

using PageTest::CPageHarness;

class SimplePageChanges : public ::testing::Test {
protected:
    // The cast is unchecked; it holds because the harness below is always built with a CTabSimple.
    CTabSimple& Page() { return *static_cast<CTabSimple*>(h->Page()); }
    Project::CProject& Project() { return h->Project(); }
    double Param(int32_t stroke, int32_t param) { return Project().GetStroke(stroke)->GetParam(param).GetNumber(); }

    // Declared before the harness, so the theme exists when the page is built and is destroyed
    // after it.
    Widgets::CTheme m_theme;
    std::unique_ptr<CPageHarness> h = std::make_unique<CPageHarness>(new CTabSimple);
};

// Same size and the same pixels and alpha.
bool SameImage(const wxBitmap& shown, const wxBitmap& expected)
{
    // An invalid bitmap on either side counts as a difference, so a picture that failed to load
    // can't match another that failed too.
    if (!shown.IsOk() || !expected.IsOk())
        return false;
    const wxImage a = shown.ConvertToImage();
    const wxImage b = expected.ConvertToImage();
    if (a.GetSize() != b.GetSize())
        return false;
    // wxImage keeps three colour bytes for each pixel and the alpha in a separate plane of one
    // byte each. A 10 × 10 image compares 300 colour bytes here and 300 / 3 = 100 alpha bytes
    // below.
    const size_t bytes = size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3;
    if (std::memcmp(a.GetData(), b.GetData(), bytes) != 0)
        return false;
    // Both images must have alpha or both lack it; the alpha planes are read only when they exist.
    return a.HasAlpha() == b.HasAlpha() &&
           (!a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), bytes / 3) == 0);
}

}  // namespace

TEST_F(SimplePageChanges, KeyboardPlayImageAndCategoryFollowTheirValues)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = Project();
    // The first value set is the opposite of the stored one, so all three sets are real changes: a
    // stored 0 gives on, off, on.
    const bool first = project.GetSystemParam(kSystemPlayKbd).GetNumber() == 0.0;
    for (bool on : {first, !first, first}) {
        ASSERT_TRUE(h->Edit([&] { project.SetSystemParam(kSystemPlayKbd, CParamValue::Flag(on)); }));
        EXPECT_TRUE(SameImage(p.Controls().m_btnKbdPlay->GetBitmap(),
                              Widgets::LoadImageResource(on ? "PNG_BTN_KEYBOARD_ON" : "PNG_BTN_KEYBOARD_OFF")))
            << on;
    }

    // Reads the text of the chosen row afresh at each call. A row must be chosen, as the selection
    // is used directly as an index.
    auto shownName = [&] { return p.Controls().m_comboCategory->GetStrings()[size_t(p.Controls().m_comboCategory->GetSelection())]; };
    // The pair 3/99 has no row of its own. It comes after 10/4, so the text for 10/4 must still be
    // shown; 9/3 then proves that the box goes on following after such a pair.
    const struct {
        int category, sub;
        std::string expected;  // empty: the row before stays
    } cases[] = {
        {7, 1, Kivo::Product::FormatCategoryLong(7, 1, true)},
        {10, 4, Kivo::Product::FormatCategoryLong(10, 4, true)},
        {3, 99, ""},
        {9, 3, Kivo::Product::FormatCategoryLong(9, 3, true)},
    };
    wxString before = shownName();
    for (const auto& c : cases) {
        ASSERT_TRUE(h->Edit([&] {
            CSyncScope scope(project);
            project.SetInstrumentParamValue(kInstCategoryCategory, CParamValue::Int(c.category));
            project.SetInstrumentParamValue(kInstCategorySubCategory, CParamValue(EParamType::kInt8, c.sub));
        }));
        EXPECT_EQ(shownName(), c.expected.empty() ? before : wxString::FromUTF8(c.expected))
            << c.category << "/" << c.sub;
        // Taken again after each case, so an empty expectation is compared with the row of the
        // case just before it and not with the first one.
        before = shownName();
    }
}

TEST_F(SimplePageChanges, AudioFileListFollowsTheFocusedFile)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = Project();
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 64);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Rows follow the order in which the files were added. Going back to the first file shows that
    // the selection moves in both directions.
    const struct {
        int stroke;
        int row;
    } focus[] = {{a, 0}, {b, 1}, {a, 0}};
    for (const auto& f : focus) {
        ASSERT_TRUE(h->Edit([&] { project.FocusStroke(f.stroke, true); }));
        ASSERT_EQ(p.Controls().m_comboWavFile->GetStrings().size(), 2u);
        EXPECT_EQ(p.Controls().m_comboWavFile->GetSelection(), f.row) << f.stroke;
    }
    // A file added is listed too, the shown one still chosen.
    const wxString wav = wxString::FromUTF8(project.GetMediaFile(int32_t(Param(b, kStrokeFileID)))->GetFullName());
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        // A fatal assertion inside a lambda leaves only the lambda: on failure the focus call
        // below is skipped, but the test itself runs on to the next checks. The test writes no
        // file under this name, so the list has to follow the project's entries.
        ASSERT_GE(project.AddMediaFile(CMediaFile(wav + wxS(".copy.wav"))), 0);
        project.FocusStroke(a, true);
    }));
    EXPECT_EQ(p.Controls().m_comboWavFile->GetStrings().size(), 3u);
    EXPECT_EQ(p.Controls().m_comboWavFile->GetSelection(), 0);
    // Without a focus: nothing listed.
    ASSERT_TRUE(h->Edit([&] { project.ClearFocus(); }));
    EXPECT_TRUE(p.Controls().m_comboWavFile->GetStrings().empty());
}

TEST_F(SimplePageChanges, MeterColumnTakesTheGraphsHeightOrNoRoom)
{
    CTabSimple& p = Page();
    // The window gets its size first, because the meter's height is taken from the graph's client
    // area as laid out.
    h->Frame()->SetSize(wxSize(1300, 900));
    h->Frame()->Layout();
    Probe(p).ShowMeter(true);
    EXPECT_TRUE(p.Controls().m_vuMeter->IsShown());
    EXPECT_EQ(p.Controls().m_vuMeter->GetMinSize(), wxSize(80, p.GetGraph()->GetClientSize().y));
    // Guards the comparison above, which would also hold if the graph had no height at all and
    // both sides were 0.
    EXPECT_GT(p.Controls().m_vuMeter->GetMinSize().y, 0);
    Probe(p).ShowMeter(false);
    EXPECT_FALSE(p.Controls().m_vuMeter->IsShown());
    EXPECT_EQ(p.Controls().m_vuMeter->GetMinSize(), wxSize(0, 0));
    // With the monitor on, the column follows the graph's height when the window changes size.
    p.Controls().m_chkMonitor->SetValue(true);
    // Coming from 900, the first size shrinks the window and the second enlarges it, so the height
    // is followed both ways.
    for (const wxSize frame : {wxSize(1300, 700), wxSize(1300, 1000)}) {
        h->Frame()->SetSize(frame);
        h->Frame()->Layout();
        // The column is brought up to date while events are handled, so the test lets them run
        // until the heights agree instead of comparing at once.
        EXPECT_TRUE(VaskTest::YieldUntil([&] {
            return p.Controls().m_vuMeter->IsShown() && p.Controls().m_vuMeter->GetMinSize().y == p.GetGraph()->GetClientSize().y;
        })) << frame.y;
        EXPECT_EQ(p.Controls().m_vuMeter->GetMinSize().x, 80);
    }
    // With it off, the column gives its room back at the next resize.
    p.Controls().m_chkMonitor->SetValue(false);
    // The loop left the window 1000 high; a different height is needed for a resize to take place.
    h->Frame()->SetSize(wxSize(1300, 800));
    h->Frame()->Layout();
    EXPECT_TRUE(VaskTest::YieldUntil([&] { return !p.Controls().m_vuMeter->IsShown(); }));
    EXPECT_EQ(p.Controls().m_vuMeter->GetMinSize(), wxSize(0, 0));
}

TEST_F(SimplePageChanges, HelpButtonImagesFollowTheSettingAndTheScale)
{
    CTabSimple& p = Page();
    // The list of loaded images grows with each load, and a help button update appends its normal
    // and its hover image last. The list must hold at least two names when this is called.
    auto lastTwo = [&] {
        const std::vector<std::string>& loaded = p.GetLoadedImages();
        return std::vector<std::string>(loaded.end() - 2, loaded.end());
    };
    // Created with hover help on at scale 1.
    const std::vector<std::string>& created = p.GetLoadedImages();
    // Searched in the whole list, since the page loads images for other controls as well when it
    // is created.
    EXPECT_NE(std::find(created.begin(), created.end(), "PNG_BTN_TOOLTIP_ENABLE_OFF"), created.end());
    // ENABLE or DISABLE in the name follows the setting, while OFF and ON at the end tell the
    // normal image from the hover one. Both 1.5 and 2.0 take the _2X images, so a scale between 1
    // and 2 already gets the large set.
    const struct {
        bool enabled;
        double scale;
        std::vector<std::string> images;  // normal, hover
    } cases[] = {
        {true, 1.0, {"PNG_BTN_TOOLTIP_ENABLE_OFF", "PNG_BTN_TOOLTIP_ENABLE_ON"}},
        {false, 1.0, {"PNG_BTN_TOOLTIP_DISABLE_OFF", "PNG_BTN_TOOLTIP_DISABLE_ON"}},
        {true, 1.5, {"PNG_BTN_TOOLTIP_ENABLE_OFF_2X", "PNG_BTN_TOOLTIP_ENABLE_ON_2X"}},
        {false, 2.0, {"PNG_BTN_TOOLTIP_DISABLE_OFF_2X", "PNG_BTN_TOOLTIP_DISABLE_ON_2X"}},
    };
    for (const auto& c : cases) {
        h->Host().m_toolTipEnable = c.enabled;
        h->Host().m_scale = c.scale;
        // Setting and scale are put on the host first, as this update picks the images from them.
        Probe(p).UpdateHelpButton();
        EXPECT_EQ(lastTwo(), c.images) << c.enabled << " " << c.scale;
        for (const std::string& image : c.images)
            EXPECT_TRUE(Widgets::LoadImageResource(image).IsOk()) << image;
    }
}

TEST_F(SimplePageChanges, ToolbarIsLockedWhileTheRecorderIsActive)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = Project();
    ASSERT_GE(h->AddStroke("a", 60), 0);
    TabSimple::CRecordHandler* handler = Probe(p).GetRecordHandler();
    ASSERT_NE(handler, nullptr);
    const struct {
        int state;
        bool toolbar;
    } steps[] = {
        {TabSimple::CRecordHandler::kArmed, false},
        {TabSimple::CRecordHandler::kRecording, false},
        {TabSimple::CRecordHandler::kIdle, true},
    };
    // Each step writes another volume, about 0.4, 0.5 and 0.6, so that after the status the
    // project really changes and the page has something to react to.
    double volume = 0.3;
    for (const auto& s : steps) {
        handler->OnRecordStatus(s.state, 0);
        volume += 0.1;
        ASSERT_TRUE(h->Edit([&] { project.SetSystemParam(kSystemVolume, CParamValue(EParamType::kFloat, volume)); }));
        EXPECT_EQ(Probe(p).IsToolbarEnabled(), s.toolbar) << s.state;
        // The lock is checked in three places: the page's own state, the flags of a toolbar
        // button, and a drop-down that is a separate control.
        EXPECT_EQ(p.Controls().m_btnNew->GetFlags().m_active, s.toolbar) << s.state;
        EXPECT_EQ(p.Controls().m_dropHelp->IsEnabled(), s.toolbar) << s.state;
    }
}

TEST_F(SimplePageChanges, OpeningMakesTheDecayFlagsConsistent)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = Project();
    const int a = h->AddStroke("a", 60);
    ASSERT_GE(a, 0);
    // The decay flag must end up set only when loop and fade-out are both on. Each row starts with
    // the opposite value, so opening has to correct it: loop and fade-out on with decay off gives
    // on, and loop without fade-out but with decay on gives off.
    const struct {
        bool loop, fadeOut, decayBefore, decayAfter;
    } cases[] = {
        {true, true, false, true},
        {true, false, true, false},
        {false, true, true, false},
    };
    for (const auto& c : cases) {
        CStroke& stroke = *project.GetStroke(a);
        project.SetStrokeParamValue(stroke, kStrokeLoopEnabled, CParamValue::Flag(c.loop));
        project.SetStrokeParamValue(stroke, kStrokeFadeOutEnable, CParamValue::Flag(c.fadeOut));
        project.SetStrokeParamValue(stroke, kStrokeLoopDecayEnabled, CParamValue::Flag(c.decayBefore));
        // The instrument holds a decay flag of its own, which starts just as wrong as the stroke's
        // and must be corrected with it.
        project.SetInstrumentParamValue(kInstLoopDecayEnabled, CParamValue::Flag(c.decayBefore));
        // Called directly on the page, so the same project can be opened again for each row
        // without going through a file.
        p.OnProjectOpen(project);
        EXPECT_EQ(Param(a, kStrokeLoopDecayEnabled) != 0.0, c.decayAfter) << c.loop << c.fadeOut;
        EXPECT_EQ(project.GetInstrumentParamValue(kInstLoopDecayEnabled).GetNumber() != 0.0, c.decayAfter)
            << c.loop << c.fadeOut;
        // Flags that are consistent already leave an opened project unmodified.
        project.SetModified(false);
        p.OnProjectOpen(project);
        EXPECT_FALSE(project.IsModified()) << c.loop << c.fadeOut;
    }
}

TEST_F(SimplePageChanges, SectionLabelsTakeTheThemeFontAndTextColour)
{
    CTabSimple& p = Page();
    // Font 2 and colour 52 are the theme entries these labels are expected to use; the loop
    // compares the values the labels really hold.
    const wxFont* font = m_theme.GetFont(2);
    ASSERT_NE(font, nullptr);
    for (const auto& [what, label] : {std::pair{"zone properties", p.Controls().m_txtZoneOpts},
                                      std::pair{"sample properties", p.Controls().m_txtTakeOpts},
                                      std::pair{"select", p.Controls().m_txtSelect}}) {
        ASSERT_NE(label, nullptr) << what;
        // Compares the fonts by value, so the label may hold its own copy.
        EXPECT_EQ(label->GetFont(), *font) << what;
        EXPECT_EQ(label->GetForegroundColour(), Widgets::CTheme::GetColour(52)) << what;
        // Measured in the theme font, not in a font it had before.
        EXPECT_NEAR(label->GetBestSize().x, label->GetTextExtent(label->GetLabelText()).x, 2) << what;
    }
}
