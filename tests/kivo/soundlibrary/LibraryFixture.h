#pragma once
// Shared pieces of the sound-library tests: an engine over a scratch user-data folder whose
// GUI-thread tasks are collected for the test to run, a scripted prompt, recording
// listeners and dispatchers, and a way to wait until the worker has run every job queued
// so far.

#include <gtest/gtest.h>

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
#include "tests/support/TestSupport.h"

namespace VaskTest {

// Collects the engine's GUI-thread tasks; RunPosted plays the GUI thread.
using CPostedTasks = Kivo::SoundLibrary::CPostedTasks;

struct SBox {
    std::string text;
    std::string title;
};

class CRecordingPrompt : public Kivo::IUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString& title, long) override
    {
        boxes.push_back({text.utf8_string(), title.utf8_string()});
        return wxOK;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const SBox& box : boxes)
            texts.push_back(box.text);
        return texts;
    }
    std::vector<SBox> boxes;
};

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
    CRecordingPrompt m_prompt;
    // The names the test's engines learn stay in the test.
    Kivo::FileManager::Util::CSniffedNames m_names{wxString::FromUTF8((m_dir.Path() / "sniffed_names.xml").string())};
    Kivo::TScopedService<Kivo::FileManager::Util::CSniffedNames> m_installNames{m_names};
};

}  // namespace VaskTest
