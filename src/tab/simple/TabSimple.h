#pragma once
// The one-page editor: toolbar, instrument fields with the transfer state, the waveform
// graph with audition, zoom and loop options, the zone and sample properties, recording and
// the keyboard, all built from the layout "ID_WAVEVIEW_SIMPLE". This part makes the page and
// binds its controls and holds the enabling rule; the handlers, the change handling, the status
// line, the menus and the size classes build on its members. Every project edit goes through
// the page's engine (TabSimple::CPageEdits). GUI thread only.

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
#include "src/tab/simple/PageControls.h"
#include "src/tab/simple/RecordHandler.h"
#include "src/tab/simple/logic/GraphHandler.h"
#include "src/tab/simple/logic/PageCommands.h"
#include "src/tab/simple/logic/PageEdits.h"

class wxEventFilter;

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
namespace Widgets {
class CTabOrder;
}
namespace TabSimple {
class CWaveGraphAdapter;
}  // namespace TabSimple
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
                   public IGraphResize,
                   private TabSimple::SPageControls {
public:
    enum : int { kSizeClassNone = 3 };
    // The sample menu's commands.
    enum : int { kMenuActivateSample = 16, kMenuRemoveSample = 17 };
    // The tab's own menu ids of the sample list and the graph's selection menu.
    enum : int {
        kMenuClearWarnings = 18,
        kMenuImportSelection = TabSimple::kMenuImportSelection,
        kMenuZoomSelection = 20
    };

    CTabSimple();
    ~CTabSimple() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // Project::IView. Follows the focus: the shown media file, the graph and the enabling;
    // the top panel gets every change.
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    // ---- The view's calls ----
    void StartRecording();
    void StopRecording();
    // The Tools menu's record command: the record button's step.
    void ToggleRecord();
    // Copy Loop To All, Enable and Disable All Loops and the zoom rows.
    void RegisterCommands(ShellLogic::CCommandTable& table) override;
    void ZoomIn();
    void ZoomOut();
    int OnKey(int keyCode, bool down);
    void SetPlayState(int state);
    // Before a generation: the project's embedded preset values into the page.
    void PrepareGenerate();
    // After a generation: the file it wrote, which the sync state looks up on the instrument.
    void OnFileGenerated(const wxString& path);
    // lock: the keyboard of the top panel is disabled.
    void LockKeyboard(bool lock);
    // The keyboard's sample list: a click, a focus or activation, the sample menu.
    void OnSampleClicked(int sampleIndex);
    // The sample of the focused zone: activated alone (add false; a click on the active
    // sample of an enabled zone mutes the zone instead) or only focused (add true).
    void FocusSampleAt(int sampleIndex, bool add);
    // Focuses the sample and pops up its menu; the choice comes back as a wxEVT_MENU.
    void ShowSampleMenu(int sampleIndex);
    void GetSelectionRange(int& start, int& end) const;
    void CopyZoneSettings(const Project::CZone* source, Project::CZone* target);
    // The focused stroke's loop, fade-out switch and loop decay to every other stroke.
    void OnMenuLoopCopyAll();

    // ---- Connection ----
    bool IsInstrumentConnected() const { return m_connected; }
    void OnInstrumentOffline();
    void OnInstrumentChanged();
    void OnInstrumentDisconnected();
    void CheckInstrumentCompatibility(Kivo::ProtocolManager::CManager* manager);
    // The identified instrument's command interface (or none) to the state machine; a model
    // that cannot play this program's samples gets a modal warning.
    void CheckInstrumentCompatibility(Kivo::FileManager::ICommandEx* command);

    // ---- Size classes and parts ----
    // The size class of the page width; on a class change the controls of the size table get
    // that class's sizes and fonts, with the page frozen. Nothing before the controls are bound.
    void UpdateSizeClass(int width);
    int GetSizeClass() const { return m_sizeClass; }
    // How many controls the size classes have resized so far.
    int GetSizeApplyCount() const { return m_sizeApplyCount; }
    // The resource names of the images the binders loaded, in load order.
    const std::vector<std::string>& GetLoadedImages() const { return m_loadedImages; }
    TabSimple::CGraphHandler* GetGraphHandler() const { return m_graphHandler.get(); }
    // The controls as the layout bound them.
    const TabSimple::SPageControls& Controls() const { return *this; }

protected:
    // The page fits the room it is given (its size classes adapt the controls): its sections'
    // sizes must not make the window's layout wider than the window.
    wxSize DoGetBestClientSize() const override { return GetMinSize(); }
    // The hover poll runs only while the page is the active one.
    void OnActivate(bool active) override;

private:
    // The window tests' view of the page's own state.
    friend class CTabSimpleProbe;
    struct SEventRow;
    static const std::vector<SEventRow>& EventTable();
    // What an event-table row answers: a layout name, or the ids first to last; and the event type.
    struct SEventSource {
        const char* name;
        int first;
        int last;
        wxEventType type;
    };
    static std::vector<SEventSource> EventSources();

    // The layout loading and binding of Create alone.
    void CreateControls();
    // The enabling rule; the result is applied to the controls.
    void EnableControls(bool enable);
    void EnableToolbar(bool enable);
    // sizes: the {width, height} of the three size classes; scaled by the GUI scale factor.
    void ApplySizeClass(wxWindow* control, const std::array<wxSize, 3>& sizes, int sizeClass, bool keepFont);
    // The control a size-table layout name stands for, or null.
    wxWindow* SizedControl(std::string_view layoutName) const;
    // The status line from the state machine's record and the connection; an unchanged record
    // repaints nothing unless forced.
    void UpdateStatus(bool force);
    void ResetTooltip();

    // CTabBase and CWaveViewBase
    void GetStrokeRenderOptions(NAudio::SRenderSettings& settings) override;
    void GetCurveStyle(GraphViewState& state, int graphIndex) override;

    // The monitor box was switched: asks for input metering on or off.
    void OnMonitorSwitched(bool on);
    // The name field's warning in control: shown only for a fit status above 1.
    void ShowNameStatus(int fitStatus, wxWindow* control);
    // Puts an instrument name, fitted for the instrument's display, into the name editor.
    void ShowInstrumentName(const wxString& name);
    // The root key from the shown rendering's pitch estimate: a confident estimate within the
    // key range moves the selected strokes there; the result is reported in a message box.
    void ReanalyzeRootKey();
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

    // ---- Change display: keyboard play, category, audio files, meter, help ----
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
    void PrepareOpenedProject();

    // ---- Sample editing commands: loop tuning, the graph's commands and menus, the sample
    // list and zone tools (TabSimpleSampleEdit.cpp).
    // The loop length by a hundredth of a pitch period, direction +1 or -1.
    void TuneLoop(int direction);
    void OnGraphMouse(CGraphMouseEvent& event);
    void OnGraphMarker(CGraphMarkerEvent& event);
    void OnGraphCurve(CGraphCurveEvent& event);
    void OnMenuZoomSelection();
    // A menu closed: the graph's context menu clears the graph's pop-up state.
    void OnMenuClose(bool graphContextMenu);
    // The graph context menu's commands, ids 30510 to 30523.
    void OnMenuGraph(int id);
    void OnMenuActivateSample();
    void OnMenuRemoveSamples();
    void OnMenuClearWarnings();
    void OnBtnZoneSelect();
    void OnZonePanelClick();

    // TabSimple::IGraphHandler
    TabSimple::IWaveGraph* GraphHandler_GetGraph() override;
    const std::shared_ptr<NAudio::CAData>& GraphHandler_GetStroke() override;
    bool GraphHandler_HasStroke() override;
    bool GraphHandler_IsPlaying() override { return m_playing; }
    void OnGraphContextMenu(double position) override;
    void GraphHandler_MarkerUpdated() override;
    void GraphHandler_ToggleStroke(int32_t strokeId) override;
    int GraphHandler_GetLoopXFadePercent() override { return m_edits.GetLoopXFadePercent(); }
    // TabSimple::IRecordHandlerNotify
    void OnRecordStateChanged() override;
    // IGraphResize
    void OnGraphResize() override;

    // ---- Recording, monitor, level meter, keys and hover help (TabSimpleRecording.cpp) ----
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
    // A button or the wheel used on the page: help popups go; a release starts the quiet time.
    void OnChildMouse(bool released);
    // No help now: a dialog other than the two that allow it is open, or the application is
    // not the active one.
    bool IsHelpHeldBack() const;
    // The bottom of the toolbar row in window's client coordinates.
    int ToolbarBottomIn(wxWindow* window) const;

    // ---- Layout binding (TabSimple.cpp) ----
    // Widgets::FindControl on the page (the control of a layout name, or a hidden placeholder
    // of className) with its background in theme colour 3 + section (0 outside 0 to 4).
    template <class T>
    T* SectionControl(const wxString& layoutName, int section, const wxString& className);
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
    void DoEnableControls(bool enable);
    void KeepKeys(wxWindow* focusBefore);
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
    // mayRest: the poll stops itself when there is nothing to follow (the timer's own call).
    void OnHoverTimer(bool mayRest);
    // Restarts the hover poll while the page is active.
    void WakeHoverPoll();
    void OnTooltipTimer();
    // Images by name; "_2X" appended when hiRes.
    wxBitmap LoadImage(const std::string& name, bool hiRes);
    std::vector<wxWindow*> EditingControls() const;
    // ---- Tab order (TabSimpleFocus.cpp) ----
    // Every control of the page in reading order.
    std::vector<wxWindow*> TabStops() const;
    // Tab and Shift+Tab walk TabStops; once, from CreateControls.
    void BindTabOrder();
    std::vector<Kivo::Widget::CStaticText*> EditingLabels() const;

    // Every project edit of the page.
    TabSimple::CPageEdits m_edits;
    // ShowMeter's own layout is running: the graph's resizes it causes are not answered.
    bool m_meterLayout = false;
    // How many times each event-table row's handler has run, by row.
    std::vector<int> m_eventRowHits;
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
    // While the page is active: the application's pointer moves wake the hover poll.
    std::unique_ptr<wxEventFilter> m_hoverWake;
    bool m_hoverWanted = false;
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
    bool m_monitorInitialised = false;
    std::unique_ptr<Widgets::CTabOrder> m_tabOrder;

    wxDECLARE_DYNAMIC_CLASS(CTabSimple);
};
