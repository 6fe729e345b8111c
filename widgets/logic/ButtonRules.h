#pragma once
// The small decisions of the buttons, kept apart from their windows: the check box's click,
// the three-way selector's segment by child id, the toolbar button's look, the combo box's
// text fitting and the keys a focused widget takes.
#include <cstdint>
#include <vector>
#include <wx/string.h>

namespace Widgets {

// The fixed child ids of the composite button panels (segments; icon and caption).
constexpr int kFirstPartId = 30510;
constexpr int kLastPartId = 30512;

// A click checks a mixed box, otherwise flips it.
inline bool CheckBoxAfterClick(bool checked, bool mixed) { return mixed || !checked; }

// 0, 1 or 2 for the segment ids 30510..30512; 3 for any other id.
inline int SegmentForId(int id) { return id >= kFirstPartId && id <= kLastPartId ? id - kFirstPartId : 3; }

struct SToolbarFlags {
    bool m_active = false;
    bool m_hoverTracking = true;
    bool m_highlighted = false;
    bool m_pressed = false;
    bool m_panelHover = false;
    bool m_labelHover = false;
    bool m_iconHover = false;
};

enum class EToolbarLook { kUnchanged, kNormal, kHighlight };

// Inactive: unchanged. Tracking hover: highlighted, or hovered anywhere while not pressed.
// Otherwise exactly the highlight flag.
EToolbarLook ToolbarLook(const SToolbarFlags& flags);

// The combo box's fitting: while width(text) + 10 > limit the last character goes, at most
// 1000 times; no ellipsis. measure(text) answers a width in pixels.
template <class Measure>
wxString FitComboText(wxString text, int limit, Measure measure)
{
    for (int i = 0; i < 1000 && !text.empty() && measure(text) + 10 > limit; ++i)
        text.RemoveLast();
    return text;
}

// The same cut from one measuring pass: prefixWidths[i] is the width of the first i + 1
// characters.
wxString FitComboTextByPrefixes(const wxString& text, int limit, const std::vector<int>& prefixWidths);

// What a widget does with the keys it gets while it holds the keyboard focus.
enum class EKeyRole {
    kNone,    // takes no key: every key goes on to the page and the frame
    kButton,  // Space, Return and the keypad's Enter press it
    kToggle,  // Space flips it (a toggle or check box)
    kList,    // Space or Alt+Down opens its list (a combo box)
};

// Whether the key (a toolkit key code, WXK_*) with the held modifiers (wxMOD_* flags) clicks
// a focused widget of role, as GTK's own controls take it. Keys held with other modifiers
// go on, so that Ctrl+Space and Shift+Return stay the page's and the frame's.
bool KeyClicks(EKeyRole role, int keyCode, int modifiers);

}  // namespace Widgets
