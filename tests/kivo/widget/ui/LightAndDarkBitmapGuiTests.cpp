/*
 * Checks that a bitmap control given a solid white and a solid black image shows the white one,
 * both at first and after a system colour change event, telling the two apart by the red value of
 * one pixel (255 against 0).
 */
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "kivo/widget/ui/LightAndDarkBitmap.h"

using Kivo::Widget::CLightAndDarkBitmap;

namespace {
wxBitmap Solid(const wxColour& colour)
{
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}
}  // namespace

TEST(LightAndDarkBitmap, AlwaysShowsTheLightBundle)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bitmap"));
    auto* bitmap = new CLightAndDarkBitmap(frame, Solid(*wxWHITE), Solid(*wxBLACK));
    EXPECT_EQ(bitmap->GetName(), "staticBitmap");
    auto shown = [bitmap] { return bitmap->GetBitmap().ConvertToImage().GetRed(4, 4); };
    EXPECT_EQ(shown(), 255);
    wxSysColourChangedEvent event;
    event.SetEventObject(bitmap);
    bitmap->ProcessWindowEvent(event);
    EXPECT_EQ(shown(), 255);
    frame->Destroy();
}
