#pragma once
// The one-line text editor without a window: the text, the caret and the selection (anchor
// and end are caret positions, never characters), the allowed characters and the length
// cap, the key table, the clipboard operations and the pixel positions of the caret over a
// measuring function that the window supplies. GUI thread only.
#include <functional>
#include <vector>
#include <wx/string.h>

namespace Kivo {
class IClipboard;
}

namespace Widgets {

// One character event: key code, Unicode character and the two modifiers that matter.
struct SKeyPress {
    int m_keyCode = 0;
    int m_uniChar = 0;
    bool m_ctrl = false;
    bool m_shift = false;
};

class CTextEditModel {
public:
    static constexpr int kMaxLength = 128;
    static constexpr int kTextMargin = 10;
    // Printable ASCII without " ' / : ; \ ` |.
    static constexpr char kAllowedCharacters[] =
        " !#$%&()*+,-.0123456789<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_abcdefghijklmnopqrstuvwxyz{}~";

    // Key codes of the key table.
    enum EKey {
        kKeyCtrlA = 1,
        kKeyCtrlC = 3,
        kKeyBackspace = 8,
        kKeyTab = 9,
        kKeyReturn = 13,
        kKeyCtrlV = 22,
        kKeyCtrlX = 24,
        kKeyEscape = 27,
        kKeyDelete = 127,
        kKeyEnd = 312,
        kKeyHome = 313,
        kKeyLeft = 314,
        kKeyUp = 315,
        kKeyRight = 316,
        kKeyPadEnter = 370,
        kKeyPadHome = 375,
        kKeyPadEnd = 382
    };

    struct SKeyResult {
        bool m_textChanged = false;  // post one change notice
        bool m_focusPage = false;    // the key hands the focus to the current page
        bool m_used = false;         // a row of the key table applied
    };

    // The widths of the text's first 1, 2, ... n characters, in pixels.
    using MeasureFn = std::function<std::vector<int>(const wxString&)>;

    CTextEditModel();

    static bool IsAllowed(int character);
    // Return, Escape and keypad Enter: keys that end the editing.
    static bool IsFocusKey(int keyCode);

    // Until set, every character is 0 pixels wide.
    void SetMeasure(MeasureFn measure);

    const wxString& GetValue() const { return m_text; }
    // Replaces the text; the caret and the selection stay where they were, clamped to the
    // new length.
    void SetValue(const wxString& text);

    int GetCaret() const { return m_caret; }
    int GetCaretX() const { return m_caretX; }
    bool HasSelection() const { return m_selection; }
    int GetAnchor() const { return m_anchor; }
    int GetEnd() const { return m_end; }
    int GetAnchorX() const { return m_anchorX; }
    int GetEndX() const { return m_endX; }

    // Ignored past the end of the text.
    void SetCaret(int index);
    void MoveCaretToEnd() { SetCaret(int(m_text.length())); }
    // One step; the new caret x, or -1 when the step would leave the text.
    int MoveCaret(bool right);
    // The Shift+Left / Shift+Right rule; the new caret x or -1.
    int ExtendSelection(bool right);
    // The caret to target (ignored past the end); with extend, the selection runs from its
    // anchor (from the caret without one) to target, else it is cleared.
    void MoveCaretTo(int target, bool extend);
    // Deletes an active selection, then inserts at the caret below the cap (any
    // character); answers whether it inserted.
    bool InsertChar(wxUniChar character);
    bool DeleteBackward();
    bool DeleteForward();
    bool DeleteSelection();
    wxString GetSelectedText() const;
    // a == b clears the selection.
    void SetSelection(int anchor, int end);
    void ClearSelection();
    void SelectAll() { SetSelection(0, int(m_text.length())); }

    void Copy(Kivo::IClipboard& clipboard) const;
    // Copies, then deletes the selection; answers whether text was removed.
    bool Cut(Kivo::IClipboard& clipboard);
    // Inserts the clipboard's allowed characters in order up to the cap, skipping every
    // other one (control characters never act as keys here); calls onInsert after each.
    void Paste(Kivo::IClipboard& clipboard, const std::function<void()>& onInsert);

    // One row of the key table, the first that applies. A paste reports its characters
    // through onPasted, not in the result. Tab is no key of the field: it moves the focus on.
    SKeyResult HandleKey(const SKeyPress& key, Kivo::IClipboard& clipboard, const std::function<void()>& onPasted);

    // Text margin + width of the first n characters.
    int PositionToX(int n) const;
    // 0 left of the margin or for an empty text; else the first n (1 to length - 1) with x
    // left of the end of character n - 1, or the length: a click inside a character puts
    // the caret after it.
    int XToPosition(int x) const;

private:
    const std::vector<int>& Extents() const;
    void TextChanged() { m_extentsValid = false; }
    void PlaceCaret(int index);
    void MoveLeftRight(const SKeyPress& key);

    wxString m_text;
    int m_caret = 0;
    int m_caretX = 0;
    bool m_selection = false;
    int m_anchor = 0;
    int m_end = 0;
    int m_anchorX = 0;
    int m_endX = 0;
    MeasureFn m_measure;
    mutable std::vector<int> m_extents;
    mutable bool m_extentsValid = false;
};

}  // namespace Widgets
