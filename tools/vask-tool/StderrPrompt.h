#pragma once
// A prompt for the import commands: prints each message as "[title] text" on stderr and
// answers as the null prompt does.

#include <cstdio>

#include <wx/string.h>

#include "kivo/app/UserPrompt.h"

namespace VaskTool {

class CStderrPrompt : public Kivo::CNullUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        std::fprintf(stderr, "[%s] %s\n", static_cast<const char*>(title.utf8_str()),
                     static_cast<const char*>(text.utf8_str()));
        return Kivo::CNullUserPrompt::MessageBox(text, title, style);
    }
};

}  // namespace VaskTool
