#pragma once
// A small project, a uniform key layout and drawing into a bitmap, for the strips above the
// keyboard.
#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "project/Note.h"
#include "project/ParamIds.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "tests/project/ProjectFixture.h"
#include "tests/src/panel/strips/UniformKeyLayout.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Theme.h"

namespace VaskTest {

class CStripFixture : public ProjectTest::CProjectFixture {
protected:
    CStripFixture() { m_frame->Show(); }
    ~CStripFixture() override
    {
        // The windows go now, before the key layout they read.
        m_frame->DestroyChildren();
        m_frame->Destroy();
    }

    // A bitmap of w × h cleared to colour, drawn by draw.
    static wxBitmap Draw(int w, int h, const std::function<void(wxDC&)>& draw, const wxColour& colour = *wxRED)
    {
        wxBitmap bitmap(w, h, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(colour));
        dc.Clear();
        draw(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }
    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    Widgets::CTheme m_theme;
    CUniformKeyLayout m_keys;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, "strips", wxPoint(0, 0), wxSize(900, 300));
};

}  // namespace VaskTest
