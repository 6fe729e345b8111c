#pragma once
// Installs the program's implementations of the seams the lower layers call through, and
// makes the process-wide objects that must exist before any project does.

// Call once at start-up, on the GUI thread, before a project is made.
void InstallServices();
// Call once at exit, after the last project is gone.
void RemoveServices();
