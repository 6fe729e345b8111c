#pragma once
// The message boxes of the importers go through the project's user-prompt interface. The
// program installs its prompt at start-up; until then a do-nothing one answers.
// GUI thread only.

#include "project/ManagerServices.h"

Project::IUserPrompt& GetImportPrompt();
// Installs a prompt (not owned); nullptr restores the do-nothing one.
void SetImportPrompt(Project::IUserPrompt* prompt);
