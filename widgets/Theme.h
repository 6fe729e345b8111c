#pragma once
// The process-wide GUI theme: 71 colours, 19 cursors and 5 fonts, each by index. The
// application creates one theme at start-up, after the layouts are registered and the GUI
// scale factor is known; a second theme replaces the first. GUI thread only.
#include <array>
#include <memory>
#include <string>
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/font.h>
#include <wx/image.h>

#include "widgets/logic/ThemeColours.h"

class wxBitmap;

namespace Widgets {

class CTheme {
public:
    static constexpr int kColourCount = CThemeColours::kCount;
    static constexpr int kCursorCount = 19;
    static constexpr int kFontCount = 5;
    // The copy cursors' artwork, at 32 and at 64 pixels.
    static constexpr const char* kCopyCursor = "PNG_CURSOR_COPY";
    static constexpr const char* kCopyCursor2x = "PNG_CURSOR_COPY_2X";

    // Builds the cursors and fonts and becomes the theme (the registry's slot,
    // kivo/app/Services.h), deleting the previous one; the destructor empties the slot.
    CTheme();
    ~CTheme();
    CTheme(const CTheme&) = delete;
    CTheme& operator=(const CTheme&) = delete;

    // The installed theme, or nullptr.
    static CTheme* Get();

    // Entry 0..70 of the colour table; usable without a theme. Outside the range: entry 0.
    static const wxColour& GetColour(int index);
    // Entry 0..18; outside the range: entry 0. Owned by the theme.
    wxCursor* GetCursor(int index) const;
    // Entry 0..4; outside the range: entry 0. Owned by the theme.
    wxFont* GetFont(int index) const;
    // Font 1, the small font.
    wxFont* GetDefaultFont() const { return GetFont(1); }

    // The least contrast of text on its ground (the WCAG ratio for normal text).
    static constexpr double kLegibleContrast = 4.5;
    // text itself where it reads at kLegibleContrast or better on ground; otherwise the
    // nearest table entry that does (text when no entry does).
    static wxColour Readable(const wxColour& text, const wxColour& ground);
    // A disabled text: text as Readable gives it, mixed toward ground as far as it still
    // reads at kLegibleContrast.
    static wxColour Dimmed(const wxColour& text, const wxColour& ground);
    // text mixed toward white or black just enough to read at kLegibleContrast, keeping
    // something of its hue (CThemeColours::Lift).
    static wxColour Lifted(const wxColour& text, const wxColour& ground);
    static wxColour Lighten(const wxColour& colour, double factor);
    static wxColour Darken(const wxColour& colour, double factor);
    static wxImage LoadCursorImage(const wxBitmap& bitmap);

    // The resource the copy cursors were made from (kCopyCursor or kCopyCursor2x).
    const std::string& GetCopyCursorResource() const { return m_copyCursorResource; }

private:
    void CreateCursors();
    void CreateFonts();

    std::array<std::unique_ptr<wxCursor>, kCursorCount> m_cursors;
    std::array<std::unique_ptr<wxFont>, kFontCount> m_fonts;
    std::string m_copyCursorResource;
};

wxColour ToColour(const SRgba& rgba);
SRgba ToRgba(const wxColour& colour);

}  // namespace Widgets
