#pragma once
// The current document as the rest of the program sees it: the project the installed project
// manager holds. Lower layers (audio, the clipboard, undo) ask here rather than reach for the
// manager. GUI thread only.

namespace Project {

class CProject;

// The current project, or nullptr while no project manager is installed.
CProject* GetCurrentProject();

}  // namespace Project
