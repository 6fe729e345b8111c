#pragma once
// Runs a dialog modally with the application's top window frozen (no repainting behind
// it); the top window is thawed again however the run ends. Returns the dialog's result.

class wxDialog;

namespace Kivo {

int ShowModalFrozen(wxDialog& dialog);

}  // namespace Kivo
