/*
 * Checks the theme's colours, cursors, fonts and lifetime, and the defaults of the GUI host.
 * Colours are static and are read without a theme, while cursors and fonts belong to a CTheme
 * object that becomes the current one when constructed. The last test swaps the global
 * wxConfigBase and has to put it back for later tests.
 */
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/settings.h>
#include <wx/sstream.h>

#include "tests/support/FakeGuiHost.h"
#include "widgets/Theme.h"

using Widgets::CTheme;

TEST(Theme, ColoursReachTheToolkitUnchanged)
{
    const std::pair<int, wxColour> probes[] = {
        {13, wxColour(84, 91, 96)},     {17, wxColour(111, 132, 145)}, {21, wxColour(136, 122, 108)},
        {58, wxColour(114, 122, 128)},  {59, wxColour(114, 122, 128)}, {68, wxColour(0, 204, 0)},
        {70, wxColour(153, 0, 0)},      {2, wxColour(241, 241, 241)},
    };
    for (const auto& [index, colour] : probes)
        EXPECT_EQ(CTheme::GetColour(index), colour) << index;
    // Index 71 gives the colour of index 0, the same fallback that cursors and fonts use for
    // indexes outside their range.
    EXPECT_EQ(CTheme::GetColour(71), CTheme::GetColour(0));
    // Channels are multiplied and capped: 200 becomes 240, 250 would become 300 and stops at 255,
    // and 10 becomes 12.
    EXPECT_EQ(CTheme::Lighten(wxColour(200, 250, 10), 1.2), wxColour(240, 255, 12));
}

TEST(Theme, CopyCursorArtworkFollowsTheScale)
{
    WidgetsTest::CScopedHost host;
    const std::pair<double, std::string> cases[] = {
        {1.0, CTheme::kCopyCursor}, {1.25, CTheme::kCopyCursor2x}, {1.5, CTheme::kCopyCursor2x}};
    for (const auto& [scale, resource] : cases) {
        // Set before the theme is built, so a scale read during construction is already the one
        // under test.
        host->m_scale = scale;
        auto theme = std::make_unique<CTheme>();
        EXPECT_EQ(theme->GetCopyCursorResource(), resource) << scale;
        ASSERT_NE(theme->GetCursor(12), nullptr);
        EXPECT_TRUE(theme->GetCursor(12)->IsOk());
        EXPECT_TRUE(theme->GetCursor(13)->IsOk());
        EXPECT_NE(theme->GetCursor(12), theme->GetCursor(13));
    }
}

TEST(Theme, CursorsAndFontsAreOwnedAndRangeChecked)
{
    CTheme theme;
    for (int i = 0; i < CTheme::kCursorCount; ++i)
        EXPECT_TRUE(theme.GetCursor(i) != nullptr && theme.GetCursor(i)->IsOk()) << i;
    // These compare pointers, so the fallback must be the very object at index 0 and not an equal
    // copy.
    EXPECT_EQ(theme.GetCursor(-1), theme.GetCursor(0));
    EXPECT_EQ(theme.GetCursor(19), theme.GetCursor(0));
    EXPECT_EQ(theme.GetFont(5), theme.GetFont(0));
    EXPECT_EQ(theme.GetFont(-3), theme.GetFont(0));
}

TEST(Theme, FontsAreSizedFromTheDefaultGuiFont)
{
    CTheme theme;
    const int normal = wxNORMAL_FONT->GetPointSize();
    // Offsets are used because the default size differs between platforms. With a normal size of 9
    // the fonts are 7, 8, 9, 13 and 17 points.
    const int deltas[CTheme::kFontCount] = {-2, -1, 0, 4, 8};
    for (int i = 0; i < CTheme::kFontCount; ++i)
        EXPECT_EQ(theme.GetFont(i)->GetPointSize(), normal + deltas[i]) << i;
    EXPECT_EQ(theme.GetFont(0)->GetFamily(), wxFONTFAMILY_SWISS);
    EXPECT_EQ(theme.GetDefaultFont(), theme.GetFont(1));
    // Five separate objects.
    for (int i = 0; i < CTheme::kFontCount; ++i)
        for (int j = i + 1; j < CTheme::kFontCount; ++j)
            EXPECT_NE(theme.GetFont(i), theme.GetFont(j));
}

TEST(Theme, ASecondThemeReplacesTheFirst)
{
    // A raw pointer, because constructing the second theme deletes this one and a smart pointer
    // would delete it again. It must not be used after that.
    auto* first = new CTheme;
    EXPECT_EQ(CTheme::Get(), first);
    // The second deletes the first (the sanitizer checks the cursors and fonts go with it).
    auto second = std::make_unique<CTheme>();
    EXPECT_EQ(CTheme::Get(), second.get());
    second.reset();
    EXPECT_EQ(CTheme::Get(), nullptr);
}

TEST(GuiHost, DefaultsAndTheStoredRecordingSettings)
{
    // With a null service installed, the accessors answer from built-in defaults.
    Kivo::TScopedService<Kivo::IGuiHost> none(nullptr);
    EXPECT_EQ(Kivo::GetGuiScale(), 1.0);
    EXPECT_EQ(Kivo::GetGuiHost().GetMainView(), nullptr);
    wxConfigBase* previous = wxConfigBase::Set(nullptr);
    EXPECT_EQ(Kivo::GetGuiHost().GetRecordTrig(), 0);
    EXPECT_FLOAT_EQ(Kivo::GetGuiHost().GetRecordThreshold(), -40.0f);
    {
        wxStringInputStream empty(wxEmptyString);
        // Reading from a string stream keeps this configuration in memory, with no file behind it.
        wxFileConfig config(empty);
        wxConfigBase::Set(&config);
        EXPECT_EQ(Kivo::GetGuiHost().GetRecordTrig(), 0);
        config.Write("/Global/RecordTrig", 1L);
        config.Write("/Global/RecordThreshold", -12.5);
        EXPECT_EQ(Kivo::GetGuiHost().GetRecordTrig(), 1);
        EXPECT_FLOAT_EQ(Kivo::GetGuiHost().GetRecordThreshold(), -12.5f);
        // The configuration lives on the stack, so it is detached before the block ends and the
        // global pointer never refers to a destroyed object.
        wxConfigBase::Set(nullptr);
    }
    wxConfigBase::Set(previous);
}
