/*
 * Drives the text edit model with key presses, using a fixed-width measure and an in-memory
 * clipboard in place of a window and the system clipboard. Keys go through Press, which records
 * each text change together with the text at that moment; carets, selections and values are mostly
 * set up by direct calls, which record nothing. The model keeps caret and selection as separate
 * state: a selection runs from a fixed anchor to a moving end, and the caret need not stand at
 * either. Positions count characters, while x values are pixels that start at a left margin of 10.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "MemoryClipboard.h"
#include "widgets/logic/TextEditModel.h"

using Widgets::CTextEditModel;
using Widgets::SKeyPress;
using Key = CTextEditModel::EKey;

namespace {

// Pixels per character; 7 differs from the margin of 10, so mixing up the two shows in the
// results.
constexpr int kCharWidth = 7;

// A model over a fixed-width measure, its clipboard and a count of change notices.
class TextEdit : public ::testing::Test {
protected:
    TextEdit()
    {
        // Entry i holds the width of the first i + 1 characters, not of one character: "abc" gives
        // 7, 14, 21.
        m_model.SetMeasure([](const wxString& text) {
            std::vector<int> widths;
            for (size_t i = 1; i <= text.length(); ++i)
                widths.push_back(int(i) * kCharWidth);
            return widths;
        });
    }
    // One key; counts a change notice as the window would post it.
    CTextEditModel::SKeyResult Press(int keyCode, bool shift = false, bool ctrl = false, int uniChar = -1)
    {
        SKeyPress key;
        key.m_keyCode = keyCode;
        // A negative uniChar means none was given, and the key code then serves as the character
        // too.
        key.m_uniChar = uniChar < 0 ? keyCode : uniChar;
        key.m_shift = shift;
        key.m_ctrl = ctrl;
        // The callback reports changes made while the key is still being handled, and
        // m_textChanged reports one left over at the end. A change must use one of the two ways,
        // or it would be counted twice.
        const auto result = m_model.HandleKey(key, m_clipboard, [this] {
            ++m_notices;
            m_noticed.push_back(m_model.GetValue());
        });
        if (result.m_textChanged) {
            ++m_notices;
            m_noticed.push_back(m_model.GetValue());
        }
        return result;
    }
    // Sends one unmodified press per character, so the filter and the length cap apply as they do
    // to real keys.
    void Type(const char* text)
    {
        for (const char* p = text; *p; ++p)
            Press(*p);
    }

    CTextEditModel m_model;
    WidgetsTest::CMemoryClipboard m_clipboard;
    // SetValue and DeleteSelection do not pass through Press and so leave this count alone.
    int m_notices = 0;
    std::vector<wxString> m_noticed;
};

}  // namespace

TEST(TextEditAllowed, ExactlyTheEightySevenCharacters)
{
    // The subtraction drops the terminating zero. 32 to 126 are 95 printable characters, and the 8
    // refused ones leave 87.
    EXPECT_EQ(sizeof(CTextEditModel::kAllowedCharacters) - 1, 87u);
    const std::string refused = "\"'/:;\\`|";
    int allowed = 0;
    for (int c = 0; c < 256; ++c) {
        const bool printable = c >= 32 && c < 127;
        const bool expected = printable && refused.find(char(c)) == std::string::npos;
        EXPECT_EQ(CTextEditModel::IsAllowed(c), expected) << c;
        allowed += CTextEditModel::IsAllowed(c);
    }
    EXPECT_EQ(allowed, 87);
    // 0x100 + 'a' would turn into 'a' if it were narrowed to a byte before the lookup.
    EXPECT_FALSE(CTextEditModel::IsAllowed(0x100 + 'a'));
    EXPECT_FALSE(CTextEditModel::IsAllowed(-1));
}

TEST_F(TextEdit, TypingInsertsAtTheCaretUpToTheCap)
{
    Type("ac");
    Press(Key::kKeyLeft);
    Type("b");
    EXPECT_EQ(m_model.GetValue(), wxS("abc"));
    EXPECT_EQ(m_model.GetCaret(), 2);
    // The caret stands after two characters: 10 + 2 * 7 = 24.
    EXPECT_EQ(m_model.GetCaretX(), 10 + 2 * kCharWidth);
    // Three typed characters give three notices; the arrow key gives none.
    EXPECT_EQ(m_notices, 3);

    m_model.SetValue(wxString('x', 128));
    m_notices = 0;
    Type("y");
    EXPECT_EQ(m_model.GetValue().length(), 128u);
    EXPECT_EQ(m_notices, 0);
    // With a selection the character replaces it, full or not.
    m_model.SetCaret(3);
    m_model.SetSelection(0, 3);
    Type("y");
    // Three characters go and one comes in, so 128 becomes 126: the y and 125 x.
    EXPECT_EQ(m_model.GetValue(), wxS("y") + wxString('x', 125));
    EXPECT_EQ(m_notices, 1);
    EXPECT_FALSE(m_model.HasSelection());
    // Ctrl with an allowed character is no typing.
    m_notices = 0;
    Press('q', false, true);
    EXPECT_EQ(m_notices, 0);
}

TEST_F(TextEdit, ShiftArrowsSelectFromTheCaretAndCopyCutTakeExactlyThat)
{
    m_model.SetValue(wxS("abc"));
    m_model.SetCaret(2);
    Press(Key::kKeyLeft, true);
    Press(Key::kKeyLeft, true);
    EXPECT_EQ(m_model.GetSelectedText(), wxS("ab"));
    // The anchor stays where the caret stood when Shift was first used, and the end follows the
    // caret to the left, so the end may be smaller than the anchor.
    EXPECT_EQ(m_model.GetAnchor(), 2);
    EXPECT_EQ(m_model.GetEnd(), 0);
    EXPECT_EQ(m_model.GetAnchorX(), 10 + 2 * kCharWidth);
    EXPECT_EQ(m_model.GetEndX(), 10);
    // Past the start nothing moves.
    Press(Key::kKeyLeft, true);
    EXPECT_EQ(m_model.GetSelectedText(), wxS("ab"));
    // Shortcuts arrive in two forms, a letter with the Ctrl flag as here or a control key code as
    // with the cut below, and both have to work.
    Press('C', false, true);
    EXPECT_EQ(m_clipboard.m_text, wxS("ab"));
    EXPECT_EQ(m_model.GetValue(), wxS("abc"));
    EXPECT_EQ(m_notices, 0);
    Press(Key::kKeyCtrlX);
    EXPECT_EQ(m_model.GetValue(), wxS("c"));
    EXPECT_EQ(m_notices, 1);
    EXPECT_EQ(m_noticed.back(), wxS("c"));
    EXPECT_FALSE(m_model.HasSelection());
    EXPECT_EQ(m_model.GetCaret(), 0);
    // Shifting back onto the anchor clears the selection.
    m_model.SetValue(wxS("abc"));
    m_model.SetCaret(1);
    Press(Key::kKeyRight, true);
    Press(Key::kKeyLeft, true);
    EXPECT_FALSE(m_model.HasSelection());
    // Without a selection the answer is 0, which no text position yields, since position 0 lies at
    // x 10.
    EXPECT_EQ(m_model.GetAnchorX(), 0);
}

TEST_F(TextEdit, DeletingAtTheEdgesChangesNothing)
{
    m_model.SetValue(wxS("abc"));
    m_model.MoveCaretToEnd();
    EXPECT_FALSE(Press(Key::kKeyDelete).m_textChanged);
    m_model.SetCaret(0);
    EXPECT_FALSE(Press(Key::kKeyBackspace).m_textChanged);
    EXPECT_EQ(m_notices, 0);
    EXPECT_TRUE(Press(Key::kKeyDelete).m_textChanged);
    EXPECT_EQ(m_model.GetValue(), wxS("bc"));
    m_model.MoveCaretToEnd();
    EXPECT_TRUE(Press(Key::kKeyBackspace).m_textChanged);
    EXPECT_EQ(m_model.GetValue(), wxS("b"));
    EXPECT_EQ(m_model.GetCaret(), 1);
    m_model.SetValue(wxS("abcd"));
    // The anchor lies right of the end; deletion still takes the characters between them, b and c.
    m_model.SetSelection(3, 1);
    EXPECT_TRUE(Press(Key::kKeyBackspace).m_textChanged);
    EXPECT_EQ(m_model.GetValue(), wxS("ad"));
}

TEST_F(TextEdit, SelectionKeysAndKeysThatDoNothing)
{
    m_model.SetValue(wxS("hello"));
    m_model.SetCaret(2);
    // The last three are printable characters outside the allowed set, so they count as unused
    // just like the navigation keys.
    const int nothing[] = {Key::kKeyUp, 317 /* down */, 366 /* page up */, 341 /* F1 */, '/', ':', '"'};
    for (int key : nothing) {
        EXPECT_FALSE(Press(key).m_used) << key;
        EXPECT_FALSE(m_model.HasSelection()) << key;
        EXPECT_EQ(m_model.GetCaret(), 2) << key;
        EXPECT_EQ(m_model.GetValue(), wxS("hello")) << key;
    }
    Press(Key::kKeyUp, true);
    EXPECT_EQ(m_model.GetSelectedText(), wxS("hello"));
    // Selecting the whole text leaves the caret at 2, apart from both ends of the selection.
    EXPECT_EQ(m_model.GetCaret(), 2);
    // Cleared between the shortcuts, so each check shows a selection made by its own key.
    m_model.ClearSelection();
    Press(Key::kKeyCtrlA);
    EXPECT_EQ(m_model.GetSelectedText(), wxS("hello"));
    m_model.ClearSelection();
    Press('A', false, true);
    EXPECT_EQ(m_model.GetSelectedText(), wxS("hello"));
    EXPECT_EQ(m_notices, 0);
}

TEST_F(TextEdit, LeftWithoutShiftClearsAndStepsFromTheCaret)
{
    m_model.SetValue(wxS("abcdef"));
    m_model.SetCaret(4);
    m_model.SetSelection(1, 5);
    Press(Key::kKeyLeft);
    EXPECT_FALSE(m_model.HasSelection());
    // The step starts from the caret: 4 becomes 3, with no jump to the selection's left edge at 1.
    EXPECT_EQ(m_model.GetCaret(), 3);
    m_model.SetSelection(0, 6);
    Press(Key::kKeyRight);
    EXPECT_EQ(m_model.GetCaret(), 4);
    m_model.SetCaret(0);
    // The argument false means left, and -1 reports that the caret could not move.
    EXPECT_EQ(m_model.MoveCaret(false), -1);
    EXPECT_EQ(m_model.GetCaret(), 0);
}

TEST_F(TextEdit, FocusKeysHandTheFocusAwayAndLeaveTheText)
{
    m_model.SetValue(wxS("abc"));
    for (int key : {Key::kKeyReturn, Key::kKeyEscape, Key::kKeyPadEnter}) {
        const auto result = Press(key);
        EXPECT_TRUE(result.m_focusPage) << key;
        EXPECT_FALSE(result.m_textChanged) << key;
    }
    // Tab is left to the window's navigation, which moves the focus to the next control.
    const auto tab = Press(Key::kKeyTab);
    EXPECT_FALSE(tab.m_used);
    EXPECT_FALSE(tab.m_focusPage);
    EXPECT_EQ(m_model.GetValue(), wxS("abc"));
}

TEST_F(TextEdit, HomeAndEndMoveTheCaretAndWithShiftSelect)
{
    struct SCase {
        const char* name;
        std::vector<std::pair<int, bool>> keys;  // key code, Shift
        int caret;
        const char* selected;
    };
    const SCase cases[] = {
        {"Home", {{Key::kKeyHome, false}}, 0, ""},
        {"End", {{Key::kKeyEnd, false}}, 6, ""},
        {"keypad Home and End", {{Key::kKeyPadHome, false}, {Key::kKeyPadEnd, false}}, 6, ""},
        {"Shift+Home", {{Key::kKeyHome, true}}, 0, "abcd"},
        {"Shift+End", {{Key::kKeyEnd, true}}, 6, "ef"},
        {"Shift+End, then Shift+Home from the same anchor", {{Key::kKeyEnd, true}, {Key::kKeyHome, true}}, 0, "abcd"},
        {"Shift+Left, then Shift+Home extends", {{Key::kKeyLeft, true}, {Key::kKeyHome, true}}, 0, "abcd"},
        {"Home clears a selection", {{Key::kKeyEnd, true}, {Key::kKeyHome, false}}, 0, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_model.SetValue(wxS("abcdef"));
        // SetValue keeps a selection that still fits the text, so the one from the previous row
        // has to be cleared here.
        m_model.ClearSelection();
        m_model.SetCaret(4);
        // Each row starts with the caret at 4 in "abcdef". Shift+End and then Shift+Home keep the
        // anchor at 4 while the end goes from 6 to 0, which selects "abcd".
        for (const auto& [code, shift] : c.keys)
            EXPECT_TRUE(Press(code, shift).m_used);
        EXPECT_EQ(m_model.GetCaret(), c.caret);
        EXPECT_EQ(m_model.GetSelectedText(), c.selected);
        EXPECT_EQ(m_model.GetValue(), wxS("abcdef"));
    }
    EXPECT_EQ(m_notices, 0);
}

TEST_F(TextEdit, PasteInsertsOnlyAllowedCharactersEachWithItsNotice)
{
    m_model.SetValue(wxS("ab"));
    m_model.SetCaret(1);
    // The slash, the colon and the control characters are dropped one by one without ending the
    // paste, which leaves x, y, z and 1.
    m_clipboard.m_text = wxS("x/y:z\t\b") + wxString(wxUniChar(22)) + wxS("\r1");
    Press(Key::kKeyCtrlV);
    EXPECT_EQ(m_model.GetValue(), wxS("axyz1b"));
    EXPECT_EQ(m_model.GetCaret(), 5);
    // Listeners see the text grow by one character at a time; a dropped character brings no
    // notice.
    const std::vector<wxString> each{wxS("axb"), wxS("axyb"), wxS("axyzb"), wxS("axyz1b")};
    EXPECT_EQ(m_noticed, each);

    // The cap stops the paste; a selection is replaced first.
    m_noticed.clear();
    // One place is left under the cap of 128, so a goes in and b and c are lost.
    m_model.SetValue(wxString('x', 127));
    m_model.MoveCaretToEnd();
    m_clipboard.m_text = wxS("abc");
    Press('V', false, true);
    EXPECT_EQ(m_model.GetValue(), wxString('x', 127) + wxS("a"));
    EXPECT_EQ(m_noticed.size(), 1u);
    m_model.SetCaret(2);
    m_model.SetSelection(0, 2);
    Press(Key::kKeyCtrlV);
    // Removing two of 128 characters leaves room for two, so a and b go in and c is dropped.
    EXPECT_EQ(m_model.GetValue(), wxS("ab") + wxString('x', 125) + wxS("a"));
    // A clipboard that does not open inserts nothing; one without text neither.
    m_noticed.clear();
    m_clipboard.m_closed = true;
    Press(Key::kKeyCtrlV);
    EXPECT_TRUE(m_noticed.empty());
}

TEST_F(TextEdit, CopyWithoutSelectionOrClipboardDoesNothing)
{
    m_model.SetValue(wxS("abc"));
    Press(Key::kKeyCtrlC);
    // The clipboard must not even be written to, or an empty copy would wipe what it held.
    EXPECT_EQ(m_clipboard.m_sets, 0);
    m_model.SelectAll();
    m_clipboard.m_closed = true;
    // The clipboard refuses, the cut still deletes.
    EXPECT_TRUE(Press(Key::kKeyCtrlX).m_textChanged);
    EXPECT_EQ(m_model.GetValue(), wxS(""));
    EXPECT_TRUE(m_clipboard.m_text.empty());
}

TEST_F(TextEdit, SetValueKeepsCaretAndSelectionClampedToTheText)
{
    m_model.SetValue(wxS("abcdefgh"));
    m_model.SetCaret(6);
    m_model.SetSelection(2, 7);
    m_model.SetValue(wxS("wxyz"));
    // The caret at 6 is pulled back to the new length of 4, and the selection 2 to 7 shrinks to 2
    // to 4.
    EXPECT_EQ(m_model.GetCaret(), 4);
    EXPECT_EQ(m_model.GetCaretX(), 10 + 4 * kCharWidth);
    EXPECT_EQ(m_model.GetSelectedText(), wxS("yz"));
    // Later edits stay inside the text.
    Press(Key::kKeyDelete);
    EXPECT_EQ(m_model.GetValue(), wxS("wx"));
    // Delete removed the selected "yz", and the caret that stood at its far end went to its start.
    EXPECT_EQ(m_model.GetCaret(), 2);
    m_model.SetSelection(1, 2);
    m_model.SetValue(wxS("q"));
    // In a text of length 1 the selection 1 to 2 becomes 1 to 1, and an empty range counts as no
    // selection.
    EXPECT_FALSE(m_model.HasSelection());
    EXPECT_EQ(m_model.GetCaret(), 1);
    // Shorter text with the caret inside it: the caret stays.
    m_model.SetValue(wxS("abc"));
    m_model.SetCaret(1);
    m_model.SetValue(wxS("xy"));
    EXPECT_EQ(m_model.GetCaret(), 1);
    // A position past the end is ignored here, not clamped: clamping would have put the caret at
    // 2.
    m_model.SetCaret(5);
    EXPECT_EQ(m_model.GetCaret(), 1);
}

TEST_F(TextEdit, DeletingTheSelectionMovesACaretThatStoodAtItsFarEnd)
{
    m_model.SetValue(wxS("abcdef"));
    m_model.SetCaret(4);
    m_model.SetSelection(1, 4);
    EXPECT_TRUE(m_model.DeleteSelection());
    EXPECT_EQ(m_model.GetValue(), wxS("aef"));
    // The caret at 4 was the selection's right end, so it moves to the left end, 1.
    EXPECT_EQ(m_model.GetCaret(), 1);
    EXPECT_FALSE(m_model.DeleteSelection());
    // Elsewhere the caret only stays within the new length.
    m_model.SetValue(wxS("abcdef"));
    m_model.SetCaret(6);
    m_model.SetSelection(0, 3);
    m_model.DeleteSelection();
    // "def" has length 3, so the caret comes down from 6 to 3.
    EXPECT_EQ(m_model.GetCaret(), 3);
}

TEST_F(TextEdit, PixelPositions)
{
    m_model.SetValue(wxS("abcd"));
    EXPECT_EQ(m_model.PositionToX(0), 10);
    EXPECT_EQ(m_model.PositionToX(3), 10 + 3 * kCharWidth);
    struct SCase {
        int x;
        int position;
    };
    // Left of the margin 0; inside a character after it; right of the text the end.
    const SCase cases[] = {{-5, 0}, {9, 0}, {10, 1}, {16, 1}, {17, 2}, {30, 3}, {37, 4}, {500, 4}};
    // The answer is the first position whose right edge lies past x. x 16 is 6 pixels into the
    // text, inside the first character, so 1; x 17 is 7 pixels in, where the second character
    // begins, so 2.
    for (const SCase& c : cases)
        EXPECT_EQ(m_model.XToPosition(c.x), c.position) << c.x;
    m_model.SetValue(wxS(""));
    EXPECT_EQ(m_model.XToPosition(100), 0);
    // Without a measure every width is 0.
    CTextEditModel plain;
    plain.SetValue(wxS("abc"));
    EXPECT_EQ(plain.PositionToX(2), 10);
    // With zero widths no character has a right edge past x 10, so the search runs through to the
    // end of the text.
    EXPECT_EQ(plain.XToPosition(10), 3);
}
