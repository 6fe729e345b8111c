#pragma once
// The one-page editor: toolbar, instrument fields with the transfer state, the waveform
// graph with audition, zoom and loop options, the zone and sample properties, recording and
// the keyboard, all built from the layout "ID_WAVEVIEW_SIMPLE". This part makes the page and
// binds its controls, holds the enabling rule and the per-stroke edits; the handlers, the
// change handling, the status line, the menus and the size classes build on its members.
// GUI thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>

#include "kivo/app/Clock.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/GraphResize.h"
#include "src/tab/WaveViewBase.h"
#include "src/tab/simple/RecordHandler.h"
#include "src/tab/simple/logic/GraphHandler.h"
#include "src/tab/simple/logic/PageCommands.h"

class CTopPanel;
class wxBitmapButton;
class wxStaticBitmap;

namespace Kivo::ProtocolManager {
class CManager;
}
namespace Kivo::FileManager {
class ICommandEx;
}
namespace NAudio {
class CAData;
class CAThumbFile;
class CPlayerMonitorDataEvent;
class CRecordMonitorDataEvent;
}  // namespace NAudio
namespace Project {
class CZone;
}
namespace Status {
class CAppStateChanger;
struct SAppStatus;
}
namespace Tooltip {
class CTooltip;
}
namespace TabSimple {
class CMarkerEdit;
class CWaveGraphAdapter;
}  // namespace TabSimple
namespace Widgets {
class CBitmap;
class CButton;
class CButtonBitmap;
class CButtonFadeIn;
class CButtonFadeOut;
class CButtonLoop;
class CButtonPlay;
class CButtonRecord;
class CButtonRemoveZone;
class CButtonSegment3;
class CButtonSelectZone;
class CButtonSelectZoneAll;
class CButtonSymbol;
class CButtonToolbar;
class CButtonUnpitched;
class CButtonZoom;
class CCheckBox;
class CCombo;
class CLine;
class CSlider;
class CSpinCtrlCustom;
class CTextCtrl;
class CVUMeter;
namespace Widget {
class CProgress;
}
}  // namespace Widgets

// The sound categories of the category combo, "Undefined" left out, sorted by name
// (case-sensitive); each entry keeps its position in the list without "Undefined".
class CCategoryList {
public:
    struct SEntry {
        wxString name;
        int index = 0;
    };
    explicit CCategoryList(const wxArrayString& names);
    // Over the instrument catalogue's category names.
    CCategoryList();

    std::vector<SEntry> m_entries;
    wxArrayString m_names;  // stays empty
};

class CTabSimple : public CWaveViewBase,
                   public TabSimple::IGraphHandler,
                   public TabSimple::IRecordHandlerNotify,
                   public IGraphResize {
public:
    // An edit applied to every selected stroke through its marker editor.
    class IAction {
    public:
        explicit IAction(CTabSimple* tab) : m_tab(tab) {}
        virtual void Apply(TabSimple::CMarkerEdit& edit, Project::CStroke& stroke) = 0;
        virtual void Finish() {}
        virtual ~IAction() = default;

    protected:
        CTabSimple* m_tab;
    };
    // Shifts the loops of the other selected strokes by the moved stroke's change.
    class CLoopCopy : public IAction {
    public:
        CLoopCopy(CTabSimple* tab, int32_t sourceStrokeId, double loopStartDelta, double loopLengthDelta)
            : IAction(tab), m_sourceStrokeId(sourceStrokeId), m_loopStartDelta(loopStartDelta),
              m_loopLengthDelta(loopLengthDelta)
        {
        }
        void Apply(TabSimple::CMarkerEdit& edit, Project::CStroke& stroke) override;
        void Finish() override;

    private:
        int32_t m_sourceStrokeId;
        double m_loopStartDelta;
        double m_loopLengthDelta;
    };
    class CLoopEnable : public IAction {
    public:
        CLoopEnable(CTabSimple* tab, bool enable) : IAction(tab), m_enable(enable) {}
        void Apply(TabSimple::CMarkerEdit& edit, Project::CStroke& stroke) override;
        void Finish() override;

    private:
        bool m_enable;
    };
    class CXFadePercent : public IAction {
    public:
        CXFadePercent(CTabSimple* tab, int percent) : IAction(tab), m_percent(percent) {}
        void Apply(TabSimple::CMarkerEdit& edit, Project::CStroke& stroke) override;

    private:
        int m_percent;
    };

    enum : int { kSizeClassNone = 3 };
    // The sample menu's commands.
    enum : int { kMenuActivateSample = 16, kMenuRemoveSample = 17 };

    CTabSimple();
    ~CTabSimple() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    // The layout loading and binding of Create alone.
    void CreateControls();

    // The enabling rule; the result is applied to the controls.
    void EnableControls(bool enable);
    void EnableToolbar(bool enable);
    // lock: the keyboard of the top panel is disabled.
    void LockKeyboard(bool lock);
    // sizes: the {width, height} of the three size classes; scaled by the GUI scale factor.
    void ApplySizeClass(wxWindow* control, const std::array<wxSize, 3>& sizes, int sizeClass, bool keepFont);
    // The size class of the page width; on a class change the controls of the size table get
    // that class's sizes and fonts, with the page frozen. Nothing before the controls are bound.
    void UpdateSizeClass(int width);
    // The control a size-table layout name stands for, or null.
    wxWindow* SizedControl(std::string_view layoutName) const;
    // The status line from the state machine's record and the connection; an unchanged record
    // repaints nothing unless forced.
    void UpdateStatus(bool force);
    int GetStatusUpdateCount() const { return m_statusUpdateCount; }
    // How many controls the size classes have resized so far.
    int GetSizeApplyCount() const { return m_sizeApplyCount; }
    // In one change scope: the stroke strokeId of the focused zone enabled, the others not,
    // and focused. Nothing for a zone without strokes.
    void ActivateSample(int32_t strokeId);
    void ResetTooltip();
    bool GetStrokeIdAt(int n, int32_t& strokeId) const;
    void GetSelectionRange(int& start, int& end) const;
    void ApplyToSelectedStrokes(IAction& action);

    // Project::IView. Follows the focus: the shown media file, the graph and the enabling;
    // the top panel gets every change.
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    // CTabBase and CWaveViewBase
    void GetStrokeRenderOptions(NAudio::SRenderSettings& settings) override;
    void GetCurveStyle(GraphViewState& state, int graphIndex) override;

    // The view's calls, recorded until their handlers come.
    void StartRecording();
    void StopRecording();
    void ToggleRecord();
    void ZoomIn();
    void ZoomOut();
    int OnKey(int keyCode, bool down);
    void SetPlayState(int state);
    int GetPlayState() const { return m_playState; }
    void OnRecordStopped();
    // The name field's warning in control: shown only for a fit status above 1.
    void ShowNameStatus(int fitStatus, wxWindow* control);
    // Puts an instrument name, fitted for the instrument's display, into the name editor.
    void ShowInstrumentName(const wxString& name);
    // The root key from the shown rendering's pitch estimate: a confident estimate within the
    // key range moves the selected strokes there; the result is reported in a message box.
    void ReanalyzeRootKey();
    // The category's preset values (or the preset's defaults) into the embedded preset.
    void ApplyCategoryPreset();
    // The loop-decay flag: a stroke's is on when both its fade-out and its loop are; the
    // instrument's when some stroke's would be.
    void UpdateStrokeLoopDecay(Project::CStroke& stroke);
    void UpdateSelectedLoopDecay();
    void UpdateInstrumentLoopDecay();
    void OnSampleClicked(int sampleIndex);
    // The sample of the focused zone: activated alone (add false; a click on the active
    // sample of an enabled zone mutes the zone instead) or only focused (add true).
    void FocusSampleAt(int sampleIndex, bool add);
    // Focuses the sample and pops up its menu; the choice comes back as a wxEVT_MENU.
    void ShowSampleMenu(int sampleIndex);
    void CopyZoneSettings(const Project::CZone* source, Project::CZone* target);
    bool IsInstrumentConnected() const { return m_connected; }
    void OnInstrumentOffline();
    void OnInstrumentChanged();
    void OnInstrumentDisconnected();
    void CheckInstrumentCompatibility(Kivo::ProtocolManager::CManager* manager);
    // Before a generation: the project's embedded preset values into the page.
    void PrepareGenerate();
    // The record button and the Tools menu's record command: the record step of the handler's state.
    void OnBtnRecord();
    // Sample toggles and spins over the selected strokes.
    void OnBtnFadeIn();
    void OnBtnFadeOut();
    void OnSpinSampleGain(double valueDb, int kind);
    void OnSpinFadeOut(double ms, int kind);
    void OnBtnLoopEnable();
    void OnSpinLoopXFade(double percent, int kind);
    // These two act on the selection whatever the focus.
    void OnSpinDetune(double cents, int kind);
    void OnBtnUnpitched();
    // The typed name fitted for the instrument display; stored only when it fits or was compressed.
    void OnTextName(const wxString& text);
    void OnSliderVolume(int value);
    void OnBtnKbdPlay();
    // Another audio file chosen: its earliest stroke of an enabled zone (else a disabled one) is
    // focused, keeping the selection.
    void OnComboWavFile(int selection);
    // The names of the project's media files in project order, the shown one selected.
    void FillAudioFileList(const Project::CProject& project);
    // Disabled first, so that a second click asks nothing.
    void OnBtnCancel();
    // The root-key spin: "Clear Warning", "Reanalyze", or a move of the focused stroke to the key.
    void OnSpinRootKey(double key, int kind);
    // The monitor box was switched: asks for input metering on or off.
    void OnMonitorSwitched(bool on);

    // ---- Commands: the event table, forwarded commands, drop-down menus, connection ----
    // Binds the page's event table; once, from CreateControls.
    void BindEventTable();
    // The main frame's command of that layout name, processed at once through the page's
    // handler chain; then the follow-up (TabSimple::EFollowUp).
    void ForwardCommand(const char* command, int followUp);
    void OnBtnOpenDropdown();
    void OnBtnSaveDropdown();
    void OnBtnImportDropdown();
    void OnBtnHelpDropdown();
    void OnBtnTools();
    void OnComboCategory(int selection);
    void OnChkDynamics();
    void OnChkLoopQuantize();
    void OnChkLoopOutline();
    // Opens the focused audio file's folder in the desktop's file browser.
    void OnBtnShowFile();
    void OnMenuOnlineHelp();
    // The help button and menu id 14: hover help on or off, the focus back, the button redrawn.
    void OnBtnHelp();
    // The instrument is being connected (not yet available).
    void OnInstrumentConnected();
    // The cancel button in place of the transfer button, or back.
    void ShowCancelButton(bool show);
    // The cancel button stands in for the transfer button from the start of a generation or
    // transfer to its end; state is the application state just received.
    void FollowJobState(int state);
    // The identified instrument's command interface (or none) to the state machine; a model
    // that cannot play this program's samples gets a modal warning.
    void CheckInstrumentCompatibility(Kivo::FileManager::ICommandEx* command);

    // ---- Change display: keyboard play, category, audio files, meter, help, zone copy ----
    // The keyboard-play button's image for the system value playKbd.
    void ShowKbdPlay(bool on);
    // Selects the category combo's row of a category pair; an unknown pair keeps the selection.
    void ShowCategory(int32_t category, int32_t subCategory);
    // On a change of the focused media file (or of the file count): m_thumbFile and the
    // audio-file combo with every media file, the focused one selected; emptied without one.
    void UpdateAudioFileList(Project::CProject& project, const Project::CSyncInfo& info);
    // The level meter column: 80 pixels wide by the graph's height, or no room at all.
    void ShowMeter(bool show);
    // The help button's images by the "ToolTipEnable" setting ("_2X" above scale 1).
    void UpdateHelpButton();
    // The toolbar follows the recorder: locked while armed or recording.
    void LockToolbarWhileRecording();
    // The steps a newly opened project gets: the drag state reset and consistent decay flags.
    void PrepareOpenedProject(Project::CProject& project);

private:
    // ShowMeter's own layout is running: the graph's resizes it causes are not answered.
    bool m_meterLayout = false;
    void DoEnableControls(bool enable);
    void KeepKeys(wxWindow* focusBefore);

public:

    // ---- The event table's rows (TabSimpleEvents.cpp) ----
    // What a row answers: a layout name, or the ids first to last; and the event type.
    struct SEventSource {
        const char* name;
        int first;
        int last;
        wxEventType type;
    };
    static std::vector<SEventSource> EventSources();
    // How many times each row's handler has run, by row.
    const std::vector<int>& GetEventRowHits() const { return m_eventRowHits; }

private:
    std::vector<int> m_eventRowHits;

public:
    // ---- Sample editing commands: loop tuning and copy, the graph's commands and menus, the
    // sample list and zone tools (TabSimpleSampleEdit.cpp).
    // The tab's own menu ids of the sample list and the graph's selection menu.
    enum : int {
        kMenuClearWarnings = 18,
        kMenuImportSelection = TabSimple::kMenuImportSelection,
        kMenuZoomSelection = 20
    };
    // The loop length by a hundredth of a pitch period, direction +1 or -1.
    void TuneLoop(int direction);
    // The focused stroke's loop, fade-out switch and loop decay to every other stroke.
    void OnMenuLoopCopyAll();
    void OnGraphMouse(CGraphMouseEvent& event);
    void OnGraphMarker(CGraphMarkerEvent& event);
    void OnGraphCurve(CGraphCurveEvent& event);
    void OnMenuZoomSelection();
    // A menu closed: the graph's context menu clears the graph's pop-up state.
    void OnMenuClose(bool graphContextMenu);
    // The graph context menu's commands, ids 30510 to 30523.
    void OnMenuGraph(int id);
    void ToggleStrokeSelection(int32_t strokeId);
    void OnMenuActivateSample();
    void OnMenuRemoveSamples();
    void OnMenuClearWarnings();
    void OnBtnZoneSelect();
    void OnZonePanelClick();
    // The graph's selection in frames and the position of the last graph context menu.
    std::pair<int, int> GetGraphSelection() const { return m_selection; }
    double GetMenuPosition() const { return m_menuPosition; }
    int GetMenuStrokeIndex() const { return m_menuStrokeIndex; }

    // TabSimple::IGraphHandler
    TabSimple::IWaveGraph* GraphHandler_GetGraph() override;
    const std::shared_ptr<NAudio::CAData>& GraphHandler_GetStroke() override;
    bool GraphHandler_HasStroke() override;
    bool GraphHandler_IsPlaying() override { return m_playing; }
    void OnGraphContextMenu(double position) override;
    void GraphHandler_MarkerUpdated() override;
    void GraphHandler_ToggleStroke(int32_t strokeId) override;
    // TabSimple::IRecordHandlerNotify
    void OnRecordStateChanged() override;
    // IGraphResize
    void OnGraphResize() override;

    // State, for the page's other parts and tests.
    bool AreControlsEnabled() const { return m_controlsEnabled; }
    bool IsToolbarEnabled() const { return m_toolbarEnabled; }
    bool IsInstrumentReady() const { return m_instrumentReady; }
    void SetInstrumentReady(bool ready) { m_instrumentReady = ready; }
    int GetSizeClass() const { return m_sizeClass; }
    const CCategoryList* GetCategories() const { return m_categories.get(); }
    TabSimple::CGraphHandler* GetGraphHandler() const { return m_graphHandler.get(); }
    TabSimple::CRecordHandler* GetRecordHandler() const { return m_recordHandler.get(); }
    Tooltip::CTooltip* GetTooltip() const { return m_tooltip.get(); }
    Status::CAppStateChanger* GetAppStateChanger() const { return m_appStateChanger.get(); }
    Kivo::ITimer* GetHoverTimer() const { return m_hoverTimer.get(); }
    Kivo::ITimer* GetTooltipTimer() const { return m_tooltipTimer.get(); }
    Kivo::ITimer* GetClickTimer() const { return m_clickTimer.get(); }
    // The resource names of the images the binders loaded, in load order.
    const std::vector<std::string>& GetLoadedImages() const { return m_loadedImages; }

    // The control of a layout name, or a hidden placeholder of className; its background
    // becomes theme colour 3 + section (0 outside 0 to 4).
    template <class T>
    T* FindControl(const wxString& layoutName, int section, const wxString& className);
    Kivo::Widget::CStaticText* FindStaticText(const wxString& layoutName, int section);
    Widgets::CButtonToolbar* FindToolbarButton(const wxString& layoutName, int section, const std::string& off,
                                               const std::string& on, const wxString& label);
    Widgets::CButtonBitmap* FindBitmapButton(const wxString& layoutName, int section, const std::string& off,
                                             const std::string& on);
    Widgets::CButtonZoom* FindZoomButton(const wxString& layoutName, const wxString& label, int kind);
    // The member moves to the layout's "_2X" twin when there is one.
    template <class T>
    void UseHighResVariant(T*& member, const wxString& layoutName);
    static int SectionColour(int section);

    // Section panels.
    wxPanel* m_pnlToolbar = nullptr;
    wxPanel* m_pnlInstr = nullptr;
    wxPanel* m_pnlGraph = nullptr;
    wxPanel* m_pnlZone = nullptr;
    wxPanel* m_pnlKbd = nullptr;
    // Toolbar.
    Widgets::CButtonToolbar* m_btnNew = nullptr;
    Widgets::CButtonToolbar* m_btnOpen = nullptr;
    Widgets::CButtonToolbar* m_btnSave = nullptr;
    Widgets::CButtonToolbar* m_btnImport = nullptr;
    Widgets::CButtonToolbar* m_btnUndo = nullptr;
    Widgets::CButtonToolbar* m_btnRedo = nullptr;
    Widgets::CButtonToolbar* m_btnConfig = nullptr;
    Widgets::CButtonToolbar* m_btnHelp = nullptr;
    Widgets::CButtonToolbar* m_btnTools = nullptr;
    Widgets::CButtonToolbar* m_btnCopy = nullptr;
    Widgets::CButtonToolbar* m_btnPaste = nullptr;
    Widgets::CButtonBitmap* m_dropOpen = nullptr;
    Widgets::CButtonBitmap* m_dropSave = nullptr;
    Widgets::CButtonBitmap* m_dropImport = nullptr;
    Widgets::CButtonBitmap* m_dropTools = nullptr;
    Widgets::CButtonBitmap* m_dropHelp = nullptr;
    Widgets::CBitmap* m_logo = nullptr;
    // Instrument section.
    Kivo::Widget::CStaticText* m_txtInstrName = nullptr;
    Widgets::CTextCtrl* m_editName = nullptr;
    Kivo::Widget::CStaticText* m_txtInstrCategory = nullptr;
    Widgets::CCombo* m_comboCategory = nullptr;
    Kivo::Widget::CStaticText* m_txtDynamics = nullptr;
    Widgets::CCheckBox* m_chkDynamics = nullptr;
    Kivo::Widget::CStaticText* m_txtInstrInfo = nullptr;
    wxStaticBitmap* m_bmpStatusOk = nullptr;
    wxStaticBitmap* m_bmpStatusWarn = nullptr;
    wxStaticBitmap* m_bmpStatusChanges = nullptr;
    wxStaticBitmap* m_bmpStatusInfo = nullptr;
    wxStaticBitmap* m_bmpDummy = nullptr;
    Kivo::Widget::CStaticText* m_txtStatus = nullptr;
    Widgets::CButton* m_btnTransfer = nullptr;
    Widgets::CButton* m_btnCancel = nullptr;
    Kivo::Widget::CStaticText* m_txtInstrSize = nullptr;
    Widgets::Widget::CProgress* m_progressBar = nullptr;
    wxStaticBitmap* m_bmpNotConnected = nullptr;
    wxStaticBitmap* m_bmpConnected = nullptr;
    Kivo::Widget::CStaticText* m_txtConnected = nullptr;
    Widgets::CButton* m_btnManage = nullptr;
    Kivo::Widget::CStaticText* m_txtAvailableSpace = nullptr;
    // Graph section.
    std::array<Widgets::CLine*, 2> m_lineMedia{};
    Kivo::Widget::CStaticText* m_txtMedia = nullptr;
    Kivo::Widget::CStaticText* m_txtFolder = nullptr;
    Widgets::CCombo* m_comboWavFile = nullptr;
    Widgets::CButtonBitmap* m_btnShowFile = nullptr;
    Kivo::Widget::CStaticText* m_txtFile = nullptr;
    std::array<Widgets::CLine*, 2> m_lineAudition{};
    Kivo::Widget::CStaticText* m_txtAudition = nullptr;
    Widgets::CButtonPlay* m_btnPlay = nullptr;
    Widgets::CButtonRecord* m_btnRecord = nullptr;
    Widgets::CCheckBox* m_chkMonitor = nullptr;
    wxBitmapButton* m_btnKbdPlay = nullptr;
    Widgets::CSlider* m_sliderVolume = nullptr;
    std::array<Widgets::CLine*, 2> m_lineZoom{};
    Kivo::Widget::CStaticText* m_txtZoom = nullptr;
    Widgets::CButtonZoom* m_btnZoomAll = nullptr;
    Widgets::CButtonZoom* m_btnZoomSample = nullptr;
    Widgets::CButtonZoom* m_btnZoomStart = nullptr;
    Widgets::CButtonZoom* m_btnZoomLoop = nullptr;
    std::array<Widgets::CLine*, 2> m_lineLoop{};
    Kivo::Widget::CStaticText* m_txtLoop = nullptr;
    Widgets::CCheckBox* m_chkLoopQuantize = nullptr;
    Widgets::CCheckBox* m_chkLoopOutline = nullptr;
    Widgets::CVUMeter* m_vuMeter = nullptr;
    // Zone section.
    std::array<Widgets::CLine*, 2> m_lineZone{};
    Kivo::Widget::CStaticText* m_txtZoneOpts = nullptr;
    Kivo::Widget::CStaticText* m_txtZoneOptsZone = nullptr;
    Kivo::Widget::CStaticText* m_txtFade = nullptr;
    Widgets::CButtonFadeIn* m_btnFadeIn = nullptr;
    std::array<Widgets::CLine*, 2> m_lineFadeOut{};
    Kivo::Widget::CStaticText* m_txtFadeOut = nullptr;
    Widgets::CButtonFadeOut* m_btnFadeOut = nullptr;
    Widgets::CSpinCtrlCustom* m_spinFadeOut = nullptr;
    Kivo::Widget::CStaticText* m_txtUnpitched = nullptr;
    Widgets::CButtonUnpitched* m_btnUnpitched = nullptr;
    std::array<Widgets::CLine*, 2> m_lineTake{};
    Kivo::Widget::CStaticText* m_txtTakeOpts = nullptr;
    Widgets::CButtonBitmap* m_btnReanalyze = nullptr;
    Kivo::Widget::CStaticText* m_txtRootKey = nullptr;
    Widgets::CSpinCtrlCustom* m_spinRootKey = nullptr;
    Kivo::Widget::CStaticText* m_txtLoopEnable = nullptr;
    Widgets::CButtonLoop* m_btnLoopEnable = nullptr;
    Kivo::Widget::CStaticText* m_txtLoopAdjust = nullptr;
    Widgets::CButtonSymbol* m_btnLoopTuneMinus = nullptr;
    Widgets::CButtonSymbol* m_btnLoopTunePlus = nullptr;
    Kivo::Widget::CStaticText* m_txtLoopXFade = nullptr;
    Widgets::CSpinCtrlCustom* m_spinLoopXFade = nullptr;
    Widgets::CButtonSegment3* m_segLoopXFade = nullptr;
    Kivo::Widget::CStaticText* m_txtTune = nullptr;
    Widgets::CSpinCtrlCustom* m_spinDetune = nullptr;
    Kivo::Widget::CStaticText* m_txtLevel = nullptr;
    Widgets::CSpinCtrlCustom* m_spinGain = nullptr;
    std::array<Widgets::CLine*, 2> m_lineSelect{};
    Kivo::Widget::CStaticText* m_txtSelect = nullptr;
    Kivo::Widget::CStaticText* m_txtSelectZone = nullptr;
    Widgets::CButtonSelectZone* m_btnZoneSelect = nullptr;
    Kivo::Widget::CStaticText* m_txtSelectZoneAll = nullptr;
    Widgets::CButtonSelectZoneAll* m_btnZoneSelectAll = nullptr;
    Kivo::Widget::CStaticText* m_txtRemoveZone = nullptr;
    Widgets::CButtonRemoveZone* m_btnRemoveZone = nullptr;
    // Keyboard section.
    CTopPanel* m_topPanel = nullptr;
    Kivo::Widget::CStaticText* m_txtTranspose = nullptr;
    Widgets::CButtonSymbol* m_btnTransposeDec = nullptr;
    Widgets::CButtonSymbol* m_btnTransposeInc = nullptr;

protected:
    // The page fits the room it is given (its size classes adapt the controls): its sections'
    // sizes must not make the window's layout wider than the window.
    wxSize DoGetBestClientSize() const override { return GetMinSize(); }

private:
    // The volume slider, the loop snap and envelope boxes and the dynamics box.
    void ShowSystemValues(Project::CProject& project, const Project::CSyncInfo& info);
    void ShowFileTexts(Project::CProject& project, const Project::CSyncInfo& info, const Project::CStroke* focused,
                       bool recording);
    void ShowSampleSection(Project::CProject& project, const Project::CSyncInfo& info, Project::CStroke& focused);
    void BindPanels();
    void BindKeyboard();
    void BindPlayControls();
    void BindCategoryCombo();
    void BindFileCombo();
    void BindToolbar();
    void BindZoneControls();
    void BindInstrumentControls();
    void BindStatusControls();
    void BindGraphControls();
    void BindSectionTexts();
    void BindImages();
    void BindMouseHooks(wxWindow* window);
    void OnHoverTimer();
    void OnTooltipTimer();
    // Images by name; "_2X" appended when hiRes.
    wxBitmap LoadImage(const std::string& name, bool hiRes);
    std::vector<wxWindow*> EditingControls() const;
    std::vector<Kivo::Widget::CStaticText*> EditingLabels() const;

    std::shared_ptr<NAudio::CAThumbFile> m_thumbFile;
    std::shared_ptr<NAudio::CAData> m_shownData;
    int32_t m_mediaId = -1;
    wxBitmap m_bmpKbdPlayOn;
    wxBitmap m_bmpKbdPlayOff;
    bool m_playing = false;
    bool m_controlsEnabled = true;
    bool m_toolbarEnabled = true;
    std::unique_ptr<Status::CAppStateChanger> m_appStateChanger;
    std::unique_ptr<Kivo::ITimer> m_hoverTimer;
    std::unique_ptr<Kivo::ITimer> m_tooltipTimer;
    std::unique_ptr<Kivo::ITimer> m_clickTimer;
    std::unique_ptr<Tooltip::CTooltip> m_tooltip;
    wxPoint m_lastMousePos{-1, -1};
    bool m_tooltipArmed = false;
    bool m_instrumentReady = false;
    std::unique_ptr<TabSimple::CWaveGraphAdapter> m_graphAdapter;
    std::unique_ptr<TabSimple::CGraphHandler> m_graphHandler;
    // A window without a native one and outside the window tree: the page deletes it.
    std::unique_ptr<TabSimple::CRecordHandler> m_recordHandler;
    class CRecordingState;
    std::unique_ptr<CRecordingState> m_recordingState;
    int m_sizeClass = kSizeClassNone;
    int m_sizeApplyCount = 0;
    int m_statusUpdateCount = 0;
    int m_shownLoopXFade = 0;
    std::unique_ptr<Status::SAppStatus> m_shownStatus;
    double m_menuPosition = 0.0;
    std::unique_ptr<CCategoryList> m_categories;
    int m_menuStrokeIndex = -1;
    std::pair<int, int> m_selection{0, 0};
    int m_playState = 0;
    bool m_connected = false;
    bool m_cancelForJob = false;  // FollowJobState showed the cancel button
    std::vector<std::string> m_loadedImages;

    // ---- Recording, monitor, level meter, keys and hover help (TabSimpleRecording.cpp) ----
public:
    // Status ids 0 armed, 2 recording, 4 stopped: the record button, the record handler, the meter.
    void OnRecordStatus(int statusId, int value);
    void OnRecordLevels(const NAudio::CRecordMonitorDataEvent& event);
    void OnPlayerLevels(const NAudio::CPlayerMonitorDataEvent& event);
    // The monitor box: "RecordTrig", the meter and its column, then monitoring on or off.
    void OnBtnMonitor();
    // The meter's threshold in tenths of a dB: "RecordThreshold", then the new threshold request.
    void OnSliderThreshold(int tenths);
    // Stops an armed or running take; otherwise plays or stops the focused sample.
    void OnBtnPlay();
    // Once, on the first change notification: "RecordTrig" starts or stops the meter and
    // switches input monitoring.
    void InitMonitorOnce();
    bool IsMonitorInitialised() const { return m_monitorInitialised; }
    // A button or the wheel used on the page: help popups go; a release starts the quiet time.
    void OnChildMouse(bool released);

protected:
    // The hover poll runs only while the page is the active one.
    void OnActivate(bool active) override;

private:
    // No help now: a dialog other than the two that allow it is open, or the application is
    // not the active one.
    bool IsHelpHeldBack() const;
    // The bottom of the toolbar row in window's client coordinates.
    int ToolbarBottomIn(wxWindow* window) const;
    bool m_monitorInitialised = false;

    wxDECLARE_DYNAMIC_CLASS(CTabSimple);
};

// Clears the selection of the open project.
void ClearOpenProjectSelection();
