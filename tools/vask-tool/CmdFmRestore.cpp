// The "restore" line of "vask-tool fm run": missing sounds restored from a library index
// served at a URL into the simulated instrument, through the restore of the file manager
// utilities and a library engine over this run's file manager. Questions are printed and
// answered by --yes or --no; the auto-delete step offers the suggested file list's picks
// and is accepted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tools/vask-tool/CmdFmRun.h"

namespace {

using namespace VaskTool::FmRun;
using Kivo::FileManager::CLocalFileCollection;
using Kivo::Protocol::FileTransfer::CFile;

// Prints every box; a Yes/No question gets the run's answer, anything else OK.
class CAnsweringPrompt : public Kivo::IUserPrompt {
public:
    explicit CAnsweringPrompt(bool yes) : m_yes(yes) {}
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        const bool question = (style & wxYES_NO) != 0;
        std::printf("box \"%s\" %s%s\n", Utf8(title).c_str(), OneLine(text).c_str(),
                    question ? (m_yes ? " -> yes" : " -> no") : "");
        return question ? (m_yes ? wxYES : wxNO) : wxOK;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }

private:
    bool m_yes;
};

// The library's view of the run's file manager: a library file passes the protocol
// manager's checks as a local download does, then waits and runs one at a time, as the
// protocol manager's queue runs them.
class CRunLibraryManager : public Kivo::SoundLibrary::ILibraryManager {
public:
    CRunLibraryManager(CContext& run, Kivo::FileManager::CFileCache& cache) : m_run(run), m_cache(cache) {}

    wxString GetFileCacheFolder() override { return m_cache.GetFolder(); }
    Kivo::FileManager::CFileCache* GetFileCache() override { return &m_cache; }
    void TakePendingLocalFiles(CLocalFileCollection& out) override { out.Clear(); }
    bool IsAvailable() override { return m_run.Manager().IsAvailable(); }
    int32_t GetPartitionCount() override { return m_run.Manager().GetPartitionCount(); }
    const Kivo::FileManager::CPartition* GetPartitionConst(int32_t p) override
    {
        return p >= 0 && p < GetPartitionCount() ? &m_run.Manager().GetPartitionConst(p) : nullptr;
    }
    bool CheckFileExtensions(int32_t p, const CLocalFileCollection& files, wxString& message) override
    {
        return m_run.Manager().CheckFileExtensions(p, files, message);
    }
    int32_t DownloadFiles(const SFileLocation& location, const CLocalFileCollection& files, int32_t) override
    {
        m_refusal.clear();
        if (const int32_t refused = CheckTypes(m_run, "restore", files, location, &m_refusal))
            return refused;
        m_waiting.push_back({location, files});
        return 0;
    }
    bool ReplaceFile(const SFileLocation&, const Kivo::FileManager::CLocalFileRef&) override { return false; }
    wxString GetLastRefusal() override { return m_refusal; }

    // Sends the next waiting file and runs it to its end; false when none waits.
    bool SendNext()
    {
        if (m_waiting.empty())
            return false;
        const auto next = m_waiting.front();
        m_waiting.pop_front();
        Kivo::FileManager::SDownloadDestination destination;
        destination.m_location = next.first;
        if (m_run.Report("restore", m_run.Manager().Download(destination, next.second, 0)) == 0)
            m_run.Settle();
        return true;
    }

private:
    CContext& m_run;
    Kivo::FileManager::CFileCache& m_cache;
    std::deque<std::pair<SFileLocation, CLocalFileCollection>> m_waiting;
    wxString m_refusal;  // why the last file was refused
};

class CPrintingDialog : public Kivo::FileManager::Util::IAutoDeleteDialog {
public:
    int ShowModal(Kivo::FileManager::Util::CRestore&, std::unique_ptr<Kivo::FileManager::Util::ISuggestedFileList> list,
                  const wxString& itemNoun, const wxString& fileNounPlural) override
    {
        std::printf("auto-delete \"%s\" \"%s\":", Utf8(itemNoun).c_str(), Utf8(fileNounPlural).c_str());
        for (const CFile* file : list->GetFiles())
            std::printf(" \"%s\"", Utf8(file->GetName()).c_str());
        std::printf("\n");
        return wxID_OK;
    }
};

// Prints the owner's texts and counts the conversions still running.
class CPrintingOwner : public Kivo::FileManager::Util::IRestore {
public:
    void OnRestoreText(const wxString& text) override
    {
        std::printf("restore-text %s\n", Utf8(text).c_str());
        if (text == "Converting sample..." || text == "Converting samples...")
            ++m_converting;
        else if ((text == "Conversion finished" || text == "Conversion failed") && m_converting > 0)
            --m_converting;
    }
    int64_t OnRestoreProgress(uint32_t) override { return 0; }
    int m_converting = 0;
};

void WaitForWorker(Kivo::SoundLibrary::CSoundLibrary& engine)
{
    auto gate = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto done = std::make_shared<bool>(false);
    Kivo::SoundLibrary::SDownloadJob job;
    job.body = [gate, done] {
        std::lock_guard<std::mutex> lock(gate->first);
        *done = true;
        gate->second.notify_all();
    };
    engine.Enqueue(job);
    std::unique_lock<std::mutex> lock(gate->first);
    gate->second.wait(lock, [done] { return *done; });
}

void Restore(CContext& run, const VaskTool::Args& args)
{
    std::string url;
    bool yes = false;
    Kivo::FileManager::Util::CRestore::TMissing missing;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--library" && i + 1 < args.size()) {
            url = args[++i];
        } else if (args[i] == "--yes" || args[i] == "--no") {
            yes = args[i] == "--yes";
        } else {
            const size_t colon = args[i].rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw CLineError("bad sound '" + args[i] + "' (NAME:P)");
            missing[wxString::FromUTF8(args[i].substr(0, colon))] =
                ParseNumber(args[i].substr(colon + 1), "partition");
        }
    }
    if (url.empty() || missing.empty())
        throw CLineError("give restore --library URL [--yes|--no] NAME:P...");

    CAnsweringPrompt prompt(yes);
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    Kivo::FileSystem::CTempFolder folder;
    Kivo::FileManager::CFileCache cache(folder.GetPath() + "/cache", 1024);
    CRunLibraryManager library(run, cache);
    Kivo::SoundLibrary::CSoundLibrary engine(folder.GetPath() + "/user", wxString::FromUTF8(url), {}, &prompt);
    engine.SetManager(&library);
    wxFileName::Mkdir(engine.GetDataFolder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    WaitForWorker(engine);  // the engine's own first index update
    if (!engine.UpdateIndex(true))
        std::printf("restore: the library index could not be fetched\n");
    engine.LoadIndex();
    engine.RegisterLibraryNames();

    CPrintingOwner owner;
    CPrintingDialog dialog;
    {
        Kivo::FileManager::Util::CRestore restore(&owner, std::make_unique<Kivo::FileManager::Util::CSuggestedFileList>(&engine), &dialog, &engine);
        restore.SetCommand(&run.Manager());
        std::printf("restore answer %d\n", restore.Restore(missing, {}, missing.begin()->second));

        // Downloads report on the worker, arrivals and conversions come through the event
        // loop, the instrument takes one file at a time.
        auto* clock = dynamic_cast<Kivo::CManualClock*>(&Kivo::GetClock());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            WaitForWorker(engine);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            if (library.SendNext())
                continue;
            if (owner.m_converting == 0)
                break;
            if (clock)
                clock->Advance(10);
            wxMilliSleep(1);
        }
    }
    engine.StopWorker();
    engine.SetManager(nullptr);
}

const CVerb restoreVerbs[] = {
    {"restore", "--library URL [--yes|--no] NAME:P...  (restore missing sounds from the library index at URL)",
     Restore},
};

}  // namespace
