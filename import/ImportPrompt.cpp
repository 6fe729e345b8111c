#include "import/ImportPrompt.h"

namespace {

Project::CNullUserPrompt g_nullPrompt;
Project::IUserPrompt* g_prompt = &g_nullPrompt;

}  // namespace

Project::IUserPrompt& GetImportPrompt()
{
    return *g_prompt;
}

void SetImportPrompt(Project::IUserPrompt* prompt)
{
    g_prompt = prompt ? prompt : &g_nullPrompt;
}
