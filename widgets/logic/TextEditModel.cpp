/*
 * Edits one line of text and keeps caret, selection and their pixel positions in step with it.
 * HandleKey picks one action per key, and the editing actions share a pattern: change m_text, drop
 * the cached widths with TextChanged, then place the caret again. That order matters, because
 * PlaceCaret measures through Extents, which would otherwise answer for the old text. Positions
 * count the gaps between characters, from 0 to the length.
 */
#include "widgets/logic/TextEditModel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kivo/app/Clipboard.h"

namespace Widgets {

namespace {

using AllowedArray = std::array<char, sizeof(CTextEditModel::kAllowedCharacters) - 1>;

// Copies the allowed characters without their closing zero and sorts them once, on the first call,
// because the binary search in IsAllowed needs them in order.
const AllowedArray& SortedAllowed()
{
    static const AllowedArray sorted = [] {
        AllowedArray chars{};
        std::memcpy(chars.data(), CTextEditModel::kAllowedCharacters, chars.size());
        std::sort(chars.begin(), chars.end());
        return chars;
    }();
    return sorted;
}

}  // namespace

CTextEditModel::CTextEditModel() = default;

bool CTextEditModel::IsAllowed(int character)
{
    // Must come before the cast to char, which would fold larger codes onto ASCII: 321 would pass
    // as 65, 'A'.
    if (character < 0 || character > 127)
        return false;
    const AllowedArray& sorted = SortedAllowed();
    return std::binary_search(sorted.begin(), sorted.end(), static_cast<char>(character));
}

bool CTextEditModel::IsFocusKey(int keyCode)
{
    return keyCode == kKeyReturn || keyCode == kKeyEscape || keyCode == kKeyPadEnter;
}

// The stored x positions came from the previous measure, so caret and selection ends are all
// computed again once the cache is dropped.
void CTextEditModel::SetMeasure(MeasureFn measure)
{
    m_measure = std::move(measure);
    TextChanged();
    m_caretX = PositionToX(m_caret);
    if (m_selection) {
        m_anchorX = PositionToX(m_anchor);
        m_endX = PositionToX(m_end);
    }
}

const std::vector<int>& CTextEditModel::Extents() const
{
    if (!m_extentsValid) {
        m_extents = m_measure ? m_measure(m_text) : std::vector<int>(m_text.length(), 0);
        // A measure that answers fewer widths leaves the rest at the last one.
        m_extents.resize(m_text.length(), m_extents.empty() ? 0 : m_extents.back());
        m_extentsValid = true;
    }
    return m_extents;
}

int CTextEditModel::PositionToX(int n) const
{
    n = std::clamp(n, 0, int(m_text.length()));
    // Entry n - 1 holds the width of the first n characters. Position 0 never reaches Extents, so
    // an empty text is not indexed.
    return kTextMargin + (n == 0 ? 0 : Extents()[n - 1]);
}

int CTextEditModel::XToPosition(int x) const
{
    const int length = int(m_text.length());
    if (x < kTextMargin || length == 0)
        return 0;
    const std::vector<int>& extents = Extents();
    // With widths 8, 16, 24 and the margin of 10, x = 12 gives 1, x = 20 gives 2 and x = 40 falls
    // through to the length, 3.
    for (int n = 1; n < length; ++n) {
        if (x < kTextMargin + extents[n - 1])
            return n;
    }
    return length;
}

void CTextEditModel::SetValue(const wxString& text)
{
    m_text = text;
    TextChanged();
    const int length = int(m_text.length());
    // Goes through SetSelection to measure the ends again in the new text. When both ends clamp to
    // the same position, the selection disappears.
    if (m_selection) {
        const int anchor = std::min(m_anchor, length);
        const int end = std::min(m_end, length);
        SetSelection(anchor, end);
    }
    PlaceCaret(std::min(m_caret, length));
}

// Does no range check: callers pass an index from 0 to the length, after any text change has been
// announced with TextChanged.
void CTextEditModel::PlaceCaret(int index)
{
    m_caret = index;
    m_caretX = PositionToX(index);
}

void CTextEditModel::SetCaret(int index)
{
    if (index >= 0 && index <= int(m_text.length()))
        PlaceCaret(index);
}

int CTextEditModel::MoveCaret(bool right)
{
    const int target = m_caret + (right ? 1 : -1);
    if (target < 0 || target > int(m_text.length()))
        return -1;
    PlaceCaret(target);
    return m_caretX;
}

int CTextEditModel::ExtendSelection(bool right)
{
    const int target = m_caret + (right ? 1 : -1);
    if (target < 0 || target > int(m_text.length()))
        return -1;
    // A new selection is anchored where the caret stands before the step. From caret 3, right,
    // right, left, left gives the ends 4, 5, 4 and 3; the last equals the anchor and clears the
    // selection.
    SetSelection(m_selection ? m_anchor : m_caret, target);
    PlaceCaret(target);
    return m_caretX;
}

void CTextEditModel::MoveCaretTo(int target, bool extend)
{
    if (target < 0 || target > int(m_text.length()))
        return;
    if (extend)
        SetSelection(m_selection ? m_anchor : m_caret, target);
    else
        ClearSelection();
    PlaceCaret(target);
}

void CTextEditModel::SetSelection(int anchor, int end)
{
    if (anchor == end) {
        ClearSelection();
        return;
    }
    // The anchor may lie right of the end, which keeps the direction of the selection; code that
    // cuts text takes the smaller and larger of the two.
    m_anchor = anchor;
    m_end = end;
    m_anchorX = PositionToX(anchor);
    m_endX = PositionToX(end);
    m_selection = true;
}

void CTextEditModel::ClearSelection()
{
    m_selection = false;
    m_anchor = m_end = m_anchorX = m_endX = 0;
}

wxString CTextEditModel::GetSelectedText() const
{
    if (!m_selection)
        return wxString();
    const int from = std::min(m_anchor, m_end);
    const int to = std::max(m_anchor, m_end);
    return m_text.Mid(from, to - from);
}

bool CTextEditModel::DeleteSelection()
{
    if (!m_selection || m_anchor == m_end)
        return false;
    const int from = std::min(m_anchor, m_end);
    const int to = std::max(m_anchor, m_end);
    m_text.erase(from, to - from);
    TextChanged();
    ClearSelection();
    // After selecting 1 to 4 rightward the caret is at 4 and moves to 1; after a leftward
    // selection it is already there. SelectAll leaves the caret where it was, so the clamp below
    // brings it back inside the shortened text. That second call also refreshes the caret's x.
    if (m_caret == to)
        PlaceCaret(from);
    PlaceCaret(std::min(m_caret, int(m_text.length())));
    return true;
}

bool CTextEditModel::InsertChar(wxUniChar character)
{
    // Deleting first makes room, so typing over a selection works even in a text of 128
    // characters. A false answer therefore means a full text with nothing selected, and nothing
    // has changed.
    DeleteSelection();
    if (int(m_text.length()) >= kMaxLength)
        return false;
    m_text.insert(m_caret, 1, character);
    TextChanged();
    PlaceCaret(m_caret + 1);
    return true;
}

bool CTextEditModel::DeleteBackward()
{
    if (m_selection)
        return DeleteSelection();
    if (m_caret == 0)
        return false;
    m_text.erase(m_caret - 1, 1);
    TextChanged();
    PlaceCaret(m_caret - 1);
    return true;
}

bool CTextEditModel::DeleteForward()
{
    if (m_selection)
        return DeleteSelection();
    if (m_caret >= int(m_text.length()))
        return false;
    m_text.erase(m_caret, 1);
    TextChanged();
    // The index stays the same; the call measures its x again over the changed text.
    PlaceCaret(m_caret);
    return true;
}

void CTextEditModel::Copy(Kivo::IClipboard& clipboard) const
{
    const wxString selected = GetSelectedText();
    // Without a selection the clipboard keeps what it holds.
    if (!selected.empty())
        clipboard.SetText(selected);
}

bool CTextEditModel::Cut(Kivo::IClipboard& clipboard)
{
    Copy(clipboard);
    return DeleteSelection();
}

void CTextEditModel::Paste(Kivo::IClipboard& clipboard, const std::function<void()>& onInsert)
{
    wxString pasted;
    clipboard.GetText(pasted);
    for (const wxUniChar c : pasted) {
        if (!IsAllowed(int(c.GetValue())))
            continue;
        // While a selection exists the cap does not stop the paste, because the first inserted
        // character replaces the selection and frees its space. Later characters follow at the
        // caret.
        if (!m_selection && int(m_text.length()) >= kMaxLength)
            return;
        if (InsertChar(c) && onInsert)
            onInsert();
    }
}

void CTextEditModel::MoveLeftRight(const SKeyPress& key)
{
    const bool right = key.m_keyCode == kKeyRight;
    if (key.m_shift) {
        ExtendSelection(right);
    } else {
        // A plain arrow moves one step from the caret, not to the edge of the selection it clears.
        ClearSelection();
        MoveCaret(right);
    }
}

CTextEditModel::SKeyResult CTextEditModel::HandleKey(const SKeyPress& key, Kivo::IClipboard& clipboard,
                                                     const std::function<void()>& onPasted)
{
    SKeyResult result;
    result.m_used = true;
    const int code = key.m_keyCode;
    // Matches a shortcut in either form: the control code itself (1 for Ctrl+A), whatever m_ctrl
    // says, or the capital letter's code with m_ctrl set.
    const auto ctrlKey = [&](int control, int letter) { return code == control || (code == letter && key.m_ctrl); };
    // Tested first, so a printable character wins over the key codes below. Excluding Ctrl keeps
    // Ctrl+A from typing a letter. A row that applies counts as used even if it changes nothing,
    // such as Backspace at position 0.
    if (IsAllowed(key.m_uniChar) && !key.m_ctrl) {
        result.m_textChanged = InsertChar(wxUniChar(key.m_uniChar));
    } else if (code == kKeyDelete) {
        result.m_textChanged = DeleteForward();
    } else if (code == kKeyBackspace) {
        result.m_textChanged = DeleteBackward();
    } else if (IsFocusKey(code)) {
        result.m_focusPage = true;
    } else if (code == kKeyLeft || code == kKeyRight) {
        MoveLeftRight(key);
    } else if (code == kKeyHome || code == kKeyPadHome || code == kKeyEnd || code == kKeyPadEnd) {
        MoveCaretTo(code == kKeyHome || code == kKeyPadHome ? 0 : int(m_text.length()), key.m_shift);
    } else if (code == kKeyUp && key.m_shift) {
        SelectAll();
    } else if (ctrlKey(kKeyCtrlA, 'A')) {
        SelectAll();
    } else if (ctrlKey(kKeyCtrlC, 'C')) {
        Copy(clipboard);
    } else if (ctrlKey(kKeyCtrlX, 'X')) {
        result.m_textChanged = Cut(clipboard);
    } else if (ctrlKey(kKeyCtrlV, 'V')) {
        Paste(clipboard, onPasted);
    } else {
        result.m_used = false;
    }
    return result;
}

}  // namespace Widgets
