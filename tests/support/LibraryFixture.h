#pragma once
// Shared pieces of the sound-library tests: an engine over a scratch user-data folder whose
// GUI-thread tasks are collected for the test to run, a scripted prompt, recording
// listeners and dispatchers, and a way to wait until the worker has run every job queued
// so far.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/soundlibrary/PostedTasks.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/support/Gate.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

namespace VaskTest {

// True when a transfer left its temporary file (".NAME" and a marker) beside target.
inline bool TempLeftBeside(const std::filesystem::path& target)
{
    std::error_code ec;
    const std::string prefix = "." + target.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Collects the engine's GUI-thread tasks; RunPosted plays the GUI thread.
using CPostedTasks = Kivo::SoundLibrary::CPostedTasks;

class CRecordingListener : public Kivo::SoundLibrary::ISoundLibraryListener {
public:
    void OnLibraryUpdated() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++updates;
    }
    void OnDownloadComplete(const wxString& url, bool failed) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.emplace_back(url.utf8_string(), failed);
    }
    std::vector<std::pair<std::string, bool>> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return calls;
    }
    int Updates()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return updates;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, bool>> calls;
    int updates = 0;
};

class CRecordingStatusBar : public Kivo::SoundLibrary::IStatusBarDispatcher {
public:
    void Dispatch(const wxString& text, bool isError) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        texts.emplace_back(text.utf8_string(), isError);
    }
    std::vector<std::pair<std::string, bool>> Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return texts;
    }
    bool Has(const std::string& text, bool isError)
    {
        for (const auto& entry : Texts())
            if (entry.first == text && entry.second == isError)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, bool>> texts;
};

// A closed loopback port: transfers to it fail at once.
inline const char* kClosedEndpoint = "http://127.0.0.1:1/";

class CLibraryTest : public testing::Test {
protected:
    // userData holds "ostrel.xml" and "DownloadTemp".
    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> MakeEngine(const std::string& endpoint = kClosedEndpoint,
                                                                 const std::string& caFile = "")
    {
        auto engine = std::make_unique<Kivo::SoundLibrary::CSoundLibrary>(
            wxString::FromUTF8(m_dir.Path().string()), wxString::FromUTF8(endpoint), m_posted.Poster(), &m_prompt,
            wxString::FromUTF8(caFile));
        WaitIdle(*engine);
        return engine;
    }
    // Returns once every job queued so far has run.
    static void WaitIdle(Kivo::SoundLibrary::CSoundLibrary& engine)
    {
        auto gate = std::make_shared<CGate>();
        Kivo::SoundLibrary::SDownloadJob job;
        job.body = [gate] { gate->Open(); };
        engine.Enqueue(job);
        gate->Wait();
    }
    std::string IndexPath() const { return (m_dir.Path() / "ostrel.xml").string(); }
    std::filesystem::path TempFolder() const { return m_dir.Path() / "DownloadTemp"; }

    CScratchDir m_dir;
    CPostedTasks m_posted;
    CScriptedPrompt m_prompt;
    // The names the test's engines learn stay in the test.
    Kivo::FileManager::Util::CSniffedNames m_names{wxString::FromUTF8((m_dir.Path() / "sniffed_names.xml").string())};
    Kivo::TScopedService<Kivo::FileManager::Util::CSniffedNames> m_installNames{m_names};
};

}  // namespace VaskTest
