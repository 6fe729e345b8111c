#pragma once
// A prompt that records every box and answers from a script (wxOK when the script is out).

#include <deque>
#include <vector>

#include <wx/defs.h>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"

namespace FmUtilTest {

class CScriptedPrompt : public Kivo::IUserPrompt {
public:
    struct SBox {
        wxString m_text;
        wxString m_title;
        long m_style;
    };

    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        m_boxes.push_back({text, title, style});
        if (m_answers.empty())
            return wxOK;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    bool ChooseFile(const Kivo::SFileRequest& request, Kivo::SFileAnswer& answer) override
    {
        m_requests.push_back(request);
        if (m_chosen.empty())
            return false;
        answer.m_paths = m_chosen;
        answer.m_path = m_chosen.front();
        return true;
    }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }

    std::deque<int> m_answers;
    std::vector<SBox> m_boxes;
    std::vector<Kivo::SFileRequest> m_requests;
    std::vector<wxString> m_chosen;
};

// Installs a scripted prompt for the object's lifetime.
struct CPromptGuard {
    CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_guard{m_prompt};
};

}  // namespace FmUtilTest
