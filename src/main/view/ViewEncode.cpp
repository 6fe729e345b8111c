// The view's generation of the instrument's sample file: the version choice, the save
// under the instrument's name, the overwrite question and the encode page's report.
#include "src/main/view/View.h"

#include <functional>
#include <optional>

#include <wx/filename.h>

#include "audio/StrokeCache.h"
#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/StrokeWarnings.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/logic/ProjectCommands.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/NoteBook.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"

namespace {

// The instrument parameters the generation reads and records.
constexpr int32_t kParamName = 0;
constexpr int32_t kParamCrcProj = 2;

CSettings* ProgramSettings()
{
    CApp* app = CApp::Get();
    return app ? app->GetSettings() : nullptr;
}

void SetBackgroundRendering(bool on)
{
    if (NAudio::CStrokeCache* cache = NAudio::GetStrokeCache())
        cache->SetBackgroundRendering(on);
}

}  // namespace

void CView::SetGenerationRunning(bool running)
{
    m_encodeRunning = running;
    CApp* app = CApp::Get();
    if (CMainFrame* frame = app ? app->GetMainFrame() : nullptr)
        frame->SetGenerationRunning(running);
}

int CView::ChooseCodecVersion() const
{
    const CSettings* settings = ProgramSettings();
    const int outputCodec = settings ? settings->GetOutputCodec() : 0;
    const CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    const bool known = simple && simple->IsInstrumentConnected();
    const Kivo::Product::CProductBase* product = known ? Kivo::Product::GetCurrentProduct() : nullptr;
    const Kivo::Product::SPartition* partition = product ? product->GetPartition("Samp Lib") : nullptr;
    return ShellLogic::ChooseCodecVersion(outputCodec, partition != nullptr, [partition](const wxString& extension) {
        return partition->CheckFileExtension(extension) == 0;
    });
}

bool CView::RunGenerate(const Kivo::Codec::CodecVersion& version, const Codec::EncodeOutputNames& names,
                        bool transfer)
{
    CTabEncode* page = m_notebook ? m_notebook->GetEncodeTab() : nullptr;
    if (!page)
        return false;
    m_inGenerate = true;
    m_finishedInGenerate = false;
    const bool started = page->Generate(version, names, transfer, this);
    m_inGenerate = false;
    if (m_finishedInGenerate) {
        // The page reported the end before answering (nothing to generate, a failed start):
        // nothing runs, and the caller completes a waiting command.
        m_finishedInGenerate = false;
        return false;
    }
    if (!started && m_encodeRunning) {
        // Started but given up without a report: end it here so nothing stays refused.
        SetBackgroundRendering(true);
        SetGenerationRunning(false);
    }
    return started;
}

void CView::GenerateWithMediaNames(bool transfer)
{
    Project::CProjectManager* manager = m_pageContext.Manager();
    const CSettings* settings = ProgramSettings();
    if (!manager)
        return;
    // In simple mode the project file is written after the sample file: when another program
    // changed it, the question comes (and the project is saved) before anything is written.
    if (!m_advanced && manager->IsChangedOnDisk() && manager->SaveForEncode() != 0)
        return;
    const Kivo::Codec::CodecVersion& version =
        Codec::GetCodecVersion(Codec::GetCodecVersionList(), Codec::kDefaultCodecVersionIndex);
    const Codec::EncodeOutputNames names(version, settings ? settings->GetMediaFilesDir() : wxString(), *manager);
    RunGenerate(version, names, transfer);
}

void CView::EncodeAndTransfer()
{
    const Project::CProject* project = m_pageContext.CurrentProject();
    GenerateWithMediaNames(project && project->GetSystemParam(Project::kSystemDownload).AsInt() != 0);
}

void CView::EncodeOnly()
{
    GenerateWithMediaNames(false);
}

bool CView::TransferInstrument(bool transfer)
{
    Project::CProjectManager* manager = m_pageContext.Manager();
    Project::CProject* project = m_pageContext.CurrentProject();
    if (!manager || !project)
        return false;
    if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
        simple->PrepareGenerate();
    const int index = ChooseCodecVersion();
    CSettings* settings = ProgramSettings();
    if (settings)
        settings->SetOutputCodec(ShellLogic::OutputCodecForVersion(index));
    manager->SetUnnamed();
    const wxString before = manager->GetProjectName();
    // A project file another program changed is asked about before the sample file is written.
    const bool ownFileCurrent = manager->HasProjectFile() && manager->IsNameFromFile() && !manager->IsChangedOnDisk();
    if (!ownFileCurrent && manager->SaveForEncode() != 0)
        return false;
    // The project file is named after the instrument: when that moved the project to another
    // file, the user is told which file now holds it (the title names it too).
    const wxString after = manager->GetProjectName();
    if (m_progress && after != before && manager->HasUserFileName())
        m_progress->SetText(wxString::Format("Project saved as %s, named after the instrument.",
                                             wxFileName(after).GetFullName()));

    const wxString name = project->GetInstrumentParamValue(kParamName).GetText();
    const Kivo::Codec::CodecVersion& version = Codec::GetCodecVersion(Codec::GetCodecVersionList(), index);
    wxString base = settings ? settings->GetProjectFileDir() : wxString();
    base += wxFileName::GetPathSeparator();
    base += name;
    const Codec::EncodeOutputNames names(version, base);
    const uint32_t recorded = project->GetInstrumentParamValue(kParamCrcProj).AsUInt();

    bool proceed = true;
    {
        const Kivo::FileManager::CLocalFileRef out = Kivo::FileManager::CLocalFile::Create(names.GetFileName());
        ShellLogic::SExistingOutput existing;
        existing.m_exists = out && out->Exists();
        if (existing.m_exists) {
            int32_t error = 0;
            if (Kivo::FileStream::CMetaData* meta = out->GetMetaData(&error); meta && error == 0)
                existing.m_crc = meta->GetCRC();
            out->ReleaseFileHandle();
        }
        const Project::CUndoManager* undo = Project::CUndoManager::Get();
        if (ShellLogic::MustAskFileMismatch(existing, recorded,
                                            [undo](uint32_t crc) { return undo && undo->HasProjectCrc(crc); })) {
            proceed = Kivo::GetUserPrompt().MessageBox(ShellLogic::FileMismatchText(names.GetFileName()),
                                                       "File mismatch",
                                                       wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) == wxYES;
        }
    }
    const bool started = proceed && RunGenerate(version, names, transfer);
    if (Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get())
        warnings->ClearAll();
    return started;
}

void CView::OnEncodeStarted()
{
    SetBackgroundRendering(false);
    SetGenerationRunning(true);
}

void CView::OnEncodeFinished(bool failed, const Kivo::FileManager::CLocalFileRef& file)
{
    const Kivo::FileManager::CLocalFileRef keep = file;  // held until the end of the report
    Project::CProject* project = m_pageContext.CurrentProject();
    Project::CProjectManager* manager = m_pageContext.Manager();
    if (!failed && project) {
        std::optional<uint32_t> crc;
        const bool exists = keep && keep->Exists();
        if (exists) {
            int32_t error = 0;
            if (Kivo::FileStream::CMetaData* meta = keep->GetMetaData(&error); meta && error == 0)
                crc = meta->GetCRC();
            keep->ReleaseFileHandle();
            if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
                simple->OnFileGenerated(keep->GetFullPath());
        } else if (!m_advanced) {
            crc = ShellLogic::kCrcMissing;
        }
        if (crc) {
            // In simple mode the project file holds the values too.
            std::function<void()> save;
            if (!m_advanced && manager)
                save = [manager] { manager->SaveForEncode(); };
            ShellLogic::StoreEncodedCrc(*project, *crc, save);
        }
    }
    SetBackgroundRendering(true);
    // The commands refused during the generation run again from here, the replay first.
    SetGenerationRunning(false);
    if (m_inGenerate) {
        m_finishedInGenerate = true;
        return;
    }
    if (m_pendingClose != -1) {
        // Travels up to the main frame, which clears the pending close and completes the command.
        wxCommandEvent event(wxEVT_MENU, m_pendingClose);
        event.SetEventObject(this);
        GetEventHandler()->ProcessEvent(event);
    }
}
