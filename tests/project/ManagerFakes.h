#pragma once
// Scripted shell services and a manager fixture for the project manager tests.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProjectTestSupport.h"
#include "project/ManagerServices.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

namespace ProjectTest {

using namespace Project;

// Answers message boxes and file choosers from queues and records every call. An empty
// answer queue cancels (or says No / OK where there is no Cancel button).
using CScriptedPrompt = VaskTest::CScriptedPrompt;

// A temporary folder of its own, the title and the recent files recorded.
class CFakeShell : public IAppShell {
public:
    wxString GetTempFolder() const override { return m_temp; }
    bool IsInTempFolder(const wxString& path) const override;
    void SetCursorIdle(bool idle) override { m_idle = idle; }
    bool IsCursorIdle() const override { return m_idle; }
    void AddRecentFile(const wxString& path) override { m_recent.push_back(path); }
    bool SetWindowTitle(const wxString& title) override
    {
        m_title = title;
        return true;
    }

    wxString m_temp;
    bool m_idle = true;
    wxString m_title;
    std::vector<wxString> m_recent;
};

class CFakeProgress : public IProgress {
public:
    bool SetProgress(int32_t percent) override
    {
        m_values.push_back(percent);
        return false;
    }
    std::vector<int32_t> m_values;
};

// The main view: counts the notifications and hands change notifications to the undo
// manager when there is one.
class CMainView : public IView {
public:
    void OnSync(CProject& project, const CSyncInfo& info) override;
    void OnProjectOpen(CProject&) override { ++m_opens; }
    void OnProjectClose(CProject&) override { ++m_closes; }

    int m_opens = 0;
    int m_closes = 0;
    std::vector<CSyncInfo> m_infos;
};

// A scratch folder (with "temp" as the application's temporary folder), the scripted
// services and a manager on them.
class CManagerFixture : public ::testing::Test {
protected:
    CManagerFixture();
    ~CManagerFixture() override;

    wxString Path(const std::string& name) const { return wxString((m_scratch / name).string()); }
    // Delivers the posted notifications.
    static void Flush();
    CProject& Project() { return m_manager->GetProject(); }
    wxString InstrumentName() { return Project().GetInstrumentParamValue(kInstName).GetText(); }
    void SetInstrumentName(const wxString& name);
    // Adds a media file and a stroke of it at the key of the current project.
    int AddSample(const wxString& path, int key);
    // Writes a project file (paths relative to its folder).
    static void WriteProject(const wxString& path, CProject& project);
    // Writes a project file with one zone per audio file, from the key downwards.
    static void MakeProjectFile(const wxString& path, const std::vector<wxString>& media, int firstKey = 60);
    // The texts of the message boxes shown so far.
    std::vector<wxString> MessageTexts() const;

    CClockGuard m_clock;
    VaskTest::CScratchDir m_scratch;
    CCwdGuard m_cwd;
    CScriptedPrompt m_prompt;
    CMemoryProjectSettings m_settings;
    CFakeProgress m_progress;
    CFakeShell m_shell;
    CMainView m_view;
    std::unique_ptr<CProjectManager> m_manager;
};

// Markers in order that pass the structure check.
void SetSaneMarkers(CStroke& stroke);

// A small PCM WAV file: rate, mono 16-bit, frames of a ramp.
void WriteWav(const wxString& path, int rate, int frames, int seed = 0);

}  // namespace ProjectTest
