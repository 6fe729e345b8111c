#pragma once
// What the project manager needs of the application shell: message boxes and file
// choosers, the stored folders, the progress gauge, and a few shell services (temporary
// folder, busy cursor, recent files, window title). The program installs wx implementations;
// tests pass scripted fakes. Every interface has a do-nothing instance. GUI thread only.
// The prompt, progress and settings interfaces belong to the runtime layer (kivo/app).

#include <cstdint>

#include <wx/config.h>
#include <wx/string.h>

#include "kivo/app/ProjectSettings.h"
#include "kivo/app/Progress.h"
#include "kivo/app/UserPrompt.h"

namespace Project {

using Kivo::CMemoryProjectSettings;
using Kivo::CNullProgress;
using Kivo::CNullUserPrompt;
using Kivo::IProgress;
using Kivo::IProjectSettings;
using Kivo::IUserPrompt;
using Kivo::SFileAnswer;
using Kivo::SFileRequest;
using Kivo::SFolderRequest;
using Kivo::SProgressRange;
using Kivo::kFdFileMustExist;
using Kivo::kFdMultiple;
using Kivo::kFdOpen;
using Kivo::kFdOverwritePrompt;
using Kivo::kFdSave;

class IAppShell {
public:
    virtual ~IAppShell() = default;
    // The application's temporary folder; empty when there is none.
    virtual wxString GetTempFolder() const = 0;
    virtual bool IsInTempFolder(const wxString& path) const = 0;
    // false shows the busy cursor, true the standard one.
    virtual void SetCursorIdle(bool idle) = 0;
    // The state last set by SetCursorIdle (true before the first call).
    virtual bool IsCursorIdle() const = 0;
    virtual void AddRecentFile(const wxString& path) = 0;
    // Sets the main frame's title; false when the top window is not a frame.
    virtual bool SetWindowTitle(const wxString& title) = 0;
};

// No temporary folder, nothing to show.
class CNullAppShell : public IAppShell {
public:
    wxString GetTempFolder() const override { return wxString(); }
    bool IsInTempFolder(const wxString&) const override { return false; }
    void SetCursorIdle(bool idle) override { m_idle = idle; }
    bool IsCursorIdle() const override { return m_idle; }
    void AddRecentFile(const wxString&) override {}
    bool SetWindowTitle(const wxString&) override { return false; }

private:
    bool m_idle = true;
};

// The installed shell (registry slot Kivo::TService<IAppShell>), or a do-nothing one that
// keeps the cursor state. GUI thread only.
IAppShell& GetAppShell();

// The manager's collaborators; a null member stands for the installed service (kivo/app,
// or GetAppShell for the shell).
struct SManagerServices {
    IUserPrompt* m_prompt = nullptr;
    IProjectSettings* m_settings = nullptr;
    IProgress* m_progress = nullptr;
    IAppShell* m_shell = nullptr;
};

}  // namespace Project
