#pragma once
// The children of the one-field spin controls: a text field and a spin button beside it.
// GUI thread only.
#include <wx/panel.h>
#include "widgets/ArrowSpinButton.h"
#include <wx/textctrl.h>

namespace Widgets {

struct STextAndSpin {
    wxTextCtrl* m_text = nullptr;
    CArrowSpinButton* m_spin = nullptr;
};

// A field just wide enough for widest plus padding pixels (at the GUI scale), showing widest,
// and a wrapping 16-pixel spin button of the field's height, side by side in the panel's new
// sizer. The panel fits them when fit is set, and is laid out.
STextAndSpin CreateTextAndSpin(wxPanel* panel, wxWindowID textId, wxWindowID spinId, const wxString& widest,
                               int padding, bool fit);

}  // namespace Widgets
