/*
 * Serves the GUI's colours, cursors and fonts by index. The colours live in a table that needs no
 * theme object, while cursors and fonts belong to the CTheme held in the service slot. Its
 * constructor takes the slot first and then builds the cursors from the GUI scale and the fonts
 * from the default GUI font, so both must be settled by then. The contrast helpers convert to
 * SRgba, let CThemeColours calculate and convert back.
 */
#include "widgets/Theme.h"

#include <wx/bitmap.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include "kivo/app/GuiHost.h"
#include "kivo/app/Services.h"
#include "resources/Resources.h"

namespace Widgets {

namespace {

// Built on the first call and kept until the program ends, so the references GetColour hands out
// outlive a replaced theme.
const std::array<wxColour, CTheme::kColourCount>& ColourTable()
{
    static const std::array<wxColour, CTheme::kColourCount> table = [] {
        std::array<wxColour, CTheme::kColourCount> colours;
        for (int i = 0; i < CTheme::kColourCount; ++i)
            colours[i] = ToColour(CThemeColours::Get(i));
        return colours;
    }();
    return table;
}

// The stock cursor of each entry; entries 12 and 13 (the copy cursors) are images.
constexpr std::array<wxStockCursor, CTheme::kCursorCount> kStockCursors = {
    wxCURSOR_ARROW,  wxCURSOR_ARROW,  wxCURSOR_ARROW,  wxCURSOR_IBEAM,     wxCURSOR_SIZEWE,
    wxCURSOR_SIZENESW, wxCURSOR_SIZENS, wxCURSOR_HAND, wxCURSOR_HAND,      wxCURSOR_SIZEWE,
    wxCURSOR_SIZEWE, wxCURSOR_SIZEWE, wxCURSOR_NONE,   wxCURSOR_NONE,      wxCURSOR_NO_ENTRY,
    wxCURSOR_MAGNIFIER, wxCURSOR_IBEAM, wxCURSOR_SIZENS, wxCURSOR_SIZENS,
};

wxBitmap LoadPngResource(const std::string& name)
{
    const Resources::SResource* resource = Resources::Find("cursors/" + name + ".png");
    if (resource == nullptr)
        return wxBitmap();
    // The stream reads the resource's bytes in place, so they must stay valid until the image is
    // decoded.
    wxMemoryInputStream stream(resource->m_data, resource->m_size);
    wxImage image(stream, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

}  // namespace

wxColour ToColour(const SRgba& rgba) { return wxColour(rgba.m_r, rgba.m_g, rgba.m_b, rgba.m_a); }

SRgba ToRgba(const wxColour& colour) { return {colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()}; }

CTheme::CTheme()
{
    // Taking the slot before the delete matters: the old theme's destructor then finds its
    // successor there and leaves the slot alone. Because of this delete, a theme that may be
    // replaced must come from new.
    CTheme* previous = Kivo::TService<CTheme>::Install(this);
    if (previous != nullptr && previous != this)
        delete previous;
    CreateCursors();
    CreateFonts();
}

CTheme::~CTheme()
{
    if (Kivo::TService<CTheme>::Get() == this)
        Kivo::TService<CTheme>::Install(nullptr);
}

CTheme* CTheme::Get() { return Kivo::TService<CTheme>::Get(); }

const wxColour& CTheme::GetColour(int index)
{
    return ColourTable()[index >= 0 && index < kColourCount ? index : 0];
}

wxCursor* CTheme::GetCursor(int index) const
{
    return m_cursors[index >= 0 && index < kCursorCount ? index : 0].get();
}

wxFont* CTheme::GetFont(int index) const { return m_fonts[index >= 0 && index < kFontCount ? index : 0].get(); }

wxColour CTheme::Readable(const wxColour& text, const wxColour& ground)
{
    const SRgba t = ToRgba(text);
    const SRgba g = ToRgba(ground);
    if (CThemeColours::Contrast(t, g) >= kLegibleContrast)
        return text;
    // A negative index means that no table entry reaches the contrast, and the text keeps its own
    // colour.
    const int index = CThemeColours::NearestLegible(t, g, kLegibleContrast);
    return index < 0 ? text : GetColour(index);
}

wxColour CTheme::Dimmed(const wxColour& text, const wxColour& ground)
{
    return ToColour(CThemeColours::Dim(ToRgba(Readable(text, ground)), ToRgba(ground), kLegibleContrast));
}

wxColour CTheme::Lifted(const wxColour& text, const wxColour& ground)
{
    return ToColour(CThemeColours::Lift(ToRgba(text), ToRgba(ground), kLegibleContrast));
}

wxColour CTheme::Lighten(const wxColour& colour, double factor)
{
    return ToColour(CThemeColours::Lighten(ToRgba(colour), factor));
}

wxColour CTheme::Darken(const wxColour& colour, double factor)
{
    return ToColour(CThemeColours::Darken(ToRgba(colour), factor));
}

wxImage CTheme::LoadCursorImage(const wxBitmap& bitmap) { return bitmap.ConvertToImage(); }

void CTheme::CreateCursors()
{
    for (auto& cursor : m_cursors)
        cursor.reset();
    // Entries marked wxCURSOR_NONE stay null here; the loop over 12 and 13 below fills them.
    for (int i = 0; i < kCursorCount; ++i) {
        if (kStockCursors[i] != wxCURSOR_NONE)
            m_cursors[i] = std::make_unique<wxCursor>(kStockCursors[i]);
    }
    // A scale of exactly 1.0 takes the small artwork, and anything above it, such as 1.25, the
    // large.
    m_copyCursorResource = Kivo::GetGuiScale() > 1.0 ? kCopyCursor2x : kCopyCursor;
    const wxBitmap bitmap = LoadPngResource(m_copyCursorResource);
    for (int i : {12, 13}) {
        // No hot-spot options: the hot spot is the image's top-left corner.
        const wxImage image = LoadCursorImage(bitmap);
        // The arrow stands in for an image that did not load, so GetCursor has an object to return
        // for these entries too.
        m_cursors[i] = image.IsOk() ? std::make_unique<wxCursor>(image) : std::make_unique<wxCursor>(wxCURSOR_ARROW);
    }
}

void CTheme::CreateFonts()
{
    // The default GUI font, and the small font: one point less, in the swiss family.
    const wxFont normal = *wxNORMAL_FONT;
    wxFont small(wxFontInfo(normal.GetPointSize() - 1).Family(wxFONTFAMILY_SWISS));
    // Point sizes to add to the base font, which is the small font for entries 0 and 1 and the
    // normal font for the rest. With a normal font of 9 points the small one has 8, and the five
    // entries come out at 7, 8, 9, 13 and 17.
    const int deltas[kFontCount] = {-1, 0, 0, 4, 8};
    for (int i = 0; i < kFontCount; ++i) {
        wxFont font = i < 2 ? small : normal;
        if (deltas[i] != 0)
            font.SetPointSize(font.GetPointSize() + deltas[i]);
        m_fonts[i] = std::make_unique<wxFont>(font);
    }
}

}  // namespace Widgets
