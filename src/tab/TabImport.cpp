/*
 * Runs the page on which audio files are added, listed and turned into samples on keys. Import
 * commands are passed to m_run, which reaches back to the page through a set of seams, while
 * assigning, splitting and removing ranges goes to ImportPage functions with numbers read from the
 * controls. The focused media file drives the display: a sync opens it into m_fileData, then
 * updates the list, the graph and the enabled states, in that order. The selection in m_sel counts
 * frames of that file and is shared by the graph, the text fields, the arrow buttons and the
 * context menu. Controls may be null, so they are tested before use.
 */
#include "src/tab/PageControls.h"
#include "src/tab/TabImport.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "audio/FrameRange.h"
#include "audio/ThumbFile.h"
#include "audio/ThumbFileCache.h"
#include "audio/ZoneMapping.h"
#include "import/ui/AudioFileList.h"
#include "keyboard/KeyboardPanelBase.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/ManagerServices.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/TextHelpers.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/core/Curve.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/Tabs.h"
#include "widgets/ArrowSpinButton.h"
#include "widgets/Placeholder.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabImport, Widgets::CPnlCustomBase);

namespace {

using namespace ImportPage;

// OnGraphMarker ignores marker events of any other element type, so moving another element of the
// graph leaves the selection alone.
constexpr int32_t kSelectionElement = 13;
// The two greys colour ranges that have no root key or are disabled, and all ranges when there is
// no keyboard to take key colours from.
const wxColour kGreyBrush(223, 223, 223);
const wxColour kGreyPen(180, 180, 180);

// Layout ids are looked up by name at run time and so cannot be case labels, which is why the
// handlers below compare them in if chains.
int Id(const char* name) { return wxXmlResource::GetXRCID(name); }

// Lists the ids in the project's own iteration order. SetFiles is given this full list whenever
// the file list is refilled.
std::vector<int32_t> AllMediaIds(const Project::CProject& project)
{
    std::vector<int32_t> ids;
    for (auto it = project.MediaFileBegin(); it != project.MediaFileEnd(); ++it)
        ids.push_back((*it)->GetId());
    return ids;
}

// The alpha of the source colour is dropped; the result is opaque.
Plot::SRgba Rgba(const wxColour& c) { return Plot::SRgba{c.Red(), c.Green(), c.Blue(), 255}; }

}  // namespace

// The seams are set at construction so that m_run already knows its page before either setter is
// called.
CTabImport::CTabImport() : CTabBase(kTabImport, "Audio File/Assign") { ApplySeams(); }

CTabImport::~CTabImport() = default;

// Builds the whole set afresh each time, because SetSeams takes all seams together and a single
// one cannot be replaced alone.
void CTabImport::ApplySeams()
{
    ImportRun::CImportRun::SSeams seams;
    seams.m_page = this;
    seams.m_folder = m_folder;
    seams.m_manualDialog = m_manualDialog;
    // The project is looked up when the callback runs, not when it is created. The list is
    // refilled before selecting, so that files added a moment ago have a row that can be selected.
    seams.m_selectFiles = [this](const std::vector<int32_t>& ids) {
        Project::CProject* project = Context().CurrentProject();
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
    // The seams hold their own copy of the folder member, so changing the member alone would leave
    // m_run with the old one. SetManualDialog applies them again for the same reason.
    ApplySeams();
}

void CTabImport::SetManualDialog(ImportRun::ManualDialog dialog)
{
    m_manualDialog = std::move(dialog);
    ApplySeams();
}

// Sets up the controls once CreateControls has found them. The position, size, id and style
// arguments are ignored, and the result is true even if the layout was not found.
bool CTabImport::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    CreateControls(parent);
    if (m_graph) {
        if (m_xAxis)
            m_graph->AttachXControls(m_xAxis);
        if (m_yAxis)
            m_graph->AttachYControls(m_yAxis);
        m_graph->SetGraphIndex(0);
        GraphViewState state;
        state.allowBeforeStart = false;
        state.scrollBarEnabled = true;
        state.allButtonEnabled = true;
        state.hoverLineEnabled = true;
        state.selectionEnabled = true;
        state.selectionMode = true;
        state.xControlsEnabled = false;
        state.yControlsEnabled = false;
        state.zoomButtonsShown = true;
        state.timeLabelsVisible = false;
        state.amplitudeLabelsShown = true;
        state.welcomeEnabled = false;
        state.zoomMode = 1;
        state.yScaleMode = 1;
        state.anchor = GraphViewAnchor{0, 0.0};
        m_graph->SetViewState(state);
    }
    // The page takes what the notebook gives it: the layout's own size, not its full extent.
    SetMinSize(wxSize(400, 300));
    Layout();
    if (m_fileList)
        m_fileList->InitColumns();
    // The interval may be negative and may be 0; Remap treats 0 as nothing to do. The starting
    // value of 1 is set after the range, so it is set with these limits in place.
    if (m_interval) {
        m_interval->m_min = -48;
        m_interval->m_max = 48;
        m_interval->SetUnit("semi", true);
        m_interval->SetValue(1);
    }
    // The threshold runs from -80 to 0 dB, and the starting value of -45 lies within it.
    if (m_threshold) {
        m_threshold->SetUnit("dB", true);
        m_threshold->m_min = -80;
        m_threshold->m_max = 0;
        m_threshold->SetValue(-45);
    }
    // Puts the selection fields into their first state: while no file is open they read "n/a" and
    // are disabled.
    UpdateSelectionControls();
    return true;
}

void CTabImport::CreateControls(wxWindow* parent)
{
    using Widgets::FindControl;
    // A plain panel stands in when the layout cannot be loaded, unless a native window exists
    // already, so that the page can still hold children.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_DIALOG") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    m_topPanel = FindControl<CTopPanel>(this, "ID_IMPORT_TOPPANEL", "CTopPanel");
    m_fileList = FindControl<CAudioFileList>(this, "ID_LISTCTRL_FILE_LIST", "CAudioFileList");
    if (m_fileList && !m_fileList->GetHandle()) {
        // A placeholder gets a hidden native window of its own.
        RemoveChild(m_fileList);
        // RemoveChild has to come first because Create adds the list to its parent again, and a
        // window must not be added twice. The list is virtual: it asks for row contents when it
        // draws them.
        m_fileList->Create(this, wxID_ANY, wxDefaultPosition, wxSize(200, 250), wxLC_REPORT | wxLC_VIRTUAL);
        m_fileList->Hide();
    }
    m_removeButton = FindControl<wxButton>(this, "ID_BUTTON_REMOVE_AUDIO_FILE", "wxButton");
    m_addButton = FindControl<wxButton>(this, "ID_BUTTON_ADD_AUDIO_FILE", "wxButton");
    m_fileEnabled = FindControl<wxCheckBox>(this, "ID_CHECKBOX_ENABLE_AUDIO_FILE", "wxCheckBox");
    m_strokeEnabled = FindControl<wxCheckBox>(this, "ID_CHECKBOX_FOCUSED_STROKE_ENABLED", "wxCheckBox");
    m_deassignButton = FindControl<wxButton>(this, "ID_BUTTON_MANUAL_DEASSIGN", "wxButton");
    m_manualAssign = FindControl<wxButton>(this, "ID_BUTTON_MANUAL_ASSIGN", "wxButton");
    m_multiAssign = FindControl<wxButton>(this, "ID_BUTTON_MULTI_ASSIGN", "wxButton");
    m_remapButton = FindControl<wxButton>(this, "ID_BUTTON_MULTI_REMAP", "wxButton");
    m_continuous = FindControl<wxCheckBox>(this, "ID_CHECKBOX_MULTI_SAMPLE_CONTINUOUS", "wxCheckBox");
    m_manualNote = FindControl<Widgets::CSpinCtrlNote>(this, "ID_PANEL_MANUAL_STROKE_NOTE", "CSpinCtrlNote");
    m_startNote = FindControl<Widgets::CSpinCtrlNote>(this, "ID_PANEL_SPINNOTE_AUTO_STROKE_START", "CSpinCtrlNote");
    m_threshold = FindControl<Widgets::CSpinCtrl>(this, "ID_SPINCTRL_ANALYZE_THRESHOLD", "CSpinCtrl");
    m_interval = FindControl<Widgets::CSpinCtrl>(this, "ID_SPINCTRL_NOTE_ASSIGN_INTERVAL", "CSpinCtrl");
    m_fileLabel = FindControl<Kivo::Widget::CStaticText>(this, "ID_STATIC_IMPORT_VIEW_FILE", "CStaticText");
    m_selStartText = FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_SELECTION_START", "wxTextCtrl");
    m_selEndText = FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_SELECTION_STOP", "wxTextCtrl");
    m_selStartSpin =
        FindControl<Widgets::CArrowSpinButton>(this, "ID_SPINBUTTON_SELECTION_START", "CArrowSpinButton");
    m_selEndSpin = FindControl<Widgets::CArrowSpinButton>(this, "ID_SPINBUTTON_SELECTION_STOP", "CArrowSpinButton");
    m_deassignAll = FindControl<wxButton>(this, "ID_BUTTON_DEASSIGN_ALL", "wxButton");
    m_singleAssign = FindControl<wxButton>(this, "ID_BUTTON_SINGLE_ASSIGN", "wxButton");
    m_byName = FindControl<wxRadioButton>(this, "ID_RADIOBUTTON_ASSIGN_NAME", "wxRadioButton");
    m_byNumber = FindControl<wxRadioButton>(this, "ID_RADIOBUTTON_ASSIGN_NUMBER", "wxRadioButton");
    m_graph = FindControl<CPnlWaveGraph>(this, "ID_PANEL_IMPORT_WAVEGRAPH", "CPnlWaveGraph");
    m_xAxis = FindControl<wxWindow>(this, "ID_PANEL_XAXISMANAGER", "CPnlGraphXAxisManager");
    m_yAxis = FindControl<wxWindow>(this, "ID_PANEL_YAXISMANAGER", "CPnlGraphYAxisManager");

    // These handlers are bound on the page without an id, so they receive the events of all child
    // controls. In return each must call Skip for ids it does not know, or parent windows would
    // never see those events.
    Bind(wxEVT_BUTTON, &CTabImport::OnButton, this);
    Bind(wxEVT_CHECKBOX, &CTabImport::OnCheckBox, this);
    Bind(wxEVT_RADIOBUTTON, &CTabImport::OnRadio, this);
    // Binds the whole id range at once. A menu command must lie between these two ids to reach
    // OnMenu.
    Bind(wxEVT_MENU, &CTabImport::OnMenu, this, kMenuAssignSample, kMenuPlayNoLoop);
    Bind(wxEVT_TEXT_ENTER, &CTabImport::OnTextEnter, this);
    Bind(wxEVT_SPIN_UP, &CTabImport::OnSpinSelection, this);
    Bind(wxEVT_SPIN_DOWN, &CTabImport::OnSpinSelection, this);
    // Only the start note has a handler, as a change there moves the project's focus note. The
    // manual note is just read when a selection is assigned.
    Bind(Widgets::EVT_SPINCTRL_NOTE, &CTabImport::OnStartKey, this, Id("ID_PANEL_SPINNOTE_AUTO_STROKE_START"));
    // Only graph events carrying the id 0 reach these two handlers.
    Bind(EVT_GRAPH_MOUSE, &CTabImport::OnGraphMouse, this, 0);
    Bind(EVT_GRAPH_MARKER, &CTabImport::OnGraphMarker, this, 0);
    if (m_fileList) {
        m_fileList->Bind(EVT_AUDIO_FILE_REMOVE, &CTabImport::OnListRemove, this);
        m_fileList->Bind(EVT_AUDIO_FILE_ENABLE, &CTabImport::OnListEnable, this);
        m_fileList->Bind(EVT_AUDIO_FILE_DISABLE, &CTabImport::OnListDisable, this);
        m_fileList->Bind(EVT_AUDIO_FILE_SELECTED, &CTabImport::OnListSelected, this);
        m_fileList->Bind(EVT_AUDIO_FILE_DESELECTED, &CTabImport::OnListDeselected, this);
    }
}

// ---- Import commands ----

ImportRun::SPageValues CTabImport::GetPageValues() const
{
    // A value whose control is missing keeps the default that SPageValues gives it.
    ImportRun::SPageValues values;
    if (m_startNote)
        values.m_startKey = m_startNote->GetValue();
    if (m_interval)
        values.m_interval = m_interval->GetValue();
    if (m_threshold)
        values.m_thresholdDb = m_threshold->GetValue();
    return values;
}

bool CTabImport::RunImport(const wxArrayString& files, const wxArrayString& folders, const SImportSettings& settings)
{
    return m_run.RunImport(files, folders, settings);
}

// The flag is ignored here, as it is in AddAudioFiles, ImportManual and ImportSingle, so passing
// true or false makes no difference.
bool CTabImport::ImportAuto(bool)
{
    return m_run.ImportAuto();
}

bool CTabImport::ImportFolder(bool byName)
{
    return m_run.ImportFolder(byName);
}

bool CTabImport::AddAudioFiles(bool)
{
    return m_run.AddAudioFiles();
}

bool CTabImport::ImportManual(bool)
{
    return m_run.ImportManual();
}

bool CTabImport::ImportSingle(bool)
{
    return m_run.ImportSingle();
}

void CTabImport::ImportSelection(int start, int end)
{
    m_run.ImportSelection(start, end);
}

bool CTabImport::AddFiles(const wxArrayString& paths, bool fromRecording)
{
    return m_run.AddFiles(paths, fromRecording);
}

void CTabImport::AssignFilesToKey(int key, const wxArrayString& paths, bool loopOn)
{
    m_run.AssignFilesToKey(key, paths, loopOn);
}

// Takes the paths before the key, while AssignFilesToKey takes the key first. This one also
// reports the outcome to the caller.
bool CTabImport::ImportFilesToKey(const wxArrayString& paths, int key, bool fromRecording)
{
    return m_run.ImportFilesToKey(paths, key, fromRecording);
}

bool CTabImport::ImportFileHere(int key, bool loopOn)
{
    return m_run.ImportFileHere(key, loopOn);
}

// Works on the focused file only, whatever is selected in the list. It starts from the page's
// settings and overrides the root rule, importer kind, mode and continuous flag before running the
// import.
bool CTabImport::AssignMulti()
{
    Project::CProject* project = Context().CurrentProject();
    const Project::CMediaFile* file = project ? project->GetFocusMediaFile() : nullptr;
    if (!file)
        return false;
    SImportSettings settings = m_run.SettingsFromPage();
    settings.m_rootFromName = false;
    settings.m_importerKind = 0;
    settings.m_mode = int32_t(EImportMode::kMulti);
    // The conditional applies to the whole test, so a missing checkbox gives 0 just as an unticked
    // one does.
    settings.m_continuous = m_continuous && m_continuous->GetValue() ? 1 : 0;
    wxArrayString files;
    files.Add(file->GetFullName());
    return RunImport(files, wxArrayString(), settings);
}

// Imports the files selected in the list, or the focused file if none is selected. Returns false,
// without starting an import, when no usable file remains.
bool CTabImport::AssignSingle()
{
    Project::CProject* project = Context().CurrentProject();
    if (!project)
        return false;
    SImportSettings settings = m_run.SettingsFromPage();
    settings.m_mode = int32_t(EImportMode::kSingle);
    settings.m_rootFromName = true;
    // Reads as a chain: the name button gives 0, else the number button gives 1, else 2. The last
    // case also applies when both buttons are missing.
    settings.m_nameRule = m_byName && m_byName->GetValue() ? 0 : m_byNumber && m_byNumber->GetValue() ? 1 : 2;
    wxArrayString files;
    std::vector<int32_t> ids;
    if (m_fileList)
        m_fileList->GetSelectedFiles(ids);
    // An id of -1 means that no media file has the focus, so it must not enter the list.
    if (ids.empty() && project->GetFocusMediaId() != -1)
        ids.push_back(project->GetFocusMediaId());
    // Ids for which the project returns no file are passed over instead of stopping the import.
    for (int32_t id : ids)
        if (const Project::CMediaFile* file = project->GetMediaFile(id))
            files.Add(file->GetFullName());
    if (files.empty())
        return false;
    return RunImport(files, wxArrayString(), settings);
}

// ---- The file list ----

void CTabImport::SelectAllFiles()
{
    if (m_fileList)
        m_fileList->SelectAll();
}

void CTabImport::RemoveSelectedFiles()
{
    Project::CProject* project = Context().CurrentProject();
    std::vector<int32_t> ids;
    // GetSelectedFiles fills ids and returns how many there are. The pointer tests stand first, so
    // that a missing list is never asked.
    if (!project || !m_fileList || m_fileList->GetSelectedFiles(ids) == 0)
        return;
    ImportPage::RemoveMediaFiles(*project, ids);
    ShowText("Audio file removed from project.");
}

void CTabImport::SetSelectedFilesEnabled(bool enabled)
{
    Project::CProject* project = Context().CurrentProject();
    std::vector<int32_t> ids;
    if (project && m_fileList && m_fileList->GetSelectedFiles(ids) > 0)
        ImportPage::SetMediaFilesEnabled(*project, ids, enabled);
}

void CTabImport::ToggleSelectedFilesEnabled()
{
    Project::CProject* project = Context().CurrentProject();
    std::vector<int32_t> ids;
    if (project && m_fileList && m_fileList->GetSelectedFiles(ids) > 0)
        ImportPage::ToggleMediaFilesEnabled(*project, ids);
}

void CTabImport::OnListRemove(wxCommandEvent&) { RemoveSelectedFiles(); }
void CTabImport::OnListEnable(wxCommandEvent&) { SetSelectedFilesEnabled(true); }
void CTabImport::OnListDisable(wxCommandEvent&) { SetSelectedFilesEnabled(false); }

// The focus follows the list only when exactly one row is selected, so selecting several files
// leaves the focused file, and with it the graph, as it was. The controls are updated after the
// scope has closed.
void CTabImport::OnListSelected(wxCommandEvent&)
{
    Project::CProject* project = Context().CurrentProject();
    std::vector<int32_t> ids;
    if (project && m_fileList && m_fileList->GetSelectedFiles(ids) == 1) {
        Project::CSyncScope scope(*project);
        project->FocusMediaFile(ids.front());
    }
    UpdateFileControls();
}

void CTabImport::OnListDeselected(wxCommandEvent&) { UpdateFileControls(); }

// ---- Samples of the focused file ----

void CTabImport::ShowText(const wxString& text) const
{
    // Without a progress object the message is dropped, so callers need no test of their own.
    if (Progress::CProgress* progress = Progress::CProgress::Get())
        progress->SetText(text);
}

// Zero stands for no open file, which lets the range and selection code ask for the length without
// testing the pointer first.
int64_t CTabImport::FrameCount() const { return m_fileData ? m_fileData->GetFrameCount() : 0; }

double CTabImport::SampleRate() const { return m_fileData ? m_fileData->GetSampleRate() : 0.0; }

bool CTabImport::IsSelectionValid() const { return m_sel.IsValid(FrameCount(), m_fileData != nullptr); }

void CTabImport::RefreshGraph()
{
    if (Project::CProject* project = Context().CurrentProject())
        project->RefreshGraph();
}

// Turns a range of the open file into a sample on a key: bounds it, measures its peak, creates it
// and moves the focus to the new stroke. In a file of 1000 frames, a range from -50 to 1200
// becomes 0 to 1000.
void CTabImport::AssignRange(int32_t first, int32_t last, int32_t key)
{
    Project::CProject* project = Context().CurrentProject();
    if (!project || !m_fileData)
        return;
    first = std::max(first, 0);
    // The comparison is made in 64 bits because the frame count has that width. The result is no
    // larger than last, so it fits when narrowed again.
    last = int32_t(std::min<int64_t>(last, FrameCount()));
    // A range left without length creates nothing: 1000 to 1200 in a file of 1000 frames becomes
    // 1000 to 1000 and stops here.
    if (first == last)
        return;
    Project::IAppShell& shell = Project::GetAppShell();
    shell.SetCursorIdle(false);
    ShowText("Creating sample..");
    const float level = m_fileData->GetPeakInRange(SFrameRange{first, last});
    const int id = ImportPage::AssignFileRange(*project, level, first, last, key);
    // The cursor is restored before the result is examined, so the failure path below cannot leave
    // it busy.
    shell.SetCursorIdle(true);
    // A negative id reports failure; otherwise it is the id of the new stroke.
    if (id < 0) {
        ShowText("Sample assign failed.");
        return;
    }
    project->FocusStroke(id, false);
    ShowText("Sample assigned.");
}

void CTabImport::AssignSelection()
{
    const int32_t first = m_sel.m_start;
    const int32_t last = m_sel.m_end;
    // The bounds are copied and the selection cleared before the assignment, so an update caused
    // by the new sample no longer finds the old selection. If the note control is missing, the
    // sample goes to key 60.
    m_sel = ImportPage::SSelection();
    AssignRange(first, last, m_manualNote ? m_manualNote->GetValue() : 60);
}

int32_t CTabImport::StrokeAtFrame(int32_t frame) const
{
    const Project::CProject* project = Context().CurrentProject();
    return project ? ImportPage::StrokeAtFrame(*project, frame) : -1;
}

void CTabImport::SplitAtCursor()
{
    Project::CProject* project = Context().CurrentProject();
    if (!project)
        return;
    SSplitSource source;
    // Without an open file the peak callback stays unset and the frame count and rate are 0. The
    // callback uses the page, so it is meant for the duration of the split call below.
    if (m_fileData)
        source.m_peak = [this](int32_t first, int32_t last) {
            return m_fileData->GetPeakInRange(SFrameRange{first, last});
        };
    source.m_frames = FrameCount();
    source.m_rate = SampleRate();
    // The call returns null on success and otherwise a text with the reason, so the branch that
    // sees a pointer is the failure.
    if (const char* why = ImportPage::SplitAtCursor(*project, m_sel.m_start, source))
        ShowText(wxString("Split at cursor failed: ") + why);
    else
        ShowText("Split at cursor completed.");
}

void CTabImport::Remap()
{
    Project::CProject* project = Context().CurrentProject();
    const int32_t interval = m_interval ? m_interval->GetValue() : 1;
    // An interval of 0 is reported before the project is tested, so the message appears even when
    // no project is open.
    if (interval == 0) {
        ShowText("Nothing to do since remap interval is 0.");
        return;
    }
    if (!project)
        return;
    // Maps the zones of the focused file from the start note on, spaced by the interval. A missing
    // start control counts as note 24.
    const NAudio::AutoMapResult result = NAudio::AutoMapZones(
        *project, project->GetFocusMediaId(), m_startNote ? m_startNote->GetValue() : 24, interval);
    ShowText(result.IsSuccess() ? wxString("Remapping completed.") : result.message);
}

void CTabImport::DeassignFocusedStroke()
{
    Project::CProject* project = Context().CurrentProject();
    // The optional has three outcomes: empty, also used when there is no project, shows nothing,
    // while true and false choose between the success and the failure text.
    if (const std::optional<bool> removed = project ? ImportPage::DeassignFocusedStroke(*project) : std::nullopt)
        ShowText(*removed ? "Sample deassigned." : "Sample deassign failed.");
}

void CTabImport::DeassignAll()
{
    if (Project::CProject* project = Context().CurrentProject())
        ImportPage::DeassignFocusedFile(*project);
}

// ---- Selection ----

void CTabImport::SetSelectionStart(int64_t frame)
{
    // Text entry and the arrow buttons both end in this setter or its twin for the end. Going
    // through them keeps m_sel, the graph and the text fields in step, and the frame count is
    // passed along as the bound.
    if (m_sel.SetStart(frame, FrameCount()))
        RefreshGraph();
    RefreshGraph();
    UpdateSelectionControls();
}

void CTabImport::SetSelectionEnd(int64_t frame)
{
    if (m_sel.SetEnd(frame, FrameCount()))
        RefreshGraph();
    RefreshGraph();
    UpdateSelectionControls();
}

void CTabImport::SetSelectionFromText(bool start)
{
    wxTextCtrl* text = start ? m_selStartText : m_selEndText;
    if (!text || !m_fileData)
        return;
    const std::optional<int32_t> frame = ParseSelectionTime(text->GetValue(), SampleRate(), FrameCount());
    // Text that cannot be read as a time leaves the selection unchanged; the field is not
    // rewritten here.
    if (!frame)
        return;
    if (start)
        SetSelectionStart(*frame);
    else
        SetSelectionEnd(*frame);
}

void CTabImport::StepSelection(bool start, bool up)
{
    if (!m_fileData)
        return;
    // One step is a twentieth of a second: at 44100 Hz that is 2205 frames, added for up and
    // subtracted for down. The sums below use 64 bits, so a step near the end of the 32-bit range
    // cannot overflow.
    const int64_t step = int64_t(SampleRate() / 20.0) * (up ? 1 : -1);
    if (start)
        SetSelectionStart(int64_t(m_sel.m_start) + step);
    else
        SetSelectionEnd(int64_t(m_sel.m_end) + step);
}

void CTabImport::OnGraphMarker(CGraphMarkerEvent& event)
{
    if (event.GetElementType() != kSelectionElement)
        return;
    const SGraphRange range = event.GetRange();
    // A range with some length is first stored as an empty selection at its first frame, with a
    // refresh of its own, before SetFromGraph takes both ends. When both ends are equal this step
    // is left out.
    if (range.first != range.last) {
        m_sel.m_start = m_sel.m_end = range.first;
        RefreshGraph();
    }
    m_sel.SetFromGraph(range.first, range.last);
    RefreshGraph();
    UpdateSelectionControls();
}

// Besides building the menu it remembers the frame and the stroke under it. OnMenu and Zoom work
// with these later, so it has to run before a command is sent.
std::vector<SMenuItem> CTabImport::GraphMenuAt(int32_t frame)
{
    m_menuFrame = frame;
    SGraphMenuState state;
    // Both ends count as inside, so a click on the last selected frame still gets the selection's
    // menu.
    state.m_inSelection = IsSelectionValid() && frame >= m_sel.m_start && frame <= m_sel.m_end;
    if (!state.m_inSelection) {
        // The stroke is looked up only outside the selection; inside, the menu state keeps its
        // default stroke.
        m_menuStroke = StrokeAtFrame(frame);
        state.m_stroke = m_menuStroke;
        const Project::CProject* project = Context().CurrentProject();
        if (m_menuStroke >= 0 && project) {
            state.m_strokePlayable = project->IsStrokePlayable(m_menuStroke);
            // Splitting is offered only while the play position is visible and the cursor, which
            // is the selection's start, lies in the focused stroke. It is the focused stroke that
            // counts, not the one under the mouse.
            state.m_canSplit = m_graph && m_graph->IsPlayPositionVisible() &&
                               StrokeAtFrame(m_sel.m_start) == project->GetFocusStrokeId();
        }
    }
    return GraphMenu(state);
}

void CTabImport::OnGraphMouse(CGraphMouseEvent& event)
{
    Project::CProject* project = Context().CurrentProject();
    // Action 2 focuses the stroke under the frame and moves the play position, 4 and 5 zoom in and
    // out by 1.1 around the frame, and 0 opens the menu. Other actions do nothing.
    switch (event.GetAction()) {
    case 2: {
        const int32_t stroke = StrokeAtFrame(event.GetFrame());
        if (project && stroke >= 0) {
            Project::CSyncScope scope(*project);
            project->FocusStroke(stroke, true);
        }
        // The play position moves even where no stroke lies under the frame.
        if (m_graph)
            m_graph->SetPlayPosition(event.GetFrame());
        break;
    }
    case 4:
        if (m_graph)
            m_graph->View().ZoomInAt(1.1, event.GetFrame());
        break;
    case 5:
        if (m_graph)
            m_graph->View().ZoomOutAt(1.1, event.GetFrame());
        break;
    case 0: {
        std::vector<Widgets::SMenuEntry> entries;
        for (const SMenuItem& item : GraphMenuAt(event.GetFrame())) {
            // An item id of 0 stands for a separator and so can never be a command.
            if (item.m_id == 0) {
                entries.push_back(Widgets::SMenuEntry::Separator());
                continue;
            }
            Widgets::SMenuEntry entry;
            entry.m_id = item.m_id;
            entry.m_text = item.m_text;
            entry.m_enabled = item.m_enabled;
            entries.push_back(entry);
        }
        // The mouse position is given in screen coordinates, while the position passed here is
        // relative to this window.
        const int chosen = Widgets::GetPopupMenu().Show(*this, entries, ScreenToClient(wxGetMousePosition()));
        if (chosen != Widgets::IPopupMenu::kNoChoice) {
            // The choice is sent as an ordinary menu event and handled before ProcessEvent
            // returns, so a popup choice takes the same path through OnMenu as any other menu
            // command.
            wxCommandEvent command(wxEVT_MENU, chosen);
            command.SetEventObject(this);
            GetEventHandler()->ProcessEvent(command);
        }
        break;
    }
    default:
        break;
    }
}

// Receives whatever OnMenu does not handle itself. The menu zooms by 3 around the frame remembered
// by GraphMenuAt, a much larger step than the 1.1 used for the mouse actions.
void CTabImport::Zoom(int command)
{
    if (!m_fileData || !m_graph)
        return;
    Project::CProject* project = Context().CurrentProject();
    CGraphView& view = m_graph->View();
    switch (command) {
    case kMenuZoomIn:
        view.ZoomInAt(3.0, m_menuFrame);
        break;
    case kMenuZoomOut:
        view.ZoomOutAt(3.0, m_menuFrame);
        break;
    case kMenuZoomOutFull:
        view.ZoomToRange({0, int32_t(FrameCount())});
        break;
    case kMenuZoomSelection:
        if (IsSelectionValid())
            view.ZoomToRange({m_sel.m_start, m_sel.m_end});
        break;
    case kMenuZoomSample:
        // Uses the stroke remembered when the menu was built, and does nothing if the project or
        // that stroke is not found.
        if (const Project::CStroke* stroke = project ? project->GetStroke(m_menuStroke) : nullptr)
            view.ZoomToRange({int32_t(stroke->GetNumber(Project::kStrokeBegin)),
                              int32_t(stroke->GetNumber(Project::kStrokeEnd))});
        break;
    default:
        break;
    }
    RefreshGraph();
}

void CTabImport::OnMenu(wxCommandEvent& event)
{
    Project::CProject* project = Context().CurrentProject();
    // Starts playback by sending a button event from this page. OnButton has no branch for the two
    // play ids and skips them, so the event travels on to the parent windows.
    const auto send = [this](const char* button) {
        wxCommandEvent command(wxEVT_BUTTON, Id(button));
        command.SetEventObject(this);
        GetEventHandler()->ProcessEvent(command);
    };
    switch (event.GetId()) {
    case kMenuPlayNoLoop:
        send("ID_BUTTON_PLAY_AUDIO_NO_LOOP");
        break;
    case kMenuPlayFromStart:
        // The selection is reset before the event goes out, because GetPlaySelectionStart takes
        // its answer from m_sel.
        m_sel = ImportPage::SSelection();
        send("ID_BUTTON_PLAY_AUDIO");
        break;
    case kMenuAssignSample:
        AssignSelection();
        break;
    case kMenuDeassignSample:
        if (project)
            ShowText(ImportPage::DeassignStroke(*project, m_menuStroke) ? "Sample deassigned."
                                                                         : "Sample deassign failed.");
        break;
    case kMenuDisableSample:
    // Both commands share one call; comparing the id with kMenuEnableSample yields the new state.
    case kMenuEnableSample:
        if (project)
            ImportPage::SetStrokeEnabled(*project, m_menuStroke, event.GetId() == kMenuEnableSample);
        break;
    case kMenuSplitAtCursor:
        SplitAtCursor();
        break;
    default:
        Zoom(event.GetId());
        break;
    }
}

// ---- Controls ----

void CTabImport::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == Id("ID_BUTTON_ADD_AUDIO_FILE")) {
        AddAudioFiles();
    } else if (id == Id("ID_BUTTON_REMOVE_AUDIO_FILE")) {
        RemoveSelectedFiles();
    } else if (id == Id("ID_BUTTON_MANUAL_DEASSIGN")) {
        DeassignFocusedStroke();
    } else if (id == Id("ID_BUTTON_MANUAL_ASSIGN")) {
        AssignSelection();
    } else if (id == Id("ID_BUTTON_MULTI_ASSIGN")) {
        AssignMulti();
    } else if (id == Id("ID_BUTTON_MULTI_REMAP")) {
        Remap();
    } else if (id == Id("ID_BUTTON_DEASSIGN_ALL")) {
        DeassignAll();
    } else if (id == Id("ID_BUTTON_SINGLE_ASSIGN")) {
        AssignSingle();
    } else {
        // Lets buttons this page does not handle, such as the play buttons, go on to the parent
        // windows.
        event.Skip();
    }
}

void CTabImport::OnCheckBox(wxCommandEvent& event)
{
    Project::CProject* project = Context().CurrentProject();
    if (event.GetId() == Id("ID_CHECKBOX_ENABLE_AUDIO_FILE")) {
        // The file checkbox toggles the selected files and passes no state along, whereas the
        // stroke checkbox below applies its own checked state to the focused stroke.
        ToggleSelectedFilesEnabled();
    } else if (event.GetId() == Id("ID_CHECKBOX_FOCUSED_STROKE_ENABLED")) {
        if (project && project->IsFocusValid())
            ImportPage::SetStrokeEnabled(*project, project->GetFocusStrokeId(), event.IsChecked());
    } else {
        event.Skip();
    }
}

// Nothing is imported or stored here. AssignSingle reads the two buttons when it runs.
void CTabImport::OnRadio(wxCommandEvent& event)
{
    // The two buttons form the layout's one group, so setting one clears the other.
    if (event.GetId() == Id("ID_RADIOBUTTON_ASSIGN_NAME") && m_byName)
        m_byName->SetValue(true);
    else if (event.GetId() == Id("ID_RADIOBUTTON_ASSIGN_NUMBER") && m_byNumber)
        m_byNumber->SetValue(true);
    else
        event.Skip();
}

void CTabImport::OnTextEnter(wxCommandEvent& event)
{
    if (event.GetId() == Id("ID_TEXTCTRL_SELECTION_START"))
        SetSelectionFromText(true);
    else if (event.GetId() == Id("ID_TEXTCTRL_SELECTION_STOP"))
        SetSelectionFromText(false);
    else
        event.Skip();
}

void CTabImport::OnSpinSelection(wxSpinEvent& event)
{
    // Up and down arrive at the same handler, so the event type is what gives the direction.
    const bool up = event.GetEventType() == wxEVT_SPIN_UP;
    if (event.GetId() == Id("ID_SPINBUTTON_SELECTION_START"))
        StepSelection(true, up);
    else if (event.GetId() == Id("ID_SPINBUTTON_SELECTION_STOP"))
        StepSelection(false, up);
    else
        event.Skip();
}

void CTabImport::OnStartKey(wxCommandEvent&)
{
    Project::CProject* project = Context().CurrentProject();
    // The focus note follows the start key only when the project already has a valid focus.
    if (!project || !project->IsFocusValid() || !m_startNote)
        return;
    Project::CSyncScope scope(*project);
    project->FocusNote(m_startNote->GetValue(), false);
}

// ---- Queries ----

int CTabImport::GetPlaySelectionStart() const { return IsPlayPositionShown() ? m_sel.m_start : 0; }
NAudio::IRealTimeNotify* CTabImport::GetRealTimeNotify() { return m_graph; }
bool CTabImport::IsPlayPositionShown() const { return m_graph && m_graph->IsPlayPositionVisible(); }
int CTabImport::GetSelectionStart() const { return m_sel.m_start; }
int CTabImport::GetSelectionEnd() const { return m_sel.m_end; }
// In test mode only the order of the bounds is checked, since there may be no file to measure them
// against. Otherwise the selection must be valid for the open file.
bool CTabImport::HasPlayableSelection() const
{
    return m_testAudio ? m_sel.m_start >= 0 && m_sel.m_end > m_sel.m_start : IsSelectionValid();
}
bool CTabImport::HasAudio() const { return m_testAudio || m_fileData != nullptr; }
// Writes the bounds directly, without the checks of the normal setters. With hasAudio set,
// HasAudio answers true even though no file is open.
void CTabImport::SetTestSelection(int start, int end, bool hasAudio)
{
    m_sel.m_start = start;
    m_sel.m_end = end;
    m_testAudio = hasAudio;
}

// ---- Change handling ----

void CTabImport::OnProjectOpen(Project::CProject& project)
{
    CTabBase::OnProjectOpen(project);
    // Media ids belong to a project, so the same id may mean another file in the new one.
    // Forgetting the opened id makes UpdateOpenedFile load it again.
    m_openedFileId = -1;
}

void CTabImport::OnProjectClose(Project::CProject& project)
{
    CTabBase::OnProjectClose(project);
    // The selection, the list and the audio data all refer to the closing project and are dropped
    // together. With the data gone, FrameCount gives 0 and the opened id no longer matches a file.
    m_sel = ImportPage::SSelection();
    if (m_fileList)
        m_fileList->Clear();
    m_fileData.reset();
    m_openedFileId = -1;
}

void CTabImport::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    CTabBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    UpdateAll(project, info);
}

// The order is needed. The file is opened first because the graph draws from m_fileData, and the
// selection controls come last because UpdateGraph may reset m_sel, which they show.
void CTabImport::UpdateAll(Project::CProject& project, const Project::CSyncInfo& info)
{
    UpdateOpenedFile(project, info);
    UpdateFileList(project, info);
    UpdateGraph(project, info);
    const bool all = info.IsAllLevel();
    if (all || info.IsFocusChanged(Project::kFocusMediaID)) {
        const bool focused = project.GetFocusMediaFile() != nullptr;
        TabPage::EnableIfPresent(m_multiAssign, focused);
        TabPage::EnableIfPresent(m_singleAssign, focused);
    }
    if (all || info.IsFocusChanged(Project::kFocusStrokeID)) {
        TabPage::EnableIfPresent(m_deassignAll, project.IsFocusValid());
        // The box is written only while a stroke has the focus; otherwise it keeps its last state.
        if (project.IsFocusValid() && m_strokeEnabled)
            m_strokeEnabled->SetValue(project.GetFocusStroke()->GetInt(Project::kStrokeIsEnabled) != 0);
    }
    // Checked at each sync, without a change test: remapping needs at least one zone.
    TabPage::EnableIfPresent(m_remapButton, project.GetZoneBegin() != project.GetZoneEnd());
    UpdateFileControls();
    UpdateSelectionControls();
}

void CTabImport::UpdateOpenedFile(Project::CProject& project, const Project::CSyncInfo& info)
{
    if (!info.IsAllLevel() && !info.IsFocusChanged(Project::kFocusMediaID))
        return;
    const Project::CMediaFile* file = project.GetFocusMediaFile();
    // The focused file is opened once, as a matching id returns here. When no file has the focus,
    // the earlier data and id are kept, so returning to the same file loads nothing.
    if (!file || file->GetId() == m_openedFileId)
        return;
    // The id is recorded before loading, so a sync arriving during the load would find it and not
    // open the file twice.
    m_openedFileId = file->GetId();
    Project::IAppShell& shell = Project::GetAppShell();
    shell.SetCursorIdle(false);
    ShowText(wxString::Format("Opening %s...", file->GetFileName()));
    m_fileData = NAudio::GetThumbFileCache().GetThumbFile(uint32_t(file->GetId()), file->GetFullName());
    ShowText(wxString::Format("File %s opened successfully.", file->GetFullName()));
    if (Progress::CProgress* progress = Progress::CProgress::Get())
        progress->SetProgress(100);
    shell.SetCursorIdle(true);
}

void CTabImport::UpdateFileList(Project::CProject& project, const Project::CSyncInfo& info)
{
    if (!m_fileList)
        return;
    // A copy is needed because SetAnyId alters the object and info is const. The copy answers for
    // media files in general, while info is still used for the level and focus tests.
    Project::CSyncInfo any(info);
    any.SetAnyId(Project::kSyncMediaFile);
    const bool all = info.IsAllLevel();
    // The rows are rebuilt only when files were added or removed, or for a full update. A changed
    // enabled flag needs just a repaint, since the virtual list fetches its contents while
    // drawing.
    if (all || any.HasAdded(Project::kSyncMediaFile) || any.HasRemoved(Project::kSyncMediaFile))
        m_fileList->SetFiles(AllMediaIds(project));
    else if (any.IsMediaFileChanged(Project::kMediaIsEnabled))
        m_fileList->Refresh(false);
    const bool focusChanged =
        all || info.IsFocusChanged(Project::kFocusMediaID) || any.IsMediaFileChanged(Project::kMediaId);
    // Selecting comes after the refill above, so the focused file has its row by then.
    if (focusChanged && project.GetFocusMediaId() != -1)
        m_fileList->SelectFile(project.GetFocusMediaId());
}

void CTabImport::UpdateGraph(Project::CProject& project, const Project::CSyncInfo& info)
{
    if (!m_graph)
        return;
    Project::CSyncInfo any(info);
    any.SetAnyId(Project::kSyncStroke);
    const bool all = info.IsAllLevel();
    const bool fileChanged = all || info.IsFocusChanged(Project::kFocusMediaID);
    // Everything up to EndUpdate must stay free of early returns, or the graph would be left in
    // its update state.
    m_graph->BeginUpdate();
    if (fileChanged) {
        const Project::CMediaFile* file = project.GetFocusMediaFile();
        m_graph->ShowScrollBar(file != nullptr);
        m_graph->ShowYSlider(file != nullptr);
        if (!file) {
            m_graph->ClearStroke();
            m_shownFileId = -1;
        } else if (file->GetId() != m_shownFileId) {
            // Reached only when another file is to be shown. A full update for the same file skips
            // this block and so keeps the user's zoom and selection.
            m_shownFileId = file->GetId();
            m_graph->ClearCurves();
            m_graph->ClearSelection();
            if (m_fileData)
                m_graph->SetStrokeData(m_fileData, GraphCurveSpec());
            m_graph->View().SetViewAnchor(GraphViewAnchor{});
            if (m_fileLabel)
                m_fileLabel->SetLabel(ShortenPath(file->GetFullName()));
            // The old frames referred to the previous file and mean nothing in this one.
            m_sel = ImportPage::SSelection();
        }
    }
    // A changed file always counts as changed strokes, so the ranges of a new file are built in
    // the same pass.
    const bool strokesChanged = fileChanged || info.IsFocusChanged(Project::kFocusStrokeID) ||
                                any.IsStrokeChanged(Project::kStrokeStart) || any.IsStrokeChanged(Project::kStrokeStop) ||
                                any.IsStrokeChanged(Project::kStrokeIsEnabled) || any.HasAdded(Project::kSyncStroke) ||
                                any.HasRemoved(Project::kSyncStroke);
    if (strokesChanged) {
        // Ranges and their colours are rebuilt from nothing, so removed strokes need no handling
        // of their own.
        m_rangeColours.clear();
        m_graph->ClearCurves();
        const Kbd::CKeyboardPanelBase* keyboard = m_topPanel ? m_topPanel->GetKeyboard() : nullptr;
        const int32_t focusStroke = project.GetFocusStrokeId();
        for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z) {
            const int32_t root = (**z).GetInt(Project::kZoneRootKey);
            for (auto s = (**z).StrokeBegin(); s != (**z).StrokeEnd(); ++s) {
                const Project::CStroke& stroke = **s;
                // Strokes cut from other files are not drawn, as the graph shows a single file at
                // a time.
                if (stroke.GetInt(Project::kStrokeFileID) != m_shownFileId)
                    continue;
                wxColour brush = kGreyBrush, pen = kGreyPen;
                // A stroke is grey without a root key, or when disabled, unless it has the focus.
                // A disabled stroke on key 60 is grey, and takes the colours of that key while it
                // is focused.
                const bool grey = root == -1 || (stroke.GetInt(Project::kStrokeIsEnabled) == 0 && stroke.GetId() != focusStroke);
                if (!grey && keyboard) {
                    brush = keyboard->GetKey(root).GetColour();
                    pen = keyboard->GetKeyPen(root).GetColour();
                }
                // The colours are recorded before the data test, so the list is complete even when
                // the file's audio is not there to place the ranges.
                m_rangeColours.push_back({stroke.GetId(), brush, pen});
                if (!m_fileData)
                    continue;
                SRangeStyle style{GuiColours::SolidPen(Rgba(pen)), GuiColours::SolidBrush(Rgba(brush))};
                Plot::SRangeInfo range;
                // The caption strip under the range carries no text: its tag shows the key's
                // colours, as the range does.
                range.m_colours = {Rgba(pen), Rgba(pen), Rgba(brush)};
                range.m_value = stroke.GetId() == focusStroke ? 1 : 0;
                // Stroke positions are converted to frames of the open file, which is why nothing
                // is drawn without m_fileData.
                m_graph->SetRangeElement(m_fileData->ToFrame(stroke.GetNumber(Project::kStrokeBegin)),
                                         m_fileData->ToFrame(stroke.GetNumber(Project::kStrokeStop)), style, range, 0);
            }
        }
    }
    // The selection is set again on each pass, outside the stroke test, because it can change
    // while the strokes stay the same. An invalid one is given to the graph as the empty range 0
    // to 0.
    m_graph->ClearSelection();
    if (IsSelectionValid())
        m_graph->SetSelection(m_sel.m_start, m_sel.m_end);
    else
        m_graph->SetSelection(0, 0);
    m_graph->EndUpdate();
}

void CTabImport::UpdateFileControls()
{
    std::vector<int32_t> ids;
    const bool any = m_fileList && m_fileList->GetSelectedFiles(ids) > 0;
    TabPage::EnableIfPresent(m_removeButton, any);
    TabPage::EnableIfPresent(m_fileEnabled, any);
    const Project::CProject* project = Context().CurrentProject();
    // With several files selected, the box shows the state of the first one only, although a click
    // on it acts on all of them.
    if (any && m_fileEnabled && project)
        if (const Project::CMediaFile* first = project->GetMediaFile(ids.front()))
            m_fileEnabled->SetValue(first->GetParam(Project::kMediaIsEnabled).AsInt() != 0);
}

void CTabImport::UpdateSelectionControls()
{
    const bool valid = IsSelectionValid();
    if (m_selStartText && m_selEndText) {
        // ChangeValue sends no text event, so the update cannot be mistaken for typing. Both
        // fields read "n/a" unless the whole selection is valid.
        m_selStartText->ChangeValue(valid ? FormatSelectionTime(m_sel.m_start, SampleRate()) : wxString("n/a"));
        m_selEndText->ChangeValue(valid ? FormatSelectionTime(m_sel.m_end, SampleRate()) : wxString("n/a"));
    }
    const Project::CProject* project = Context().CurrentProject();
    const bool focus = project && project->IsFocusValid();
    // Removing or enabling a stroke is offered only without a valid selection, and manual
    // assignment below only with one, so the two groups are never active together.
    TabPage::EnableIfPresent(m_deassignButton, focus && !valid);
    TabPage::EnableIfPresent(m_strokeEnabled, focus && !valid);
    // The element type is spelled out because the members are pointers to different classes, from
    // which no common type could be deduced.
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_manualAssign, m_selStartText, m_selEndText,
                                                               m_selStartSpin, m_selEndSpin})
        TabPage::EnableIfPresent(window, valid);
}
