#pragma once
// The toolkit's look where the program's narrow layouts need it: text fields whose inner
// padding leaves room for the value at the sizes the spin controls give them. GUI thread only.
class wxFont;
class wxTextCtrl;

namespace Widgets {

// Gives field a one-pixel inner padding on both sides in place of the toolkit's wide one.
void UseCompactPadding(wxTextCtrl* field);
// Gives field its font's family and size at once, rather than when it is first shown, so that
// its size is measured with the font it will be drawn in.
void UseFieldFont(wxTextCtrl* field, const wxFont& font);
// Whether the toolkit draws field in the field's font yet (it takes a new font on a later
// frame); true where it cannot be told.
bool HasFieldFont(const wxTextCtrl* field);
// The width in pixels of the area the field draws its text in, -1 where it cannot be told
// (not yet realised, or another toolkit).
int GetTextAreaWidth(const wxTextCtrl* field);

}  // namespace Widgets
