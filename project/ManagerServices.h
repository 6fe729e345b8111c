#pragma once
// What the project manager needs of the application shell: message boxes and file
// choosers, the stored folders, the progress gauge, and a few shell services (temporary
// folder, busy cursor, recent files, window title). The program installs wx implementations;
// tests pass scripted fakes. Every interface has a do-nothing instance. GUI thread only.

#include <cstdint>

#include <wx/config.h>
#include <wx/defs.h>
#include <wx/string.h>

namespace Project {

// File chooser styles; the values are the toolkit's wxFD_* values.
enum : long {
    kFdOpen = 0x0001,
    kFdSave = 0x0002,
    kFdOverwritePrompt = 0x0004,
    kFdFileMustExist = 0x0010,
};

struct SFileRequest {
    wxString m_message;
    wxString m_folder;
    wxString m_file;
    wxString m_wildcard;
    long m_style = kFdOpen;
    wxString m_windowName = "filedlg";
    // Show the save panel ("Consolidate Project", "Create Project Folder").
    bool m_saveExtra = false;
};

struct SFileAnswer {
    wxString m_path;
    bool m_createProjectFolder = false;
};

class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    // A modal message box with the toolkit's wxOK / wxYES_NO / wxCANCEL / wxICON_* style;
    // answers wxOK, wxYES, wxNO or wxCANCEL (closing the box counts as wxCANCEL, or wxNO
    // when there is no Cancel button).
    virtual int MessageBox(const wxString& text, const wxString& title, long style) = 0;
    // A modal file chooser; true with the answer filled when the user chose OK.
    virtual bool ChooseFile(const SFileRequest& request, SFileAnswer& answer) = 0;
};

// The settings of the "/Global" group that the manager reads and writes.
class IProjectSettings {
public:
    virtual ~IProjectSettings() = default;
    virtual wxString GetProjectFileDir() const = 0;
    virtual void SetProjectFileDir(const wxString& folder) = 0;
    virtual wxString GetDefaultProjectDir() const = 0;
    virtual wxString GetWorkingDir() const = 0;
};

class IProgress {
public:
    virtual ~IProgress() = default;
    // Percentage 0 to 100; false once the user has cancelled.
    virtual bool SetProgress(int32_t percent) = 0;
};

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

class CNullUserPrompt : public IUserPrompt {
public:
    int MessageBox(const wxString&, const wxString&, long style) override;
    bool ChooseFile(const SFileRequest&, SFileAnswer&) override { return false; }
};

class CNullProgress : public IProgress {
public:
    bool SetProgress(int32_t) override { return true; }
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

// The settings kept in a configuration store under "/Global".
class CConfigProjectSettings : public IProjectSettings {
public:
    explicit CConfigProjectSettings(wxConfigBase& config) : m_config(config) {}
    wxString GetProjectFileDir() const override;
    void SetProjectFileDir(const wxString& folder) override;
    wxString GetDefaultProjectDir() const override;
    wxString GetWorkingDir() const override;

private:
    wxConfigBase& m_config;
};

// Settings held in memory (no store).
class CMemoryProjectSettings : public IProjectSettings {
public:
    wxString GetProjectFileDir() const override { return m_projectFileDir; }
    void SetProjectFileDir(const wxString& folder) override { m_projectFileDir = folder; }
    wxString GetDefaultProjectDir() const override { return m_defaultProjectDir; }
    wxString GetWorkingDir() const override { return m_workingDir; }

    wxString m_projectFileDir;
    wxString m_defaultProjectDir;
    wxString m_workingDir;
};

// The manager's collaborators; a null member stands for the do-nothing instance.
struct SManagerServices {
    IUserPrompt* m_prompt = nullptr;
    IProjectSettings* m_settings = nullptr;
    IProgress* m_progress = nullptr;
    IAppShell* m_shell = nullptr;
};

// A progress range: first + trunc((last - first) * done / total).
struct SProgressRange {
    IProgress* m_progress = nullptr;
    int32_t m_first = 0;
    int32_t m_last = 100;

    void Report(int64_t done, int64_t total) const;
};

}  // namespace Project
