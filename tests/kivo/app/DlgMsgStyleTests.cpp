/*
 * Feeds style words to ResolveDlgMsgStyle and checks the layout it returns: which of the four
 * buttons appear, which icon, and which ids answer Enter, Escape and first focus.
 * DlgMsgCloseAnswer is then given the resolved style, because resolving may have added wxOK. The
 * button order is OK, Yes, No, Cancel throughout.
 */
#include <gtest/gtest.h>

#include <wx/defs.h>

#include "kivo/app/DlgMsgStyle.h"

using namespace Kivo;

TEST(DlgMsgStyle, ButtonsIconsAndIds)
{
    struct SCase {
        long style;
        std::array<bool, 4> buttons;
        const char* art;
        int affirmative, escape, focus, close;
    };
    // Rows with several icon bits show the precedence: warning beats error (0x300), error beats
    // information and question (0xE00), information beats question (0xC00). An id of -1 means
    // none: a lone OK has no escape id, and focus is set only where Yes and No appear.
    const SCase cases[] = {
        {0, {true, false, false, false}, "", 22222, -1, -1, wxID_OK},
        {0x41A, {false, true, true, true}, "wxART_QUESTION", 22223, 22225, 22223, wxID_CANCEL},
        {0x300 | wxOK, {true, false, false, false}, "wxART_WARNING", 22222, -1, -1, wxID_OK},
        {0x8, {false, true, true, false}, "", 22223, 22224, 22223, wxID_NO},
        {0x2 | wxNO_DEFAULT, {false, true, true, false}, "", 22223, 22224, 22224, wxID_NO},
        {0xE00, {true, false, false, false}, "wxART_ERROR", 22222, -1, -1, wxID_OK},
        {0xC00 | wxOK | wxCANCEL, {true, false, false, true}, "wxART_INFORMATION", 22222, 22225, -1, wxID_CANCEL},
    };
    for (const SCase& c : cases) {
        const SDlgMsgLayout layout = ResolveDlgMsgStyle(c.style);
        EXPECT_EQ(layout.m_buttons, c.buttons) << std::hex << c.style;
        EXPECT_EQ(layout.m_artId, c.art) << std::hex << c.style;
        EXPECT_EQ(layout.m_affirmativeId, c.affirmative) << std::hex << c.style;
        EXPECT_EQ(layout.m_escapeId, c.escape) << std::hex << c.style;
        EXPECT_EQ(layout.m_focusId, c.focus) << std::hex << c.style;
        EXPECT_EQ(DlgMsgCloseAnswer(layout.m_style), c.close) << std::hex << c.style;
    }
}

TEST(DlgMsgStyle, OkIsAddedOnlyWhenNoButtonIsAskedFor)
{
    EXPECT_EQ(ResolveDlgMsgStyle(wxICON_WARNING).m_style, wxICON_WARNING | wxOK);
    EXPECT_EQ(ResolveDlgMsgStyle(wxCANCEL).m_style, wxCANCEL);
}

TEST(DlgMsgStyle, HasButtonOutsideTheRangeIsFalse)
{
    const long all = wxOK | wxYES | wxNO | wxCANCEL;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(DlgMsgHasButton(all, i));
    EXPECT_FALSE(DlgMsgHasButton(all, -1));
    EXPECT_FALSE(DlgMsgHasButton(all, 4));
    // Yes and No come as a pair, so either flag alone brings both buttons.
    EXPECT_TRUE(DlgMsgHasButton(wxNO, kDlgMsgYes));
    EXPECT_TRUE(DlgMsgHasButton(wxYES, kDlgMsgNo));
}

TEST(DlgMsgStyle, ButtonTable)
{
    EXPECT_EQ(kDlgMsgButtonIds, (std::array<int, 4>{22222, 22223, 22224, 22225}));
    // These are wxID_OK, wxID_YES, wxID_NO and wxID_CANCEL in button order, so the numbers do not
    // rise evenly.
    EXPECT_EQ(kDlgMsgAnswers, (std::array<int, 4>{5100, 5103, 5104, 5101}));
    EXPECT_STREQ(kDlgMsgButtonLabels[kDlgMsgCancel], "Cancel");
}
