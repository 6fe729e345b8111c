/*
 * Runs a one-page sample editor: it shows the focused stroke of the project, its zone, the
 * instrument's name and category and the device status, and keeps the controls in step with them.
 * Create loads the layout, binds the controls and then builds the graph adapter, graph handler and
 * record handler on top of them. From then on changes arrive through OnSync, which refreshes
 * texts, switches the controls as a block and lets ShowSampleSection refine them for the selected
 * strokes. Width changes take a separate path through UpdateSizeClass, which resizes controls by
 * layout name. Both paths share m_controlsEnabled, m_instrumentReady and the shown sample data,
 * and they rely on enabling coming before the finer control states.
 */
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/PageTheme.h"
#include "src/tab/simple/logic/SizeClass.h"
#include "audio/AStroke.h"
#include "kivo/app/UserPrompt.h"
#include "widgets/PopupMenu.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/simple/logic/ChangeRules.h"
#include "src/tab/simple/logic/SampleEditRules.h"
#include "widgets/SpinEvents.h"
#include "kivo/codec/NameFit.h"
#include "project/StrokeWarnings.h"
#include "project/EditModes.h"
#include "src/framework/NoteNames.h"
#include "src/framework/TextHelpers.h"
#include "src/tab/simple/logic/StatusLine.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <type_traits>

#include <wx/bmpbuttn.h>
#include <wx/eventfilter.h>
#include <wx/arrstr.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/wupdlock.h>
#include <wx/xrc/xmlres.h>

#include "audio/AFile.h"
#include "audio/ThumbFile.h"
#include "audio/ThumbFileCache.h"
#include "kivo/app/GuiHost.h"
#include "kivo/codec/NameFit.h"
#include "src/panel/logic/StripGeometry.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/framework/Limits.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "src/panel/graph/AxisPanels.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/simple/WaveGraphAdapter.h"
#include "src/tab/simple/logic/EnableRule.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/ImageResource.h"
#include "widgets/Line.h"
#include "widgets/Placeholder.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/TabOrder.h"
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"
#include "widgets/Toggles.h"
#include "widgets/Tooltip.h"
#include "widgets/VUMeter.h"

#include <wx/link.h>

// Registers the class with wxWidgets' run-time class information, so that it can be made by name
// through the default constructor. An object made that way has no window or controls until Create
// is called.
wxIMPLEMENT_DYNAMIC_CLASS(CTabSimple, Widgets::CPnlCustomBase);
// A binary that makes the page only by its class name links this object with
// wxFORCE_LINK_MODULE(TabSimple): no other reference to it survives optimisation there.
wxFORCE_LINK_THIS_MODULE(TabSimple)

namespace {

using Widgets::CTheme;

// The extent of a label's lines in its current font.
wxSize TextExtentOf(const wxStaticText& text)
{
    // The width is that of the widest line and the height is the sum of all lines: lines of 40x15
    // and 60x15 give 60x30. The '\0' passed to wxSplit turns off its escape character, so a
    // backslash in a label is kept as text.
    wxSize extent;
    for (const wxString& line : wxSplit(text.GetLabelText(), '\n', '\0')) {
        // An empty line is measured as a space, because an empty string could yield no height and
        // the label would come out one line too short.
        const wxSize lineExtent = text.GetTextExtent(line.empty() ? wxString(wxS(" ")) : line);
        extent.x = std::max(extent.x, lineExtent.x);
        extent.y += lineExtent.y;
    }
    return extent;
}

// Gathers the parameters that SampleSectionFor compares across the selection, one struct per
// stroke. A new parameter that should affect the sample section has to be copied here and also be
// named in the matching strokeRule list in ShowSampleSection, or its control will not follow it.
// Gain is absent because it is read from the focused stroke directly.
TabSimple::SStrokeValues StrokeValuesOf(const Project::CStroke& stroke)
{
    auto get = [&stroke](int32_t param) { return stroke.GetParam(param).GetNumber(); };
    TabSimple::SStrokeValues v;
    v.loopEnabled = get(Project::kStrokeLoopEnabled);
    v.shortLoopEnabled = get(Project::kStrokeShortLoopEnabled);
    v.loopXFadeShort = get(Project::kStrokeLoopXFadeShort);
    v.loopXFadeLengthLong = get(Project::kStrokeLoopXFadeLengthLong);
    v.loopLengthLong = get(Project::kStrokeLoopLengthLong);
    v.fadeInEnable = get(Project::kStrokeFadeInEnable);
    v.fadeOutEnable = get(Project::kStrokeFadeOutEnable);
    v.fadeOutLength = get(Project::kStrokeFadeOutLength);
    v.loopDecay = get(Project::kStrokeLoopDecay);
    v.detune = get(Project::kStrokeDetune);
    return v;
}

}  // namespace

// The record handler's state as the help popups read it.
class CTabSimple::CRecordingState : public Tooltip::IRecordingState {
public:
    explicit CRecordingState(const CTabSimple& page) : m_page(page) {}
    // Asks the page's handler afresh on each call instead of keeping its pointer, since the
    // handler is made only in Create, after this object. Without a handler the answer is 0, which
    // equals CRecordHandler::kIdle.
    int GetRecordingState() const override
    {
        const TabSimple::CRecordHandler* handler = m_page.m_recordHandler.get();
        return handler ? handler->GetState() : 0;
    }

private:
    const CTabSimple& m_page;
};

// ---- Category list --------------------------------------------------------------------

CCategoryList::CCategoryList(const wxArrayString& names)
{
    // Each entry keeps its index in the list without "Undefined", and only then are the entries
    // sorted by name, so a position in m_entries is not a category index. For {"Undefined",
    // "Piano", "Bass"} the kept list is Piano 0, Bass 1, and the sorted entries are Bass 1, Piano
    // 0. Removing "Undefined" after the numbering would shift these indexes by one.
    wxArrayString kept = names;
    const int undefined = kept.Index(wxS("Undefined"), true);
    if (undefined != wxNOT_FOUND)
        kept.RemoveAt(size_t(undefined));
    for (size_t i = 0; i < kept.size(); ++i)
        m_entries.push_back({kept[i], int(i)});
    // The comparison is case-sensitive, so capitals sort before small letters. The stable sort
    // leaves equal names in the order of their indexes.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const SEntry& a, const SEntry& b) { return a.name.compare(b.name) < 0; });
}

// The names come back through an out-parameter, while the delegated constructor needs a finished
// array, so a lambda called on the spot fills one first.
CCategoryList::CCategoryList() : CCategoryList([] {
    wxArrayString names;
    CInstrumentTransfer::GetSoundCategoryNameList(names);
    return names;
}())
{
}

// ---- Construction -----------------------------------------------------------------------

CTabSimple::CTabSimple()
    : CWaveViewBase(kTabSimple, wxS("Simple"), 1), m_appStateChanger(std::make_unique<Status::CAppStateChanger>()),
      m_tooltip(std::make_unique<Tooltip::CTooltip>())
{
    // The hover and tooltip callbacks hold a bare pointer to this page, so the page has to own
    // these timers and drop them before it goes. The click timer's callback is empty: nothing
    // happens in the page when it fires.
    Kivo::IClock& clock = Kivo::GetClock();
    m_hoverTimer = clock.CreateTimer([this] { OnHoverTimer(true); });
    m_tooltipTimer = clock.CreateTimer([this] { OnTooltipTimer(); });
    m_clickTimer = clock.CreateTimer([] {});
    m_recordingState = std::make_unique<CRecordingState>(*this);
}

// Releases the helpers by hand because they point at one another and at the page. The tooltip goes
// while m_recordingState, which it was given as a bare pointer, still exists as a member. The
// record handler outlives the graph handler it points to, which holds only as long as its
// destructor does not use that pointer. The graph adapter goes last, so that GraphHandler_GetGraph
// can still answer while the graph handler is being destroyed.
CTabSimple::~CTabSimple()
{
    m_tabOrder.reset();
    m_categories.reset();
    m_appStateChanger.reset();
    m_tooltip.reset();
    m_graphHandler.reset();
    m_recordHandler.reset();
    m_hoverWake.reset();
    m_clickTimer.reset();
    m_tooltipTimer.reset();
    m_hoverTimer.reset();
    m_bmpKbdPlayOn = wxBitmap();
    m_bmpKbdPlayOff = wxBitmap();
    m_thumbFile.reset();
    m_graphAdapter.reset();
}

// The order matters. The base class makes the window, CreateControls sets the control pointers,
// and only then can m_graph be dereferenced for the adapter. The record handler keeps the graph
// handler's bare pointer, so it is made after it; made earlier, it would hold null and never
// switch the graph's recording display.
bool CTabSimple::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    CWaveViewBase::Create(parent, id, pos, size, style);
    CreateControls();
    // No drawing while the controls get their images and states.
    const wxWindowUpdateLocker noDrawing(this);
    BindImages();
    UpdateHelpButton();
    m_graphAdapter = std::make_unique<TabSimple::CWaveGraphAdapter>(*m_graph);
    m_graphHandler = std::make_unique<TabSimple::CGraphHandler>(*this);
    // Record requests enter at the event handler that is on top of this window right now, and from
    // there they can propagate to the parents as command events. A handler pushed onto the page
    // later would not see them.
    m_recordHandler = std::make_unique<TabSimple::CRecordHandler>(this, m_graphHandler.get(), GetEventHandler());
    m_tooltip->SetSources(m_topPanel, m_graph, m_recordingState.get());
    BindMouseHooks(this);
    // The page starts with editing off; the first OnSync that finds a focused stroke with loaded
    // audio turns it on.
    EnableControls(false);
    return true;
}

void CTabSimple::CreateControls()
{
    // The layout root is loaded before anything else here, so that the base class and the binders
    // below work on a page that already has its content.
    Widgets::LoadLayoutRoot(this, m_layoutParent, wxS("ID_WAVEVIEW_SIMPLE"));
    // The page takes the room the view gives it: its sections' sizes must not push the
    // window's other parts (the progress panel below) out of a small main window.
    SetMinSize(wxSize(400, 300));
    CWaveViewBase::CreateControls();
    // Both axis managers are hidden, in line with GetCurveStyle, which turns the x and y controls
    // of the graph off as well.
    ShowAxisManager(0, false);
    ShowAxisManager(1, false);
    // No drawing while about a hundred controls get their colours and fonts.
    const wxWindowUpdateLocker noDrawing(this);
    BindPanels();
    BindKeyboard();
    BindPlayControls();
    BindCategoryCombo();
    BindFileCombo();
    BindToolbar();
    BindZoneControls();
    BindInstrumentControls();
    BindStatusControls();
    BindGraphControls();
    BindSectionTexts();
    BindEventTable();
    BindTabOrder();
}

// ---- Enabling ---------------------------------------------------------------------------

std::vector<wxWindow*> CTabSimple::EditingControls() const
{
    // These are the controls that DoEnableControls switches as one block. Entries can be null, so
    // a caller has to test each one. Some of them, such as the loop controls and the fade-out
    // pair, get a finer state from ShowSampleSection afterwards. Play, transfer, the manager
    // button and the name field are left out because EnableRule gives each its own answer.
    return {m_spinFadeOut,   m_spinDetune,      m_spinGain,         m_btnFadeIn,       m_btnFadeOut,
            m_btnUnpitched,  m_comboCategory,   m_comboWavFile,     m_btnShowFile,     m_btnReanalyze,
            m_chkDynamics,   m_btnLoopEnable,   m_segLoopXFade,     m_chkLoopQuantize, m_chkLoopOutline,
            m_btnZoomAll,    m_btnZoomSample,   m_btnZoomStart,     m_btnZoomLoop,     m_btnZoneSelect,
            m_btnZoneSelectAll, m_btnRemoveZone, m_btnLoopTuneMinus, m_btnLoopTunePlus, m_btnTransposeDec,
            m_btnTransposeInc, m_spinLoopXFade, m_spinRootKey};
}

// These labels are only recoloured to match the controls beside them, never disabled. Entries can
// be null here too.
std::vector<Kivo::Widget::CStaticText*> CTabSimple::EditingLabels() const
{
    return {m_txtLoopAdjust, m_txtLoopXFade,  m_txtLevel,      m_txtTune,          m_txtFade,          m_txtFadeOut,
            m_txtUnpitched,  m_txtLoopEnable, m_txtRootKey,    m_txtSelectZone,    m_txtSelectZoneAll, m_txtRemoveZone};
}

void CTabSimple::EnableControls(bool enable)
{
    // The focus has to be read before anything is disabled, since disabling the focused control
    // may itself move the focus, and KeepKeys could then no longer tell who had it.
    wxWindow* const focus = wxWindow::FindFocus();
    DoEnableControls(enable);
    KeepKeys(focus);
}

// Collects the page's state for EnableRule and applies the answer in two stages. The name field,
// play and manager buttons are set on every call; the rest only when the rule sets applyEditing.
// The state of the recorder and of the instrument comes from members, so a caller passes just its
// wish for the editing controls.
void CTabSimple::DoEnableControls(bool enable)
{
    const Project::CProject* project = m_edits.GetProject();
    TabSimple::SEnableInputs in;
    in.enable = enable;
    in.lastEnable = m_controlsEnabled;
    in.recorderActive = m_recordHandler && m_recordHandler->IsActive();
    in.instrumentReady = m_instrumentReady;
    in.focusValid = project && project->IsFocusValid();
    const TabSimple::SEnableResult rule = TabSimple::EnableRule(in);
    if (m_editName)
        m_editName->Enable(rule.nameEditor);
    if (m_btnPlay)
        m_btnPlay->Enable(rule.play);
    if (m_btnManage)
        m_btnManage->Enable(rule.manager);
    // Stopping here also protects the finer states that ShowSampleSection gave to single controls,
    // which another block switch would overwrite.
    if (!rule.applyEditing)
        return;
    // Stored only when the block is really applied, so that the next call passes the last applied
    // value to the rule as lastEnable, and OnRecordStateChanged can repeat it.
    m_controlsEnabled = enable;
    for (wxWindow* control : EditingControls())
        if (control)
            control->Enable(rule.editing);
    if (m_btnTransfer)
        m_btnTransfer->Enable(rule.transfer);
    // These four toggles show values of a sample. Clearing them keeps the page from showing the
    // previous sample's settings on disabled buttons.
    if (rule.togglesOff) {
        for (Widgets::CButtonToggle* toggle :
             std::initializer_list<Widgets::CButtonToggle*>{m_btnLoopEnable, m_btnUnpitched, m_btnFadeIn, m_btnFadeOut})
            if (toggle)
                toggle->SetValue(false);
    }
    for (Kivo::Widget::CStaticText* label : EditingLabels()) {
        if (!label)
            continue;
        label->SetForegroundColour(CTheme::GetColour(rule.labelColour));
        // A new foreground colour does not by itself make wxWidgets repaint the label.
        label->Refresh();
    }
}

void CTabSimple::EnableToolbar(bool enable)
{
    // Repeated calls with the same value cost nothing, so the method can be called freely. The
    // flag is the only memory of the state: a button switched elsewhere stays that way until this
    // value next changes.
    if (enable == m_toolbarEnabled)
        return;
    m_toolbarEnabled = enable;
    wxWindow* const focus = wxWindow::FindFocus();
    for (wxWindow* control : std::initializer_list<wxWindow*>{
             m_btnNew, m_btnOpen, m_btnSave, m_btnImport, m_btnUndo, m_btnRedo, m_btnConfig, m_btnHelp, m_btnTools,
             m_btnCopy, m_btnPaste, m_dropOpen, m_dropImport, m_dropTools, m_dropSave, m_dropHelp})
        if (control)
            control->Enable(enable);
    KeepKeys(focus);
}

void CTabSimple::LockKeyboard(bool lock)
{
    if (!m_topPanel)
        return;
    // A disabled window takes no keys: with the focus on the on-screen keyboard, Space (start the
    // armed take) and Ctrl+Q would reach nobody. The page itself takes the focus instead.
    wxWindow* const focus = wxWindow::FindFocus();
    m_topPanel->EnableKeyboard(!lock);
    KeepKeys(focus);
}

// A disabled window takes no keys: when the focus was on a control that is now disabled (the
// record button once the take runs, the on-screen keyboard while recording), Space and Ctrl+Q
// would reach nobody. The page itself takes the focus then.
void CTabSimple::KeepKeys(wxWindow* focusBefore)
{
    // A focus in another top-level window, such as a dialog, is left alone, and so is a missing
    // focus. IsEnabled is also false when a parent is disabled, which covers a focused child
    // inside a disabled panel. Plain SetFocus on a panel may hand the focus on to a child, hence
    // the variant that ignores children.
    if (focusBefore && IsDescendant(focusBefore) && !focusBefore->IsEnabled())
        SetFocusIgnoringChildren();
}

void CTabSimple::ApplySizeClass(wxWindow* control, const std::array<wxSize, 3>& sizes, int sizeClass, bool keepFont)
{
    // A class outside 0 to 2 would read past the three sizes; kSizeClassNone must not get through
    // to the array either.
    if (!control || sizeClass < 0 || sizeClass > 2)
        return;
    // The sizes come in unscaled and are scaled here. Passing sizes that were scaled already would
    // apply the GUI scale twice.
    const TabSimple::SSize scaled =
        TabSimple::ScaleSize({sizes[size_t(sizeClass)].x, sizes[size_t(sizeClass)].y}, Kivo::GetGuiScale());
    // The font is set before any measuring below, because a label with a negative width or height
    // takes that dimension from its text in the new font. Class 0 uses theme font 0, classes 1 and
    // 2 use font 2.
    if (!keepFont)
        TabSimple::SetThemeFont(control, sizeClass != 0 ? 2 : 0);
    wxSize size(scaled.width, scaled.height);
    if (const auto* text = dynamic_cast<const wxStaticText*>(control); text && (size.x < 0 || size.y < 0)) {
        // GTK answers a label's preferred size from its old font until it is drawn again,
        // so a grown font would be clipped: measure the label with the new font here.
        const wxSize extent = TextExtentOf(*text);
        if (size.x < 0)
            size.x = extent.x;
        if (size.y < 0)
            size.y = extent.y;
    }
    // SetSize acts at once, but a sizer works from the minimum size, so without SetMinSize the
    // next layout could undo the change.
    control->SetSize(size);
    control->SetMinSize(size);
    ++m_sizeApplyCount;
    if (wxSizer* sizer = control->GetContainingSizer())
        sizer->Layout();
}

// Brings the status line up to date, or does nothing when the status equals the one last shown.
// Only SAppStatus is compared. The free space, the product name, m_instrumentReady and the label
// widths also shape the result, so a change in one of those alone needs force, as UpdateSizeClass
// does after it has changed the widths.
void CTabSimple::UpdateStatus(bool force)
{
    if (!m_appStateChanger || !m_txtStatus)
        return;
    const Status::SAppStatus& status = m_appStateChanger->GetStatus();
    if (!force && m_shownStatus && *m_shownStatus == status)
        return;
    m_shownStatus = std::make_unique<Status::SAppStatus>(status);
    ++m_statusUpdateCount;
    const TabSimple::SStatusIcons icons =
        TabSimple::StatusIconsFor(int(status.m_kind), status.m_attention, m_instrumentReady);
    const std::pair<wxWindow*, bool> shown[] = {
        {m_bmpStatusOk, icons.ok},           {m_bmpStatusInfo, icons.info},
        {m_bmpStatusChanges, icons.changes}, {m_bmpStatusWarn, icons.warn},
        {m_bmpDummy, icons.dummy},           {m_bmpConnected, icons.connected},
        {m_bmpNotConnected, icons.notConnected}};
    // Worked out before any icon is touched, because the freeze has to begin before the first
    // visible change.
    bool relayout = false;
    for (const auto& [icon, show] : shown)
        relayout = relayout || (icon && icon->IsShown() != show);
    // A progress step changes only the bar, which repaints itself: the page is frozen and
    // repainted whole only when the line's icons come or go.
    std::optional<wxWindowUpdateLocker> frozen;
    // The locker sits in an optional so that it is taken only when needed and yet lasts to the end
    // of the method, past the layouts and the Refresh. The page is then painted once, when it is
    // thawed.
    if (relayout)
        frozen.emplace(this);
    if (m_txtStatus->GetLabel() != status.m_text)
        m_txtStatus->SetLabel(status.m_text);
    if (m_progressBar)
        m_progressBar->SetValue(status.m_percent);
    for (const auto& [icon, show] : shown)
        if (icon && icon->IsShown() != show)
            icon->Show(show);
    // Gives FitText a long and a short wording together with the label's present width and a
    // measure in the label's own font. The choice is right only if the label already has its final
    // size and font, which is why UpdateSizeClass calls UpdateStatus after resizing. An unchanged
    // text is not set again, which spares a repaint.
    auto fitted = [](Kivo::Widget::CStaticText* text, const wxString& longText, const wxString& shortText) {
        if (!text)
            return;
        const wxString label = TabSimple::FitText(longText, shortText, text->GetSize().GetWidth(),
                                                  [text](const wxString& s) { return text->GetTextExtent(s).GetWidth(); });
        if (text->GetLabel() != label)
            text->SetLabel(label);
    };
    if (m_instrumentReady) {
        const uint64_t freeBytes = m_appStateChanger->GetFreeBytes();
        fitted(m_txtAvailableSpace, TabSimple::FreeSpaceText(freeBytes, false), TabSimple::FreeSpaceText(freeBytes, true));
        const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
        const wxString model = product ? product->GetName() : wxString();
        wxString connected = wxS("Connected to ");
        connected += model;
        fitted(m_txtConnected, connected, model);
    } else {
        fitted(m_txtAvailableSpace, wxS("Free n/a"), wxS("Free n/a"));
        fitted(m_txtConnected, wxS("No Vask Connected"), wxS("No Vask Connected"));
    }
    // A hidden window takes no room in a sizer, so neighbours must be moved when icons come or go.
    // The sizers of the dummy and the connected icon are each laid out, as the two need not share
    // one.
    if (relayout)
        if (m_bmpDummy && m_bmpDummy->GetContainingSizer())
            m_bmpDummy->GetContainingSizer()->Layout();
    if (relayout && m_bmpConnected && m_bmpConnected->GetContainingSizer())
        m_bmpConnected->GetContainingSizer()->Layout();
    if (relayout)
        Refresh();
}

// Links the names in the size table to the bound members. An unknown name and a control that was
// never bound both give null, and UpdateSizeClass skips them silently, so a new name in the size
// table takes effect only with a row here. The array is rebuilt from the members on each call,
// which is affordable because lookups happen only when the size class changes.
wxWindow* CTabSimple::SizedControl(std::string_view layoutName) const
{
    const std::pair<std::string_view, wxWindow*> controls[] = {
        {"ID_BUTTON_PLAYSIMPLE", m_btnPlay},
        {"ID_BUTTON_RECORD", m_btnRecord},
        {"ID_SLIDER_VOLUME", m_sliderVolume},
        {"ID_TOGGLEBUTTON_ALL_X", m_btnZoomAll},
        {"ID_TOGGLEBUTTON_SAMPLE", m_btnZoomSample},
        {"ID_TOGGLEBUTTON_START", m_btnZoomStart},
        {"ID_TOGGLEBUTTON_LOOP", m_btnZoomLoop},
        {"ID_SPIN_FADEOUT", m_spinFadeOut},
        {"ID_SPIN_SAMPLE_GAIN", m_spinGain},
        {"ID_SPIN_SIMPLE_DETUNE", m_spinDetune},
        {"ID_SPIN_LOOP_XFADE", m_spinLoopXFade},
        {"ID_SPIN_ROOT_KEY", m_spinRootKey},
        {"ID_TOGGLEBUTTON_MONITOR", m_chkMonitor},
        {"ID_CHECKBOX_DYNAMICS", m_chkDynamics},
        {"ID_CHECKBOX_LOOP_QUANTIZE", m_chkLoopQuantize},
        {"ID_CHECKBOX_LOOP_OUTLINE", m_chkLoopOutline},
        {"ID_BUTTON_LOOP_TUNE_PLUS", m_btnLoopTunePlus},
        {"ID_BUTTON_LOOP_TUNE_MINUS", m_btnLoopTuneMinus},
        {"ID_TOGGLEBUTTON_FADEIN", m_btnFadeIn},
        {"ID_TOGGLEBUTTON_FADEOUT", m_btnFadeOut},
        {"ID_TOGGLEBUTTON_UNPITCHED", m_btnUnpitched},
        {"ID_TOGGLEBUTTON_LOOP_ENABLE", m_btnLoopEnable},
        {"ID_BUTTON_REMOVE_ZONE", m_btnRemoveZone},
        {"ID_BUTTON_ZONE_SELECT", m_btnZoneSelect},
        {"ID_BUTTON_ZONE_SELECT_ALL", m_btnZoneSelectAll},
        {"ID_BUTTON_SAMPLE_TRANSFER", m_btnTransfer},
        {"ID_BUTTON_CANCEL", m_btnCancel},
        {"ID_TEXT_INSTR_SIZE", m_txtInstrSize},
        {"ID_TEXT_AVAILABLE_SPACE", m_txtAvailableSpace},
        {"ID_PROGRESS_SMOOTH", m_progressBar},
        {"ID_BUTTON_MANAGE_VASK", m_btnManage},
        {"ID_TEXT_CTRL_CUSTOM", m_editName},
        {"ID_COMBO_CATEGORY", m_comboCategory},
        {"ID_COMBO_WAVFILE", m_comboWavFile},
        {"ID_TEXT_FADE", m_txtFade},
        {"ID_TEXT_FADEOUT", m_txtFadeOut},
        {"ID_TEXT_UNPITCHED", m_txtUnpitched},
        {"ID_TEXT_ROOT_KEY", m_txtRootKey},
        {"ID_TEXT_LOOP_ENABLE", m_txtLoopEnable},
        {"ID_TEXT_LOOP_ADJUST", m_txtLoopAdjust},
        {"ID_TEXT_LOOP_XFADE", m_txtLoopXFade},
        {"ID_TEXT_LEVEL", m_txtLevel},
        {"ID_TEXT_TUNE", m_txtTune},
        {"ID_TEXT_SELECT_ZONE", m_txtSelectZone},
        {"ID_TEXT_SELECT_ZONE_ALL", m_txtSelectZoneAll},
        {"ID_TEXT_REMOVE_ZONE", m_txtRemoveZone},
        {"ID_TEXT_INSTR_NAME", m_txtInstrName},
        {"ID_TEXT_DYNAMICS", m_txtDynamics},
        {"ID_TEXT_INSTR_CATEGORY", m_txtInstrCategory},
    };
    for (const auto& [name, control] : controls)
        if (name == layoutName)
            return control;
    return nullptr;
}

// Turns the page's width into one of three size classes and, when the class differs from the
// present one, resizes the controls row by row from the size table.
void CTabSimple::UpdateSizeClass(int width)
{
    // Without the file label the controls are not bound yet. Resetting the class makes the first
    // call after binding apply its sizes in full instead of being taken as unchanged.
    if (!m_txtFile) {
        m_sizeClass = kSizeClassNone;
        return;
    }
    const double scale = Kivo::GetGuiScale();
    const int sizeClass = TabSimple::SizeClassForWidth(width, scale);
    // Most steps of a window drag stay within one class and end here, before the costly freeze and
    // relayout.
    if (sizeClass == m_sizeClass)
        return;
    m_sizeClass = sizeClass;
    const wxWindowUpdateLocker frozen(this);
    if (m_logo)
        m_logo->Show(sizeClass == 2);
    TabSimple::SetThemeFont(m_txtFile, sizeClass == 0 ? 2 : 3);
    auto layOut = [](wxWindow* control) {
        if (wxSizer* sizer = control->GetContainingSizer())
            sizer->Layout();
    };
    for (const TabSimple::SSizeRow& row : TabSimple::SizeTable()) {
        const TabSimple::SSize& unscaled = row.sizes[size_t(sizeClass)];
        const TabSimple::SSize scaled = TabSimple::ScaleSize(unscaled, scale);
        for (std::string_view name : row.names) {
            wxWindow* control = SizedControl(name);
            if (!control)
                continue;
            switch (row.how) {
            case TabSimple::ESizeHow::kControl: {
                std::array<wxSize, 3> sizes;
                // ApplySizeClass scales for itself, so it gets the unscaled sizes of the row and
                // not the scaled value used by the other cases.
                for (size_t i = 0; i < sizes.size(); ++i)
                    sizes[i] = wxSize(row.sizes[i].width, row.sizes[i].height);
                ApplySizeClass(control, sizes, sizeClass, false);
                break;
            }
            case TabSimple::ESizeHow::kSpin: {
                // The cast is unchecked: a row marked kSpin in the size table may name only
                // controls that really are CSpinCtrlCustom.
                auto* spin = static_cast<Widgets::CSpinCtrlCustom*>(control);
                spin->SetControlSize(wxSize(scaled.width, scaled.height));
                ++m_sizeApplyCount;
                layOut(spin);
                if (const wxFont* font = TabSimple::ThemeFont(sizeClass == 0 ? 1 : 2)) {
                    // The spin has a separate font for its value, so both are set to keep the two
                    // parts alike.
                    spin->SetFont(*font);
                    spin->SetValueFont(*font);
                }
                break;
            }
            // The name field gets its own font, one step larger than class 0 when the class is 1
            // or 2, and is then sized like the controls that keep their font.
            case TabSimple::ESizeHow::kNameEdit:
                TabSimple::SetThemeFont(control, sizeClass == 0 ? 2 : 3);
                [[fallthrough]];
            case TabSimple::ESizeHow::kKeepFont: {
                const wxSize size(scaled.width, scaled.height);
                control->SetSize(size);
                control->SetMinSize(size);
                ++m_sizeApplyCount;
                layOut(control);
                break;
            }
            }
        }
    }
    if (m_chkMonitor)
        m_chkMonitor->SetLabel(wxString::FromUTF8(TabSimple::MonitorLabel(sizeClass)));
    // Forced, because the status itself has not changed but the labels' widths and fonts have, and
    // with them the choice between long and short texts. The page's own layout follows once all
    // sizes and texts are final.
    UpdateStatus(true);
    Layout();
}

// ---- Project operations -----------------------------------------------------------------

void CTabSimple::GetSelectionRange(int& start, int& end) const
{
    start = m_selection.first;
    end = m_selection.second;
}


// ---- Help popups ------------------------------------------------------------------------

void CTabSimple::ResetTooltip()
{
    if (m_tooltip)
        m_tooltip->DismissAll();
    // Polled now; the periodic poll keeps its pace.
    OnHoverTimer(false);
    // The timer is stopped and the flag cleared after the poll, so that whatever the poll did to
    // either, the reset ends with no popup pending.
    if (m_tooltipTimer && m_tooltipTimer->IsRunning())
        m_tooltipTimer->Stop();
    m_tooltipArmed = false;
}

// ---- Change handling --------------------------------------------------------------------

void CTabSimple::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    // Spreads one change over the page in a fixed order. EnableControls has to come before
    // ShowSampleSection: it switches the editing controls as a block, and the section then turns
    // single ones off or on to suit the selection. Swapped, the block switch would wipe out those
    // finer states.
    CWaveViewBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    Project::CStroke* focused = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    UpdateAudioFileList(project, info);
    ShowSystemValues(project, info);
    // A focused stroke whose audio is not loaded counts as no sample, so the texts, the enabling
    // and the graph all treat it like an empty focus.
    const bool hasSample = focused && m_thumbFile;
    const bool recording = m_recordHandler && m_recordHandler->IsActive();
    InitMonitorOnce();
    ShowFileTexts(project, info, hasSample ? focused : nullptr, recording);
    EnableControls(hasSample && !recording);
    LockToolbarWhileRecording();
    if (hasSample)
        ShowSampleSection(project, info, *focused);
    else {
        if (m_btnReanalyze && m_btnReanalyze->IsShown()) {
            m_btnReanalyze->Hide();
            if (wxSizer* sizer = m_btnReanalyze->GetContainingSizer())
                sizer->Layout();
        }
        if (m_txtZoneOptsZone)
            m_txtZoneOptsZone->SetLabel(wxString());
        // The graph is cleared while the data it shows is still held; the page lets go of the data
        // just after.
        if (m_graphHandler)
            m_graphHandler->Clear();
        m_thumbFile.reset();
        m_shownData.reset();
    }
    // The transfer button is relabelled together with the status line, since its wording depends
    // on whether the instrument is ready and whether the project has a file name of its own.
    if (m_appStateChanger && m_appStateChanger->OnProjectChanged(project, info)) {
        UpdateStatus(false);
        const Project::CProjectManager* manager = Context().Manager();
        if (m_btnTransfer)
            m_btnTransfer->SetLabel(
                TabSimple::TransferLabel(m_instrumentReady, manager && manager->HasUserFileName()));
    }
}

void CTabSimple::OnProjectOpen(Project::CProject& project)
{
    CWaveViewBase::OnProjectOpen(project);
    ShowInstrumentName(project.GetInstrumentParamValue(Project::kInstName).GetText());
    PrepareOpenedProject();
}

// Once the shown data is dropped, GraphHandler_HasStroke answers false, so nothing of the closed
// project is offered to the graph handler any more.
void CTabSimple::OnProjectClose(Project::CProject& project)
{
    CWaveViewBase::OnProjectClose(project);
    m_thumbFile.reset();
    m_shownData.reset();
    m_mediaId = -1;
    UpdateStatus(false);
}

// Copies system and instrument values into their controls. Each is written only when the change
// description names its parameter, so a sync about something else does not disturb a control the
// user is working with.
void CTabSimple::ShowSystemValues(Project::CProject& project, const Project::CSyncInfo& info)
{
    using namespace Project;
    if (info.IsSystemChanged(kSystemPlayKbd))
        ShowKbdPlay(project.GetSystemParam(kSystemPlayKbd).GetNumber() != 0.0);
    if (info.IsInstrumentChanged(kInstCategoryCategory) || info.IsInstrumentChanged(kInstCategorySubCategory))
        ShowCategory(int32_t(project.GetInstrumentParamValue(kInstCategoryCategory).GetNumber()),
                     int32_t(project.GetInstrumentParamValue(kInstCategorySubCategory).GetNumber()));
    // The volume is kept as a fraction and the slider counts in hundredths. Adding 0.5 before the
    // cast rounds to the nearest step: 0.756 becomes 75.6, then 76.1, and shows as 76.
    if (m_sliderVolume && info.IsSystemChanged(kSystemVolume))
        m_sliderVolume->SetValue(int(float(project.GetSystemParam(kSystemVolume).GetNumber()) * 100.0f + 0.5f));
    if (m_chkLoopQuantize && info.IsSystemChanged(kSystemLoopQuant))
        m_chkLoopQuantize->SetValue(project.GetSystemParam(kSystemLoopQuant).GetNumber() != 0.0);
    if (m_chkLoopOutline && info.IsSystemChanged(kSystemLoopOut))
        m_chkLoopOutline->SetValue(project.GetSystemParam(kSystemLoopOut).GetNumber() != 0.0);
    if (m_chkDynamics && info.IsInstrumentChanged(kInstCategoryDynamicsEnable))
        m_chkDynamics->SetValue(project.GetInstrumentParamValue(kInstCategoryDynamicsEnable).GetNumber() != 0.0);
    if (m_txtInstrSize && info.IsSystemChanged(kSystemVsmpSize)) {
        const double bytes = project.GetSystemParam(kSystemVsmpSize).GetNumber();
        // Converting a double outside the range of uint32_t is undefined, so the value is limited
        // first: zero, a negative number or NaN gives 0, and anything above 4294967295 is capped
        // there.
        const uint32_t size = bytes > 0.0 ? uint32_t(std::min(bytes, double(UINT32_MAX))) : 0u;
        wxString text = FormatSize(size);
        // The second form of the size is used only when the first is wider than the label, so this
        // too depends on the label having its final width.
        if (m_txtInstrSize->GetTextExtent(text).x > m_txtInstrSize->GetSize().x)
            text = FormatSize(size, true);
        if (m_txtInstrSize->GetLabel() != text)
            m_txtInstrSize->SetLabel(text);
    }
    if (m_editName && info.IsInstrumentChanged(kInstName)) {
        const wxString& name = project.GetInstrumentParamValue(kInstName).GetText();
        // ShowInstrumentName moves the caret to the end. Skipping it when the field already holds
        // this text keeps the caret in place while the user types in the middle of the name.
        if (m_editName->GetValue() != name)
            ShowInstrumentName(name);
    }
}

void CTabSimple::ShowInstrumentName(const wxString& name)
{
    if (!m_editName)
        return;
    // The field shows the text that FitName returns, which can differ from the name passed in, and
    // the status of that fitting goes to the info label beside it.
    Kivo::Codec::SampleNameParts parts;
    parts.mainName = name.ToStdWstring();
    Kivo::Codec::NameFitResult fitted;
    const int status = Kivo::Codec::FitName(2, parts, &fitted, nullptr);
    ShowNameStatus(status, m_txtInstrInfo);
    m_editName->SetValue(wxString(fitted.text));
    m_editName->MoveCaretToEnd();
}

void CTabSimple::ShowFileTexts(Project::CProject& project, const Project::CSyncInfo& info,
                               const Project::CStroke* focused, bool recording)
{
    auto show = [](Kivo::Widget::CStaticText* text, const wxString& label) {
        if (text && text->GetLabel() != label)
            text->SetLabel(label);
    };
    if (m_btnShowFile)
        m_btnShowFile->Enable(focused != nullptr);
    // OnSync passes null whenever there is no sample, even if a stroke has the focus. These texts
    // are renewed on each sync because they depend on the recording state, which the change
    // description does not cover.
    if (!focused) {
        const TabSimple::SFileTexts texts = TabSimple::NoFileTexts(recording);
        show(m_txtFolder, texts.folder);
        show(m_txtFile, texts.file);
        return;
    }
    // With a sample, the path is looked up again only when another stroke got the focus or
    // everything changed; other edits leave the texts as they are.
    if (!info.IsFocusChanged(Project::kFocusStrokeID) && !info.IsAllLevel())
        return;
    const Project::CMediaFile* media =
        project.GetMediaFile(int32_t(focused->GetParam(Project::kStrokeFileID).GetNumber()));
    const wxString path = media ? media->GetFullName() : wxString();
    const Project::CProjectManager* manager = Context().Manager();
    const bool blankFolder = manager && manager->IsInMediaFolder(path);
    const TabSimple::SFileTexts texts = TabSimple::FileTextsFor(ShortenPath(path), blankFolder, recording);
    show(m_txtFolder, texts.folder);
    show(m_txtFile, texts.file);
    // Reached only past the early return above, so the edits take over the crossfade of a newly
    // focused stroke and are not reset by later changes to the same one.
    m_edits.SetCurrentLoopXFade(TabSimple::LoopXFadePercentOf(*focused));
}

void CTabSimple::ShowSampleSection(Project::CProject& project, const Project::CSyncInfo& info,
                                   Project::CStroke& focused)
{
    using namespace Project;
    // A new selection can change any value shown here, so it makes each strokeRule below true.
    // Otherwise a control is refreshed only if one of its listed parameters changed. A control
    // that draws on several parameters must list them all, or it goes stale.
    const bool selectionChanged = info.IsFocusChanged(kFocusSelection) || info.IsGraphLevel();
    auto strokeRule = [&](std::initializer_list<int32_t> params) {
        if (selectionChanged)
            return true;
        for (int32_t param : params)
            if (info.IsStrokeChanged(param))
                return true;
        return false;
    };

    // Warning: the reanalyse button and the root-key spin's "Clear Warning".
    const CStrokeWarnings* warnings = CStrokeWarnings::Get();
    const bool warned = warnings && warnings->StrokeHasWarning(focused.GetId());
    // The button's visibility serves as the memory of the last state, so the sizers are laid out
    // only when a warning comes or goes. The menu item of the root-key spin changes in the same
    // step and therefore stays in line with the button.
    if (m_btnReanalyze && warned != m_btnReanalyze->IsShown()) {
        m_btnReanalyze->Show(warned);
        if (wxSizer* sizer = m_btnReanalyze->GetContainingSizer())
            sizer->Layout();
        if (m_spinRootKey) {
            m_spinRootKey->SetMenuItem(1, warned ? wxString(wxS("Clear Warning")) : wxString(), warned);
            if (wxSizer* sizer = m_spinRootKey->GetContainingSizer())
                sizer->Layout();
        }
    }
    const CZone* zone = project.GetFocusZone();
    if (zone && (info.IsFocusChanged(kFocusZoneID) || info.IsZoneChanged(kZoneRootKey))) {
        const int rootKey = int(zone->GetParam(kZoneRootKey).GetNumber());
        if (m_txtZoneOptsZone)
            m_txtZoneOptsZone->SetLabel(NoteNameFromNumber(rootKey));
        if (m_spinRootKey)
            m_spinRootKey->SetValue(rootKey);
    }
    if (m_btnUnpitched && (info.IsZoneChanged(kZoneZoneMode) || selectionChanged)) {
        CParamValue mode;
        // A false return means there is no single mode to show for the selected zones, and the
        // toggle is put into its mixed state. Otherwise mode 1 counts as on.
        if (project.GetSelectedZonesParam(kZoneZoneMode, mode))
            m_btnUnpitched->SetValue(mode.GetNumber() == 1.0);
        else
            m_btnUnpitched->SetMixed();
    }

    // The selected strokes, or the focused one alone.
    std::vector<TabSimple::SStrokeValues> selected;
    // Ids that no longer lead to a stroke are skipped. If none is left, the focused stroke stands
    // in, so SampleSectionFor always gets at least one entry.
    for (int32_t id : project.GetSelection(ESelection::kStrokes))
        if (const CStroke* stroke = project.GetStroke(id))
            selected.push_back(StrokeValuesOf(*stroke));
    if (selected.empty())
        selected.push_back(StrokeValuesOf(focused));
    // An empty optional in the result means that there is no single value for the strokes; the
    // code below then shows a mixed toggle or a spin without a value instead of one stroke's
    // number.
    const TabSimple::SSampleSection section =
        TabSimple::SampleSectionFor(selected, m_thumbFile ? m_thumbFile->GetSampleRate() : 0.0);

    if (strokeRule({kStrokeLoopEnabled})) {
        if (m_btnLoopEnable) {
            if (section.loop)
                m_btnLoopEnable->SetValue(*section.loop);
            else
                m_btnLoopEnable->SetMixed();
        }
        // This refines the block switch made by EnableControls: the crossfade, zoom and check box
        // controls follow one flag and the two tune buttons another, and each label takes the
        // colour that goes with its own controls.
        for (wxWindow* control : {static_cast<wxWindow*>(m_btnZoomLoop), static_cast<wxWindow*>(m_segLoopXFade),
                                  static_cast<wxWindow*>(m_spinLoopXFade), static_cast<wxWindow*>(m_chkLoopQuantize),
                                  static_cast<wxWindow*>(m_chkLoopOutline)})
            if (control)
                control->Enable(section.loopControlsOn);
        for (wxWindow* control : {static_cast<wxWindow*>(m_btnLoopTunePlus), static_cast<wxWindow*>(m_btnLoopTuneMinus)})
            if (control)
                control->Enable(section.loopTuneOn);
        for (const auto& [label, on] : {std::pair{m_txtLoopAdjust, section.loopTuneOn},
                                        std::pair{m_txtLoopXFade, section.loopControlsOn}})
            if (label) {
                label->SetForegroundColour(CTheme::GetColour(on ? 52 : 51));
                label->Refresh();
            }
    }
    if (m_spinLoopXFade &&
        strokeRule({kStrokeLoopXFadeShort, kStrokeLoopXFadeLengthLong, kStrokeLoopLengthShort, kStrokeLoopLengthLong})) {
        if (section.loopXFade) {
            const int zones = int(project.GetSelection(ESelection::kZones).size());
            // The spin shows what ShownLoopXFade makes of the common value, the number of selected
            // zones and the number shown before, so it need not equal the stored crossfade.
            m_spinLoopXFade->SetValue(TabSimple::ShownLoopXFade(*section.loopXFade, zones, m_shownLoopXFade));
        } else {
            m_spinLoopXFade->SetNoValue();
        }
    }
    if (m_btnFadeIn && strokeRule({kStrokeFadeInEnable})) {
        if (section.fadeIn)
            m_btnFadeIn->SetValue(*section.fadeIn);
        else
            m_btnFadeIn->SetMixed();
    }
    // The loop flag is listed as well, so that switching the loop renews the fade-out controls
    // even when no fade parameter changed.
    if (strokeRule({kStrokeFadeOutEnable, kStrokeLoopEnabled})) {
        if (m_btnFadeOut) {
            m_btnFadeOut->Enable(section.fadeOutToggleOn);
            // There are three outcomes: a common value, a mixed state, or neither, in which case
            // the toggle keeps what it showed before.
            if (section.fadeOut)
                m_btnFadeOut->SetValue(*section.fadeOut);
            else if (section.fadeOutMixed)
                m_btnFadeOut->SetMixed();
        }
        if (m_spinFadeOut)
            m_spinFadeOut->Enable(section.fadeOutSpinOn);
    }
    if (m_spinFadeOut && strokeRule({kStrokeFadeOutLength, kStrokeLoopEnabled, kStrokeFadeOutEnable, kStrokeLoopDecay})) {
        if (section.fadeOutMs)
            m_spinFadeOut->SetValue(*section.fadeOutMs);
        else
            m_spinFadeOut->SetNoValue();
    }
    // Unlike its neighbours, the gain comes from the focused stroke alone, so it has no mixed
    // state even when the selected strokes differ.
    if (m_spinGain && strokeRule({kStrokeGain}))
        m_spinGain->SetValue(TabSimple::GainDb(focused.GetParam(kStrokeGain).GetNumber()));
    if (m_spinDetune && strokeRule({kStrokeDetune})) {
        if (section.detune)
            m_spinDetune->SetValue(*section.detune);
        else
            m_spinDetune->SetNoValue();
    }
    // The graph is updated on every pass, not just for listed parameters, and gets the change
    // description along with the stroke.
    if (m_graphHandler)
        m_graphHandler->Update(&focused, info);
}

// ---- Overrides --------------------------------------------------------------------------

void CTabSimple::GetStrokeRenderOptions(NAudio::SRenderSettings& settings) { CTabBase::GetStrokeRenderOptions(settings); }

void CTabSimple::GetCurveStyle(GraphViewState& state, int)
{
    // Starting from a fresh state drops whatever the caller's object held, so each field not set
    // below has its default. The index is ignored: every curve gets the same style.
    state = GraphViewState();
    state.allowBeforeStart = true;
    state.scrollBarEnabled = true;
    state.allButtonEnabled = true;
    state.hoverLineEnabled = true;
    state.selectionEnabled = true;
    state.selectionMode = false;
    state.xControlsEnabled = false;
    state.yControlsEnabled = false;
    state.zoomButtonsShown = false;
    state.timeLabelsVisible = false;
    state.amplitudeLabelsShown = false;
    state.welcomeEnabled = true;
    state.zoomMode = 1;
    state.yScaleMode = 1;
    state.anchor.frame = 0;
    state.anchor.fraction = 0.3;
}

// Null until Create has built the adapter.
TabSimple::IWaveGraph* CTabSimple::GraphHandler_GetGraph() { return m_graphAdapter.get(); }

// Returns a reference to the member itself, so it follows the page: after OnSync or OnProjectClose
// drops the data, the same reference reads as null. A caller that needs the data for longer must
// copy the shared pointer.
const std::shared_ptr<NAudio::CAData>& CTabSimple::GraphHandler_GetStroke() { return m_shownData; }

bool CTabSimple::GraphHandler_HasStroke() { return m_shownData != nullptr; }

void CTabSimple::GraphHandler_MarkerUpdated() {}

void CTabSimple::GraphHandler_ToggleStroke(int32_t) {}

// The wish for the editing controls is unchanged here, but the recorder's state is not, and
// EnableRule weighs both, so the last applied value is passed in again. This works because
// CRecordHandler sets its state before it notifies, so IsActive already answers for the new one.
void CTabSimple::OnRecordStateChanged()
{
    EnableControls(m_controlsEnabled);
}

// Passes the monitor box's present state on, so a resize does not itself turn the meter on or off;
// without the box it counts as off.
void CTabSimple::OnGraphResize()
{
    // The meter column keeps the graph's height.
    ShowMeter(m_chkMonitor && m_chkMonitor->GetValue());
}
