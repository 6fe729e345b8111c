#pragma once
// Drawing into a bitmap through a memory device context, with the theme, the text
// measurer of the GUI and a host of scale 1 installed.
#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "src/panel/graph/TextMeasureDc.h"
#include "tests/src/panel/graph/core/FakeHost.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/FakeGuiHost.h"
#include "widgets/Theme.h"

namespace VaskTest {

class CDrawFixture : public ::testing::Test {
protected:
    // A fresh bitmap cleared to background, drawn by draw.
    wxBitmap Draw(const std::function<void(wxDC&)>& draw, const wxColour& background = *wxBLACK, int width = 600,
                  int height = 400)
    {
        wxBitmap bitmap(width, height, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        draw(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }
    static int CountPixels(const wxBitmap& bitmap, const wxRect& area, const std::function<bool(const wxColour&)>& test)
    {
        const wxImage image = bitmap.ConvertToImage();
        int n = 0;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                n += test(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) ? 1 : 0;
        return n;
    }
    // The strongest contrast of any pixel of area against ground: where a glyph covers a
    // whole pixel, the text colour itself.
    static double StrongestContrast(const wxBitmap& bitmap, const wxRect& area, const wxColour& ground)
    {
        const wxImage image = bitmap.ConvertToImage();
        double best = 1.0;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                best = std::max(best, Widgets::CThemeColours::Contrast(
                                          Widgets::ToRgba(wxColour(image.GetRed(x, y), image.GetGreen(x, y),
                                                                   image.GetBlue(x, y))),
                                          Widgets::ToRgba(ground)));
        return best;
    }
    static std::function<bool(const wxColour&)> Not(const wxColour& c)
    {
        return [c](const wxColour& p) { return !VaskTest::ColourNear(p, c, 0); };
    }

    Widgets::CTheme m_theme;
    WidgetsTest::CScopedHost m_host;
    Plot::CDcTextMeasure m_measure;
    Kivo::TScopedService<Plot::ITextMeasure> m_measureGuard{m_measure};
    CFakeHost m_plot{0, 1000};
};

}  // namespace VaskTest
