#pragma once
// The toolkit's look where the program's narrow layouts need it: text fields whose inner
// padding leaves room for the value at the sizes the spin controls give them. GUI thread only.
class wxTextCtrl;

namespace Widgets {

// Gives field a one-pixel inner padding on both sides in place of the toolkit's wide one.
void UseCompactPadding(wxTextCtrl* field);
// The width in pixels of the area the field draws its text in, -1 where it cannot be told
// (not yet realised, or another toolkit).
int GetTextAreaWidth(const wxTextCtrl* field);

}  // namespace Widgets
