#pragma once
// What the framework's message dialog shows for a set of message-box style bits, worked
// out without a window: its buttons, icon, affirmative and escape buttons, focus and the
// answer to closing it.
#include <array>
#include <wx/string.h>

namespace Kivo {

enum EDlgMsgButton { kDlgMsgOk = 0, kDlgMsgYes = 1, kDlgMsgNo = 2, kDlgMsgCancel = 3, kDlgMsgButtonCount = 4 };

// Window ids, labels and answers of the buttons, by EDlgMsgButton.
extern const std::array<int, kDlgMsgButtonCount> kDlgMsgButtonIds;
extern const std::array<const char*, kDlgMsgButtonCount> kDlgMsgButtonLabels;
extern const std::array<int, kDlgMsgButtonCount> kDlgMsgAnswers;

struct SDlgMsgLayout {
    long m_style = 0;  // the style, with OK added when no button was asked for
    std::array<bool, kDlgMsgButtonCount> m_buttons{};
    wxString m_artId;          // art-provider id of the icon; empty for none
    int m_affirmativeId = -1;  // window ids; -1 leaves the toolkit's choice
    int m_escapeId = -1;
    int m_focusId = -1;
};

SDlgMsgLayout ResolveDlgMsgStyle(long style);
// The answer to closing the window: Cancel when there is one, else No when there is
// Yes/No, else OK. Takes the completed style.
int DlgMsgCloseAnswer(long style);
// Whether the style asks for the button (Yes and No both test either bit); false for an
// index outside 0-3.
bool DlgMsgHasButton(long style, int index);

}  // namespace Kivo
