/*
 * Holds the prompt and the shell behind the getters; neither pointer can become null, since a
 * setter given null selects the do-nothing object, so callers need no check.
 */
#include "import/ImportPrompt.h"

namespace {

Project::CNullUserPrompt g_nullPrompt;
Project::IUserPrompt* g_prompt = &g_nullPrompt;
Project::CNullAppShell g_nullShell;
Project::IAppShell* g_shell = &g_nullShell;

}  // namespace

Project::IUserPrompt& GetImportPrompt()
{
    return *g_prompt;
}

void SetImportPrompt(Project::IUserPrompt* prompt)
{
    g_prompt = prompt ? prompt : &g_nullPrompt;
}

Project::IAppShell& GetImportShell()
{
    return *g_shell;
}

void SetImportShell(Project::IAppShell* shell)
{
    g_shell = shell ? shell : &g_nullShell;
}
