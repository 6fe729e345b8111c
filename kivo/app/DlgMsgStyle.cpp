/*
 * Turns message-box style bits into a dialog layout by plain bit tests. ResolveDlgMsgStyle picks
 * the icon, completes the style, then derives the buttons and the special ids from the completed
 * style. The tables share the EDlgMsgButton index, so their order must follow the enum.
 */
#include "kivo/app/DlgMsgStyle.h"

#include <wx/defs.h>

namespace Kivo {

const std::array<int, kDlgMsgButtonCount> kDlgMsgButtonIds = {22222, 22223, 22224, 22225};
const std::array<const char*, kDlgMsgButtonCount> kDlgMsgButtonLabels = {"OK", "Yes", "No", "Cancel"};
const std::array<int, kDlgMsgButtonCount> kDlgMsgAnswers = {wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL};

namespace {
constexpr long kYesNo = wxYES | wxNO;
constexpr long kAnyButton = wxOK | kYesNo | wxCANCEL;
constexpr long kAnyIcon = 0xF00;

wxString ArtIdFor(long style)
{
    if (!(style & kAnyIcon))
        return wxString();
    // Precedence: warning, error, information, question.
    if (style & wxICON_WARNING)
        return wxS("wxART_WARNING");
    if (style & wxICON_ERROR)
        return wxS("wxART_ERROR");
    if (style & wxICON_INFORMATION)
        return wxS("wxART_INFORMATION");
    return wxS("wxART_QUESTION");
}
}  // namespace

bool DlgMsgHasButton(long style, int index)
{
    switch (index) {
    case kDlgMsgOk:
        return (style & wxOK) != 0;
    case kDlgMsgYes:
    case kDlgMsgNo:
        return (style & kYesNo) != 0;
    case kDlgMsgCancel:
        return (style & wxCANCEL) != 0;
    default:
        return false;
    }
}

SDlgMsgLayout ResolveDlgMsgStyle(long style)
{
    SDlgMsgLayout layout;
    layout.m_artId = ArtIdFor(style);
    // Must come before the style is stored and the buttons are tested, or a style of 0 would give
    // a dialog without buttons.
    if (!(style & kAnyButton))
        style |= wxOK;
    layout.m_style = style;
    for (int i = 0; i < kDlgMsgButtonCount; ++i)
        layout.m_buttons[i] = DlgMsgHasButton(style, i);
    if (style & wxOK)
        layout.m_affirmativeId = kDlgMsgButtonIds[kDlgMsgOk];
    // Runs after the OK case so that Yes replaces OK as the affirmative button. Without Yes or No
    // the focus id stays -1.
    if (style & kYesNo) {
        layout.m_affirmativeId = kDlgMsgButtonIds[kDlgMsgYes];
        layout.m_escapeId = kDlgMsgButtonIds[kDlgMsgNo];
        layout.m_focusId = kDlgMsgButtonIds[(style & wxNO_DEFAULT) ? kDlgMsgNo : kDlgMsgYes];
    }
    // Comes last so that Cancel takes escape over from No: wxYES | wxNO | wxCANCEL gives
    // affirmative 22223, escape 22225 and focus 22223.
    if (style & wxCANCEL)
        layout.m_escapeId = kDlgMsgButtonIds[kDlgMsgCancel];
    return layout;
}

int DlgMsgCloseAnswer(long style)
{
    if (style & wxCANCEL)
        return wxID_CANCEL;
    return (style & kYesNo) ? wxID_NO : wxID_OK;
}

}  // namespace Kivo
