#pragma once
// Keys over the import dialogs: key-down and key-up on the dialog and every descendant go to
// the main view's handler first (the editor keys keep working over the modal dialog) and on
// to the control only when that handler lets them pass; a mouse wheel sends the view an
// empty key-down first. GUI thread only.

class wxWindow;

namespace DialogKeys {

// Binds the forwarding on window and, recursively, on its descendants.
void ForwardKeysToView(wxWindow* window);

}  // namespace DialogKeys
