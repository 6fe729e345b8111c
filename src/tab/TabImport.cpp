#include "src/tab/TabImport.h"

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

#include "import/ui/AudioFileList.h"
#include "project/CurrentProject.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/Tabs.h"
#include "widgets/Placeholder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabImport, Widgets::CPnlCustomBase);

namespace {

std::vector<int32_t> AllMediaIds(const Project::CProject& project)
{
    std::vector<int32_t> ids;
    for (auto it = project.MediaFileBegin(); it != project.MediaFileEnd(); ++it)
        ids.push_back((*it)->GetId());
    return ids;
}

void ShowText(const wxString& text)
{
    if (Progress::CProgress* progress = Progress::CProgress::Get())
        progress->SetText(text);
}

}  // namespace

CTabImport::CTabImport() : CTabBase(kTabImport, "Audio File/Assign") { ApplySeams(); }

void CTabImport::ApplySeams()
{
    ImportRun::CImportRun::SSeams seams;
    seams.m_page = this;
    seams.m_folder = m_folder;
    seams.m_manualDialog = m_manualDialog;
    seams.m_selectFiles = [this](const std::vector<int32_t>& ids) {
        Project::CProject* project = Project::GetCurrentProject();
        if (!m_fileList || !project)
            return;
        m_fileList->SetFiles(AllMediaIds(*project));
        m_fileList->SelectFiles(ids);
    };
    m_run.SetSeams(std::move(seams));
}

void CTabImport::SetMediaFolder(ImportRun::IMediaFolder* folder)
{
    m_folder = folder;
    ApplySeams();
}

void CTabImport::SetManualDialog(ImportRun::ManualDialog dialog)
{
    m_manualDialog = std::move(dialog);
    ApplySeams();
}

bool CTabImport::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    CreateControls(parent);
    return true;
}

void CTabImport::CreateControls(wxWindow* parent)
{
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_DIALOG") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    m_fileList = Widgets::FindControl<CAudioFileList>(this, "ID_LISTCTRL_FILE_LIST", "CAudioFileList");
    if (m_fileList && !m_fileList->GetHandle()) {
        // A placeholder gets a hidden native window of its own.
        RemoveChild(m_fileList);
        m_fileList->Create(this, wxID_ANY, wxDefaultPosition, wxSize(200, 250), wxLC_REPORT | wxLC_VIRTUAL);
        m_fileList->Hide();
    }
    if (m_fileList) {
        m_fileList->InitColumns();
        m_fileList->Bind(EVT_AUDIO_FILE_REMOVE, &CTabImport::OnListRemove, this);
        m_fileList->Bind(EVT_AUDIO_FILE_ENABLE, &CTabImport::OnListEnable, this);
        m_fileList->Bind(EVT_AUDIO_FILE_DISABLE, &CTabImport::OnListDisable, this);
        m_fileList->Bind(EVT_AUDIO_FILE_SELECTED, &CTabImport::OnListSelected, this);
    }
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
}

ImportRun::SPageValues CTabImport::GetPageValues() const
{
    ImportRun::SPageValues values;
    const auto read = [this](const char* name, int32_t& value) {
        if (const auto* spin = dynamic_cast<const wxSpinCtrl*>(FindWindow(wxXmlResource::GetXRCID(name))))
            value = spin->GetValue();
    };
    read("ID_SPINCTRL_AUTO_STROKE_START", values.m_startKey);
    read("ID_SPINCTRL_NOTE_ASSIGN_INTERVAL", values.m_interval);
    read("ID_SPINCTRL_ANALYZE_THRESHOLD", values.m_thresholdDb);
    return values;
}

bool CTabImport::RunImport(const wxArrayString& files, const wxArrayString& folders, const SImportSettings& settings)
{
    return m_run.RunImport(files, folders, settings);
}

bool CTabImport::ImportAuto(bool)
{
    Record("ImportAuto");
    return m_run.ImportAuto();
}

bool CTabImport::ImportFolder(bool byName)
{
    Record("ImportFolder");
    return m_run.ImportFolder(byName);
}

bool CTabImport::AddAudioFiles(bool)
{
    Record("AddAudioFiles");
    return m_run.AddAudioFiles();
}

bool CTabImport::ImportManual(bool)
{
    Record("ImportManual");
    return m_run.ImportManual();
}

bool CTabImport::ImportSingle(bool)
{
    Record("ImportSingle");
    return m_run.ImportSingle();
}

void CTabImport::ImportSelection(int start, int end)
{
    Record("ImportSelection");
    m_run.ImportSelection(start, end);
}

bool CTabImport::AddFiles(const wxArrayString& paths, bool fromRecording)
{
    Record("AddFiles");
    return m_run.AddFiles(paths, fromRecording);
}

void CTabImport::AssignFilesToKey(int key, const wxArrayString& paths, bool loopOn)
{
    Record("AssignFilesToKey");
    m_run.AssignFilesToKey(key, paths, loopOn);
}

bool CTabImport::ImportFilesToKey(const wxArrayString& paths, int key, bool fromRecording)
{
    Record("ImportFilesToKey");
    return m_run.ImportFilesToKey(paths, key, fromRecording);
}

bool CTabImport::ImportFileHere(int key, bool loopOn)
{
    Record("ImportFileHere");
    return m_run.ImportFileHere(key, loopOn);
}

void CTabImport::SelectAllFiles()
{
    Record("SelectAllFiles");
    if (m_fileList)
        m_fileList->SelectAll();
}

int CTabImport::GetSelectionStart() const { return m_selStart; }
int CTabImport::GetSelectionEnd() const { return m_selEnd; }
bool CTabImport::HasPlayableSelection() const { return m_hasAudio && m_selStart >= 0 && m_selEnd > m_selStart; }
bool CTabImport::HasAudio() const { return m_hasAudio; }
void CTabImport::SetTestSelection(int start, int end, bool hasAudio)
{
    m_selStart = start;
    m_selEnd = end;
    m_hasAudio = hasAudio;
}

void CTabImport::UpdateFileList(Project::CProject& project, const Project::CSyncInfo& info)
{
    if (!m_fileList)
        return;
    Project::CSyncInfo any(info);
    any.SetAnyId(Project::kSyncMediaFile);
    const bool all = info.IsAllLevel();
    if (all || any.HasAdded(Project::kSyncMediaFile) || any.HasRemoved(Project::kSyncMediaFile))
        m_fileList->SetFiles(AllMediaIds(project));
    else if (any.IsMediaFileChanged(Project::kMediaIsEnabled))
        m_fileList->Refresh(false);
    const bool focusChanged = all || info.IsFocusChanged(Project::kFocusMediaID) ||
                              any.IsMediaFileChanged(Project::kMediaId);
    if (focusChanged && project.GetFocusMediaId() != -1)
        m_fileList->SelectFile(project.GetFocusMediaId());
}

void CTabImport::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    CTabBase::OnSync(project, info);
    UpdateFileList(project, info);
}

void CTabImport::OnProjectClose(Project::CProject& project)
{
    CTabBase::OnProjectClose(project);
    m_selStart = m_selEnd = -1;
    if (m_fileList)
        m_fileList->Clear();
}

void CTabImport::OnListRemove(wxCommandEvent&)
{
    Project::CProject* project = Project::GetCurrentProject();
    std::vector<int32_t> ids;
    if (!project || !m_fileList || m_fileList->GetSelectedFiles(ids) == 0)
        return;
    {
        Project::CSyncScope scope(*project);
        for (int32_t id : ids)
            project->RemoveMediaFile(id);
    }
    ShowText("Audio file removed from project.");
}

void CTabImport::OnListEnable(wxCommandEvent&)
{
    Project::CProject* project = Project::GetCurrentProject();
    std::vector<int32_t> ids;
    if (!project || !m_fileList || m_fileList->GetSelectedFiles(ids) == 0)
        return;
    Project::CSyncScope scope(*project);
    for (int32_t id : ids)
        if (project->GetMediaFile(id))
            project->SetMediaFileEnabled(id, true);
}

void CTabImport::OnListDisable(wxCommandEvent&)
{
    Project::CProject* project = Project::GetCurrentProject();
    std::vector<int32_t> ids;
    if (!project || !m_fileList || m_fileList->GetSelectedFiles(ids) == 0)
        return;
    Project::CSyncScope scope(*project);
    for (int32_t id : ids)
        if (project->GetMediaFile(id))
            project->SetMediaFileEnabled(id, false);
}

void CTabImport::OnListSelected(wxCommandEvent&)
{
    Project::CProject* project = Project::GetCurrentProject();
    std::vector<int32_t> ids;
    if (project && m_fileList && m_fileList->GetSelectedFiles(ids) == 1)
        project->FocusMediaFile(ids.front());
}
