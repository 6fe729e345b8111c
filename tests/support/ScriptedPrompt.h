#pragma once
// A prompt for tests that records every question and answers from scripts: message boxes
// from m_answers (kPressReturn: the box's default button), labelled boxes by the label to
// press, file and folder choosers from their queues. An empty script answers as a user
// closing the box would (Cancel, else No, else OK) and cancels choosers. Pressing a label
// the box does not show fails the test.
// Install it with Kivo::TScopedService<Kivo::IUserPrompt> or CScopedPrompt.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "kivo/app/DlgMsgStyle.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"

namespace VaskTest {

class CScriptedPrompt : public Kivo::IUserPrompt {
public:
    struct SBox {
        wxString m_text;
        wxString m_title;
        long m_style = 0;
    };

    // The answers of the framework dialog's buttons, by EDlgMsgButton.
    static constexpr int kBoxAnswers[Kivo::kDlgMsgButtonCount] = {wxOK, wxYES, wxNO, wxCANCEL};
    // An answer of m_answers: Return pressed, which takes the box's default button.
    static constexpr int kPressReturn = -1;

    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        m_boxes.push_back({text, title, style});
        if (m_answers.empty())
            return CloseAnswer(style);
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer == kPressReturn ? ReturnAnswer(style) : answer;
    }

    int LabelledBox(const Kivo::SLabelledBox& box) override
    {
        m_labelledBoxes.push_back(box);
        m_boxes.push_back({box.m_text, box.m_title, box.m_style});
        if (m_presses.empty())
            return CloseAnswer(box.m_style);
        const wxString press = m_presses.front();
        m_presses.pop_front();
        // The buttons of the framework's dialog for this style, by EDlgMsgButton.
        const Kivo::SDlgMsgLayout layout = Kivo::ResolveDlgMsgStyle(box.m_style);
        for (int i = 0; i < Kivo::kDlgMsgButtonCount; ++i) {
            if (layout.m_buttons[i] && box.LabelOf(kBoxAnswers[i]) == press)
                return kBoxAnswers[i];
        }
        ADD_FAILURE() << "the box \"" << box.m_text << "\" has no button \"" << press << "\"";
        return CloseAnswer(box.m_style);
    }

    bool ChooseFile(const Kivo::SFileRequest& request, Kivo::SFileAnswer& answer) override
    {
        m_fileRequests.push_back(request);
        if (m_files.empty())
            return false;
        const std::optional<Kivo::SFileAnswer> next = m_files.front();
        m_files.pop_front();
        if (!next)
            return false;
        answer = *next;
        return true;
    }

    bool ChooseFolder(const Kivo::SFolderRequest& request, wxString& folder) override
    {
        m_folderRequests.push_back(request);
        if (m_folders.empty())
            return false;
        const std::optional<wxString> next = m_folders.front();
        m_folders.pop_front();
        if (!next)
            return false;
        folder = *next;
        return true;
    }

    bool IsModalDialogOpen() const override { return m_modalOpen; }
    bool IsAppActive() const override { return m_appActive; }

    // Queues a chosen file (several: the chooser's order) or a cancelled chooser.
    void AnswerFile(const wxString& path, bool createFolder = false)
    {
        m_files.push_back(Kivo::SFileAnswer{path, {path}, createFolder});
    }
    void AnswerFiles(const std::vector<wxString>& paths)
    {
        m_files.push_back(Kivo::SFileAnswer{paths.empty() ? wxString() : paths.front(), paths, false});
    }
    void CancelFile() { m_files.push_back(std::nullopt); }

    // The texts of the boxes shown so far, in order, as UTF-8.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const SBox& box : m_boxes)
            texts.push_back(box.m_text.utf8_string());
        return texts;
    }

    // The box's answer when it is closed: Cancel when it has one, else No, else OK.
    static int CloseAnswer(long style)
    {
        if (style & wxCANCEL)
            return wxCANCEL;
        return (style & wxYES_NO) ? wxNO : wxOK;
    }

    // The box's answer to Return: its default button (the focused one, else the affirmative).
    static int ReturnAnswer(long style)
    {
        const Kivo::SDlgMsgLayout layout = Kivo::ResolveDlgMsgStyle(style);
        const int id = layout.m_focusId != -1 ? layout.m_focusId : layout.m_affirmativeId;
        for (int i = 0; i < Kivo::kDlgMsgButtonCount; ++i)
            if (layout.m_buttons[i] && Kivo::kDlgMsgButtonIds[i] == id)
                return kBoxAnswers[i];
        return wxOK;
    }

    std::deque<int> m_answers;
    std::deque<wxString> m_presses;
    std::deque<std::optional<Kivo::SFileAnswer>> m_files;
    std::deque<std::optional<wxString>> m_folders;
    bool m_modalOpen = false;
    bool m_appActive = true;

    std::vector<SBox> m_boxes;  // message boxes and labelled boxes, in order
    std::vector<Kivo::SLabelledBox> m_labelledBoxes;
    std::vector<Kivo::SFileRequest> m_fileRequests;
    std::vector<Kivo::SFolderRequest> m_folderRequests;
};

// A scripted prompt installed for the object's lifetime.
struct CScopedPrompt {
    CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_guard{m_prompt};
};

}  // namespace VaskTest
