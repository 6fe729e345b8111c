#pragma once
// The message boxes and the busy cursor of the importers go through the project's
// user-prompt and shell interfaces. The program installs its own at start-up; until then
// do-nothing ones answer. GUI thread only.

#include "project/ManagerServices.h"

Project::IUserPrompt& GetImportPrompt();
// Installs a prompt (not owned); nullptr restores the do-nothing one.
void SetImportPrompt(Project::IUserPrompt* prompt);

Project::IAppShell& GetImportShell();
// Installs a shell (not owned); nullptr restores the do-nothing one.
void SetImportShell(Project::IAppShell* shell);
