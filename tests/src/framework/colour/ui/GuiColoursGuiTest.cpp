// The toolkit forms of the fixed colours, and the theme's release at exit.
#include <gtest/gtest.h>

#include "kivo/app/AppExit.h"
#include "src/framework/colour/ui/GuiColours.h"
#include "widgets/Theme.h"

namespace {

using GuiColours::EBrushStyle;
using GuiColours::EPenStyle;

TEST(GuiColoursGuiTest, PensAndBrushes)
{
    const GuiColours::SRgba orange{234, 136, 54, 255};
    // SolidPen is given only a colour; the width of 1 and the solid style come from the function.
    const wxPen solid = GuiColours::ToPen(GuiColours::SolidPen(orange));
    EXPECT_EQ(solid.GetColour(), wxColour(234, 136, 54));
    EXPECT_EQ(solid.GetWidth(), 1);
    EXPECT_EQ(solid.GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(GuiColours::ToPen(GuiColours::TransparentPen(2)).GetStyle(), wxPENSTYLE_TRANSPARENT);
    // An empty description becomes an invalid wxPen, not a default black one, so callers can test
    // it with IsOk.
    EXPECT_FALSE(GuiColours::ToPen({}).IsOk());
    EXPECT_EQ(GuiColours::ToPen({orange, 1, EPenStyle::kDot}).GetStyle(), wxPENSTYLE_DOT);
    EXPECT_EQ(GuiColours::ToBrush(GuiColours::SolidBrush(orange)).GetColour(), wxColour(234, 136, 54));
    // The two hatch names have to map to the same direction; wx has a separate style for the
    // opposite diagonal.
    EXPECT_EQ(GuiColours::ToBrush({orange, EBrushStyle::kForwardDiagonalHatch}).GetStyle(),
              wxBRUSHSTYLE_FDIAGONAL_HATCH);
    EXPECT_EQ(GuiColours::ToColour(GuiColours::CurveColour(5)), wxColour(172, 183, 192));
}

TEST(GuiColoursGuiTest, ThemeIsReleasedAtExit)
{
    GuiColours::InitGuiColours();
    // A repeated call must do no harm: the release below still has to work.
    GuiColours::InitGuiColours();
    // The pointer is not kept, because the new theme makes itself available through Get and is
    // released by the exit hook.
    new Widgets::CTheme();
    ASSERT_NE(Widgets::CTheme::Get(), nullptr);
    Kivo::CAppExit::RunAll();
    EXPECT_EQ(Widgets::CTheme::Get(), nullptr);
    // Without a theme the hook has nothing to release.
    Kivo::CAppExit::RunAll();
}

}  // namespace
