#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/logic/SizeClass.h"
#include "audio/AStroke.h"
#include "kivo/app/UserPrompt.h"
#include "widgets/PopupMenu.h"
#include "src/tab/simple/logic/CategoryPreset.h"
#include "project/EmbeddedPreset.h"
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
#include <cmath>
#include <type_traits>

#include <wx/bmpbuttn.h>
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
#include "project/SyncScope.h"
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
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"
#include "widgets/Toggles.h"
#include "widgets/Tooltip.h"
#include "widgets/VUMeter.h"

#include <wx/link.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTabSimple, Widgets::CPnlCustomBase);
// A binary that makes the page only by its class name links this object with
// wxFORCE_LINK_MODULE(TabSimple): no other reference to it survives optimisation there.
wxFORCE_LINK_THIS_MODULE(TabSimple)

namespace {

using Widgets::CTheme;
using Spin = Widgets::CSpinCustomValue;

const wxFont* ThemeFont(int index)
{
    const CTheme* theme = CTheme::Get();
    return theme ? theme->GetFont(index) : nullptr;
}

// The extent of a label's lines in its current font.
wxSize TextExtentOf(const wxStaticText& text)
{
    wxSize extent;
    for (const wxString& line : wxSplit(text.GetLabelText(), '\n', '\0')) {
        const wxSize lineExtent = text.GetTextExtent(line.empty() ? wxString(wxS(" ")) : line);
        extent.x = std::max(extent.x, lineExtent.x);
        extent.y += lineExtent.y;
    }
    return extent;
}

void SetThemeFont(wxWindow* window, int index)
{
    if (const wxFont* font = ThemeFont(index); font && window)
        window->SetFont(*font);
}

Project::CProject* OpenProject()
{
    Project::CProjectManager* manager = Project::CProjectManager::Get();
    return manager ? &manager->GetProject() : nullptr;
}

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

bool BothOn(const Project::CStroke& stroke)
{
    return stroke.GetParam(Project::kStrokeFadeOutEnable).GetNumber() != 0.0 &&
           stroke.GetParam(Project::kStrokeLoopEnabled).GetNumber() != 0.0;
}

// A stroke's loop decay follows its fade-out and loop switches; written only with a valid focus.
void UpdateStrokeLoopDecay(Project::CProject& project, Project::CStroke& stroke)
{
    if (!project.IsFocusValid())
        return;
    project.SetStrokeParamValue(stroke, Project::kStrokeLoopDecayEnabled, Project::CParamValue::Flag(BothOn(stroke)));
}

// The instrument's loop decay is on when any stroke of any zone has both switches on.
void UpdateInstrumentLoopDecay(Project::CProject& project)
{
    bool any = false;
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd() && !any; ++zone)
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd() && !any; ++stroke)
            any = BothOn(**stroke);
    project.SetInstrumentParamValue(Project::kInstLoopDecayEnabled, Project::CParamValue::Flag(any));
}

}  // namespace

// The record handler's state as the help popups read it.
class CTabSimple::CRecordingState : public Tooltip::IRecordingState {
public:
    explicit CRecordingState(const CTabSimple& page) : m_page(page) {}
    int GetRecordingState() const override
    {
        const TabSimple::CRecordHandler* handler = m_page.GetRecordHandler();
        return handler ? handler->GetState() : 0;
    }

private:
    const CTabSimple& m_page;
};

// ---- Category list --------------------------------------------------------------------

CCategoryList::CCategoryList(const wxArrayString& names)
{
    wxArrayString kept = names;
    const int undefined = kept.Index(wxS("Undefined"), true);
    if (undefined != wxNOT_FOUND)
        kept.RemoveAt(size_t(undefined));
    for (size_t i = 0; i < kept.size(); ++i)
        m_entries.push_back({kept[i], int(i)});
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const SEntry& a, const SEntry& b) { return a.name.compare(b.name) < 0; });
}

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
    Kivo::IClock& clock = Kivo::GetClock();
    m_hoverTimer = clock.CreateTimer([this] { OnHoverTimer(); });
    m_tooltipTimer = clock.CreateTimer([this] { OnTooltipTimer(); });
    m_clickTimer = clock.CreateTimer([] {});
    m_recordingState = std::make_unique<CRecordingState>(*this);
    TabSimple::CurrentLoopXFadePercent::Create();
}

CTabSimple::~CTabSimple()
{
    m_categories.reset();
    m_appStateChanger.reset();
    m_tooltip.reset();
    m_graphHandler.reset();
    m_recordHandler.reset();
    TabSimple::CurrentLoopXFadePercent::Delete();
    m_clickTimer.reset();
    m_tooltipTimer.reset();
    m_hoverTimer.reset();
    m_bmpKbdPlayOn = wxBitmap();
    m_bmpKbdPlayOff = wxBitmap();
    m_thumbFile.reset();
    m_graphAdapter.reset();
}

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
    m_recordHandler = std::make_unique<TabSimple::CRecordHandler>(this, m_graphHandler.get(), GetEventHandler());
    m_tooltip->SetSources(m_topPanel, m_graph, m_recordingState.get());
    BindMouseHooks(this);
    EnableControls(false);
    return true;
}

void CTabSimple::CreateControls()
{
    Widgets::LoadLayoutRoot(this, m_layoutParent, wxS("ID_WAVEVIEW_SIMPLE"));
    // The page takes the room the view gives it: its sections' sizes must not push the
    // window's other parts (the progress panel below) out of a small main window.
    SetMinSize(wxSize(400, 300));
    CWaveViewBase::CreateControls();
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
}

// ---- Lookup -----------------------------------------------------------------------------

int CTabSimple::SectionColour(int section) { return section >= 0 && section <= 4 ? 3 + section : 0; }

template <class T>
T* CTabSimple::FindControl(const wxString& layoutName, int section, const wxString& className)
{
    T* control = nullptr;
    wxWindow* found = FindWindow(wxXmlResource::GetXRCID(layoutName));
    if (auto* typed = dynamic_cast<T*>(found); typed && !typed->IsTopLevel()) {
        control = typed;
    } else {
        Widgets::ReportPlaceholder(layoutName, className);
        if constexpr (std::is_same_v<T, Kivo::Widget::CStaticText>) {
            // Toolkit classes get a hidden native window of their own: they are written to.
            control = new Kivo::Widget::CStaticText;
            control->Hide();
            control->Create(this, wxID_ANY, wxString());
        } else if constexpr (std::is_same_v<T, wxStaticBitmap>) {
            control = new wxStaticBitmap;
            control->Hide();
            control->Create(this, wxID_ANY, wxBitmapBundle());
        } else if constexpr (std::is_same_v<T, wxBitmapButton>) {
            control = new wxBitmapButton;
            control->Hide();
            control->Create(this, wxID_ANY, wxBitmapBundle());
        } else if constexpr (std::is_same_v<T, wxPanel>) {
            control = new wxPanel;
            control->Hide();
            control->Create(this, wxID_ANY);
        } else {
            control = dynamic_cast<T*>(Widgets::CreateDummyControl(this, className));
        }
    }
    if (control)
        control->SetBackgroundColour(CTheme::GetColour(SectionColour(section)));
    return control;
}

Kivo::Widget::CStaticText* CTabSimple::FindStaticText(const wxString& layoutName, int section)
{
    auto* text = FindControl<Kivo::Widget::CStaticText>(layoutName, section, wxS("CStaticText"));
    const wxFont* font = ThemeFont(2);
    if (!font) {
        text->SetForegroundColour(CTheme::GetColour(52));
        return text;
    }
    // One native style update for colour and font: the colour is only stored, and the font
    // setter applies both. A stored stand-in font spares the label's font setter its look-up
    // of the class's default font, which builds a throw-away native label each time.
    text->wxWindowBase::SetForegroundColour(CTheme::GetColour(52));
    text->wxWindowBase::SetFont(*font == *wxNORMAL_FONT ? *wxSMALL_FONT : *wxNORMAL_FONT);
    text->SetFont(*font);
    return text;
}

Widgets::CButtonToolbar* CTabSimple::FindToolbarButton(const wxString& layoutName, int section, const std::string& off,
                                                       const std::string& on, const wxString& label)
{
    auto* button = FindControl<Widgets::CButtonToolbar>(layoutName, section, wxS("CButtonToolbar"));
    const bool hiRes = Kivo::GetGuiScale() > 1.0;
    const wxFont* font = ThemeFont(2);
    button->Setup(LoadImage(off, hiRes), LoadImage(on, hiRes), label, CTheme::GetColour(53),
                  font ? *font : *wxNORMAL_FONT);
    button->Enable(true);
    return button;
}

Widgets::CButtonBitmap* CTabSimple::FindBitmapButton(const wxString& layoutName, int section, const std::string& off,
                                                     const std::string& on)
{
    auto* button = FindControl<Widgets::CButtonBitmap>(layoutName, section, wxS("CButtonBitmap"));
    const bool hiRes = Kivo::GetGuiScale() > 1.0;
    button->SetBitmaps(LoadImage(off, hiRes), LoadImage(on, hiRes), CTheme::GetColour(53));
    button->Enable(true);
    return button;
}

Widgets::CButtonZoom* CTabSimple::FindZoomButton(const wxString& layoutName, const wxString& label, int kind)
{
    auto* button = FindControl<Widgets::CButtonZoom>(layoutName, 2, wxS("CButtonZoom"));
    button->SetLabel(label);
    button->SetMode(kind);
    return button;
}

template <class T>
void CTabSimple::UseHighResVariant(T*& member, const wxString& layoutName)
{
    auto* twin = dynamic_cast<T*>(FindWindow(wxXmlResource::GetXRCID(layoutName + wxS("_2X"))));
    if (!twin)
        return;
    if (member)
        member->Hide();
    member = twin;
    member->Show();
}

wxBitmap CTabSimple::LoadImage(const std::string& name, bool hiRes)
{
    std::string full = name;
    if (hiRes)
        full += "_2X";
    m_loadedImages.push_back(full);
    return Widgets::LoadImageResource(full);
}

// ---- Binders ----------------------------------------------------------------------------

void CTabSimple::BindPanels()
{
    m_pnlToolbar = FindControl<wxPanel>(wxS("ID_PANEL_TOOLBAR"), 0, wxS("wxPanel"));
    m_pnlInstr = FindControl<wxPanel>(wxS("ID_PANEL_INSTR"), 1, wxS("wxPanel"));
    m_pnlGraph = FindControl<wxPanel>(wxS("ID_PANEL_GRAPH"), 2, wxS("wxPanel"));
    m_pnlZone = FindControl<wxPanel>(wxS("ID_PANEL_ZONE"), 3, wxS("wxPanel"));
    m_pnlKbd = FindControl<wxPanel>(wxS("ID_PANEL_KBD"), 4, wxS("wxPanel"));
}

void CTabSimple::BindKeyboard()
{
    m_topPanel = FindControl<CTopPanel>(wxS("ID_SIMPLE_KBD"), 4, wxS("CTopPanel"));
    m_topPanel->ShowGroup(CTopPanel::kGroupFocus, false);
    m_topPanel->ShowGroup(CTopPanel::kGroupInstrument, false);
    m_topPanel->ShowGroup(CTopPanel::kGroupPlayer, false);
    m_topPanel->SetKeyboardOption(0);
}

void CTabSimple::BindPlayControls()
{
    m_btnPlay = FindControl<Widgets::CButtonPlay>(wxS("ID_BUTTON_PLAYSIMPLE"), 2, wxS("CButtonPlay"));
    m_sliderVolume = FindControl<Widgets::CSlider>(wxS("ID_SLIDER_VOLUME"), 2, wxS("CSlider"));
    m_btnKbdPlay = FindControl<wxBitmapButton>(wxS("ID_BUTTON_KBD_PLAY"), 2, wxS("wxBitmapButton"));
    m_bmpKbdPlayOn = LoadImage("PNG_BTN_KEYBOARD_ON", false);
    m_bmpKbdPlayOff = LoadImage("PNG_BTN_KEYBOARD_OFF", false);
    if (m_bmpKbdPlayOff.IsOk())
        m_btnKbdPlay->SetBitmap(m_bmpKbdPlayOff);
    m_btnKbdPlay->Hide();
    m_btnRecord = FindControl<Widgets::CButtonRecord>(wxS("ID_BUTTON_RECORD"), 2, wxS("CButtonRecord"));
    m_btnRecord->Enable(true);
    m_chkMonitor = FindControl<Widgets::CCheckBox>(wxS("ID_TOGGLEBUTTON_MONITOR"), 2, wxS("CCheckBox"));
    m_chkMonitor->SetLabel(wxS("THRESHOLD"));
    m_chkMonitor->Enable(true);
    m_chkMonitor->SetValue(Kivo::GetGuiHost().GetRecordTrig() == 1);
    m_vuMeter = FindControl<Widgets::CVUMeter>(wxS("ID_VUMETER_V"), 2, wxS("CVUMeter"));
    m_vuMeter->Enable(true);
}

void CTabSimple::BindCategoryCombo()
{
    m_comboCategory = FindControl<Widgets::CCombo>(wxS("ID_COMBO_CATEGORY"), 1, wxS("CCombo"));
    m_categories = std::make_unique<CCategoryList>();
    wxArrayString names;
    int user = -1;
    for (const CCategoryList::SEntry& entry : m_categories->m_entries) {
        if (user < 0 && entry.name == wxS("User"))
            user = int(names.size());
        names.push_back(entry.name);
    }
    m_comboCategory->SetStrings(names);
    if (user >= 0)
        m_comboCategory->SetSelection(user);
}

void CTabSimple::BindFileCombo()
{
    m_comboWavFile = FindControl<Widgets::CCombo>(wxS("ID_COMBO_WAVFILE"), 2, wxS("CCombo"));
    SetThemeFont(m_comboWavFile, 3);
    m_comboWavFile->Clear();
}

void CTabSimple::BindToolbar()
{
    const struct {
        Widgets::CButtonToolbar** member;
        const char* name;
        const char* image;
        const char* label;
    } tools[] = {
        {&m_btnNew, "ID_TOOL_BUTTON_NEW", "PNG_BTN_NEW", "NEW"},
        {&m_btnOpen, "ID_TOOL_BUTTON_OPEN", "PNG_BTN_OPEN", "OPEN"},
        {&m_btnSave, "ID_TOOL_BUTTON_SAVE", "PNG_BTN_SAVE", "SAVE"},
        {&m_btnImport, "ID_TOOL_BUTTON_IMPORT", "PNG_BTN_IMPORT", "IMPORT"},
        {&m_btnUndo, "ID_TOOL_BUTTON_UNDO", "PNG_BTN_UNDO", "UNDO"},
        {&m_btnRedo, "ID_TOOL_BUTTON_REDO", "PNG_BTN_REDO", "REDO"},
        {&m_btnConfig, "ID_TOOL_BUTTON_CONFIG", "PNG_BTN_CONFIG", "CONFIG"},
        {&m_btnHelp, "ID_TOOL_BUTTON_HELP", "PNG_BTN_HELP", "TOOLTIP"},
        {&m_btnTools, "ID_TOOL_BUTTON_TOOLS", "PNG_BTN_TOOLS", "TOOLS"},
        {&m_btnCopy, "ID_TOOL_BUTTON_COPY", "PNG_BTN_COPY", "COPY"},
        {&m_btnPaste, "ID_TOOL_BUTTON_PASTE", "PNG_BTN_PASTE", "PASTE"},
    };
    for (const auto& tool : tools) {
        const std::string image = tool.image;
        *tool.member = FindToolbarButton(wxString::FromUTF8(tool.name), 0, image + "_OFF", image + "_ON",
                                         wxString::FromUTF8(tool.label));
    }
    const struct {
        Widgets::CButtonBitmap** member;
        const char* name;
    } drops[] = {
        {&m_dropOpen, "ID_BITMAP_BUTTON_OPEN_DROPDOWN"},     {&m_dropSave, "ID_BITMAP_BUTTON_SAVE_DROPDOWN"},
        {&m_dropImport, "ID_BITMAP_BUTTON_IMPORT_DROPDOWN"}, {&m_dropTools, "ID_BITMAP_BUTTON_TOOLS_DROPDOWN"},
        {&m_dropHelp, "ID_BITMAP_BUTTON_HELP_DROPDOWN"},
    };
    for (const auto& drop : drops)
        *drop.member = FindBitmapButton(wxString::FromUTF8(drop.name), 0, "PNG_ARROW_DOWN_OFF", "PNG_ARROW_DOWN_ON");
    m_btnShowFile = FindBitmapButton(wxS("ID_BUTTON_SHOW2"), 2, "PNG_BTN_SHOW_OFF", "PNG_BTN_SHOW_ON");
    m_btnReanalyze =
        FindBitmapButton(wxS("ID_BUTTON_REANALYZE"), 3, "PNG_STATUS_CAUTION_OFF_SMALL", "PNG_STATUS_CAUTION_ON_SMALL");
    for (int i = 1; i <= 4; ++i) {
        auto* line = FindControl<Widgets::CLine>(wxString::Format(wxS("ID_LINE_TOOLBAR%d"), i), 0, wxS("CLine"));
        line->SetColour(CTheme::GetColour(67));
        line->SetKind(1);
    }
}

void CTabSimple::BindZoneControls()
{
    m_btnFadeIn = FindControl<Widgets::CButtonFadeIn>(wxS("ID_TOGGLEBUTTON_FADEIN"), 3, wxS("CButtonFadeIn"));
    m_btnFadeOut = FindControl<Widgets::CButtonFadeOut>(wxS("ID_TOGGLEBUTTON_FADEOUT"), 3, wxS("CButtonFadeOut"));
    m_btnUnpitched = FindControl<Widgets::CButtonUnpitched>(wxS("ID_TOGGLEBUTTON_UNPITCHED"), 3, wxS("CButtonUnpitched"));
    m_btnLoopEnable = FindControl<Widgets::CButtonLoop>(wxS("ID_TOGGLEBUTTON_LOOP_ENABLE"), 3, wxS("CButtonLoop"));
    m_btnZoneSelect = FindControl<Widgets::CButtonSelectZone>(wxS("ID_BUTTON_ZONE_SELECT"), 3, wxS("CButtonSelectZone"));
    m_btnZoneSelectAll =
        FindControl<Widgets::CButtonSelectZoneAll>(wxS("ID_BUTTON_ZONE_SELECT_ALL"), 3, wxS("CButtonSelectZoneAll"));
    m_btnRemoveZone = FindControl<Widgets::CButtonRemoveZone>(wxS("ID_BUTTON_REMOVE_ZONE"), 3, wxS("CButtonRemoveZone"));

    const CLimits& limits = CLimits::GetOrDefault();
    const struct {
        Widgets::CSpinCtrlCustom** member;
        const char* name;
        int unit;
        double min, max, step;
        bool noReset;
    } spins[] = {
        {&m_spinFadeOut, "ID_SPIN_FADEOUT", Spin::kMilliseconds, 0.0, 40000.0, 5.0, false},
        {&m_spinRootKey, "ID_SPIN_ROOT_KEY", Spin::kNote, double(limits.GetLowKey()), double(limits.GetHighKey()), 1.0,
         true},
        {&m_spinLoopXFade, "ID_SPIN_LOOP_XFADE", Spin::kPercent, 0.0, 100.0, 5.0, true},
        {&m_spinDetune, "ID_SPIN_SIMPLE_DETUNE", Spin::kCents, double(limits.GetMinDetuneCents()),
         double(limits.GetMaxDetuneCents()), 1.0, false},
        {&m_spinGain, "ID_SPIN_SAMPLE_GAIN", Spin::kDecibels, limits.GetMinGainDb(), limits.GetMaxGainDb(),
         limits.GetGainStepDb(), false},
    };
    for (const auto& spin : spins) {
        *spin.member = FindControl<Widgets::CSpinCtrlCustom>(wxString::FromUTF8(spin.name), 3, wxS("CSpinCtrlCustom"));
        // Mark mode 0: a mixed selection shows "-----".
        (*spin.member)->Setup(spin.unit, spin.min, spin.max, spin.step, spin.noReset, 0);
    }
    m_spinRootKey->SetMenuItem(0, wxS("Reanalyze"), true);
    // Offered by the change handling while the focused zone has a warning.
    m_spinRootKey->SetMenuItem(1, wxS("Clear Warning"), false);

    m_segLoopXFade = FindControl<Widgets::CButtonSegment3>(wxS("ID_BUTTON3_LOOP_XFADE"), 3, wxS("CButtonSegment3"));
    m_segLoopXFade->SetLabel(0, wxS("Off"));
    m_segLoopXFade->SetLabel(1, wxS("10 %"));
    m_segLoopXFade->SetLabel(2, wxS("25 %"));
    m_segLoopXFade->Hide();

    m_btnManage = FindControl<Widgets::CButton>(wxS("ID_BUTTON_MANAGE_VASK"), 1, wxS("CButton"));
    m_btnManage->SetLabel(wxS("MANAGER..."));
    m_btnManage->Enable(false);

    m_btnLoopTuneMinus = FindControl<Widgets::CButtonSymbol>(wxS("ID_BUTTON_LOOP_TUNE_MINUS"), 3, wxS("CButtonSymbol"));
    m_btnLoopTuneMinus->SetSymbol(1);
    m_btnLoopTuneMinus->SetAutoRepeat(true);
    m_btnLoopTunePlus = FindControl<Widgets::CButtonSymbol>(wxS("ID_BUTTON_LOOP_TUNE_PLUS"), 3, wxS("CButtonSymbol"));
    m_btnLoopTunePlus->SetSymbol(2);
    m_btnLoopTunePlus->SetAutoRepeat(true);

    const struct {
        Kivo::Widget::CStaticText** member;
        const char* name;
    } texts[] = {
        {&m_txtZoneOpts, "ID_TEXT_ZONE_OPTS"},
        {&m_txtZoneOptsZone, "ID_TEXT_ZONEOPTS_ZONE"},
        {&m_txtFade, "ID_TEXT_FADE"},
        {&m_txtFadeOut, "ID_TEXT_FADEOUT"},
        {&m_txtUnpitched, "ID_TEXT_UNPITCHED"},
        {&m_txtTakeOpts, "ID_TEXT_TAKE_OPTS"},
        {&m_txtRootKey, "ID_TEXT_ROOT_KEY"},
        {&m_txtLoopEnable, "ID_TEXT_LOOP_ENABLE"},
        {&m_txtLoopAdjust, "ID_TEXT_LOOP_ADJUST"},
        {&m_txtLoopXFade, "ID_TEXT_LOOP_XFADE"},
        {&m_txtTune, "ID_TEXT_TUNE"},
        {&m_txtLevel, "ID_TEXT_LEVEL"},
        {&m_txtSelect, "ID_TEXT_SELECT"},
        {&m_txtSelectZone, "ID_TEXT_SELECT_ZONE"},
        {&m_txtSelectZoneAll, "ID_TEXT_SELECT_ZONE_ALL"},
        {&m_txtRemoveZone, "ID_TEXT_REMOVE_ZONE"},
    };
    for (const auto& text : texts)
        *text.member = FindStaticText(wxString::FromUTF8(text.name), 3);
    const struct {
        std::array<Widgets::CLine*, 2>* member;
        const char* name;
    } lines[] = {{&m_lineZone, "ID_LINE_ZONE"},
                 {&m_lineFadeOut, "ID_LINE_FADEOUT"},
                 {&m_lineTake, "ID_LINE_TAKE"},
                 {&m_lineSelect, "ID_LINE_SELECT"}};
    for (const auto& line : lines)
        for (int i = 0; i < 2; ++i)
            (*line.member)[size_t(i)] =
                FindControl<Widgets::CLine>(wxString::FromUTF8(line.name) + wxString::Format(wxS("%d"), i + 1), 3,
                                            wxS("CLine"));
    // A click on the zone section's free area clears the selection.
    m_pnlZone->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        OnZonePanelClick();
        event.Skip();
    });
}

void CTabSimple::BindInstrumentControls()
{
    m_editName = FindControl<Widgets::CTextCtrl>(wxS("ID_TEXT_CTRL_CUSTOM"), 1, wxS("CTextCtrl"));
    SetThemeFont(m_editName, 3);
    m_btnTransfer = FindControl<Widgets::CButton>(wxS("ID_BUTTON_SAMPLE_TRANSFER"), 1, wxS("CButton"));
    m_btnTransfer->SetLabel(wxS("SAVE"));
    m_btnCancel = FindControl<Widgets::CButton>(wxS("ID_BUTTON_CANCEL"), 1, wxS("CButton"));
    m_btnCancel->SetLabel(wxS("CANCEL"));
    m_btnCancel->Hide();
    m_txtInstrName = FindStaticText(wxS("ID_TEXT_INSTR_NAME"), 1);
    m_txtInstrCategory = FindStaticText(wxS("ID_TEXT_INSTR_CATEGORY"), 1);
    m_txtDynamics = FindStaticText(wxS("ID_TEXT_DYNAMICS"), 1);
    m_txtInstrInfo = FindStaticText(wxS("ID_TEXT_INSTR_INFO"), 1);
    m_txtInstrInfo->SetForegroundColour(CTheme::GetColour(66));
    ShowNameStatus(0, m_txtInstrInfo);  // the layout's sample text shows only for a name that does not fit
    m_txtInstrSize = FindStaticText(wxS("ID_TEXT_INSTR_SIZE"), 1);
    m_txtAvailableSpace = FindStaticText(wxS("ID_TEXT_AVAILABLE_SPACE"), 1);
    m_chkDynamics = FindControl<Widgets::CCheckBox>(wxS("ID_CHECKBOX_DYNAMICS"), 1, wxS("CCheckBox"));
    m_chkDynamics->SetLabel(wxS("ENABLE"));
}

void CTabSimple::BindStatusControls()
{
    m_progressBar = FindControl<Widgets::Widget::CProgress>(wxS("ID_PROGRESS_SMOOTH"), 1, wxS("CProgress"));
    m_txtStatus = FindStaticText(wxS("ID_TEXT_STATUS"), 1);
    m_txtConnected = FindStaticText(wxS("ID_TEXT_CONNECTED"), 1);
    const struct {
        wxStaticBitmap** member;
        const char* name;
        bool hide;
    } bitmaps[] = {
        {&m_bmpStatusOk, "ID_BITMAP_STATUS_OK", true},         {&m_bmpStatusWarn, "ID_BITMAP_STATUS_WARN", true},
        {&m_bmpStatusChanges, "ID_BITMAP_STATUS_CHANGES", true}, {&m_bmpStatusInfo, "ID_BITMAP_STATUS_INFO", true},
        {&m_bmpDummy, "ID_BITMAP_DUMMY", false},                {&m_bmpNotConnected, "ID_BITMAP_NOT_CONNECTED", false},
        {&m_bmpConnected, "ID_BITMAP_CONNECTED", false},
    };
    for (const auto& bitmap : bitmaps) {
        *bitmap.member = FindControl<wxStaticBitmap>(wxString::FromUTF8(bitmap.name), 1, wxS("wxStaticBitmap"));
        if (bitmap.hide)
            (*bitmap.member)->Hide();
    }
}

void CTabSimple::BindGraphControls()
{
    m_graph->SetBackgroundColour(CTheme::GetColour(5));
    m_graph->SetResizeListener(this);
    m_graph2->SetBackgroundColour(CTheme::GetColour(5));
    m_graph2->Hide();
    m_btnZoomAll = FindZoomButton(wxS("ID_TOGGLEBUTTON_ALL_X"), wxS("AUDIO FILE"), 0);
    m_btnZoomSample = FindZoomButton(wxS("ID_TOGGLEBUTTON_SAMPLE"), wxS("START-STOP"), 0);
    m_btnZoomStart = FindZoomButton(wxS("ID_TOGGLEBUTTON_START"), wxS("START"), 0);
    m_btnZoomLoop = FindZoomButton(wxS("ID_TOGGLEBUTTON_LOOP"), wxS("LOOP"), 0);
    const struct {
        Kivo::Widget::CStaticText** member;
        const char* name;
    } texts[] = {{&m_txtAudition, "ID_TEXT_AUDITION"}, {&m_txtZoom, "ID_TEXT_ZOOM"}, {&m_txtLoop, "ID_TEXT_LOOP"}};
    for (const auto& text : texts)
        *text.member = FindStaticText(wxString::FromUTF8(text.name), 2);
    const struct {
        std::array<Widgets::CLine*, 2>* member;
        const char* name;
    } lines[] = {{&m_lineMedia, "ID_LINE_MEDIA"},
                 {&m_lineAudition, "ID_LINE_AUDITION"},
                 {&m_lineZoom, "ID_LINE_ZOOM"},
                 {&m_lineLoop, "ID_LINE_LOOP"}};
    for (const auto& line : lines)
        for (int i = 0; i < 2; ++i)
            (*line.member)[size_t(i)] =
                FindControl<Widgets::CLine>(wxString::FromUTF8(line.name) + wxString::Format(wxS("%d"), i + 1), 2,
                                            wxS("CLine"));
    m_chkLoopQuantize = FindControl<Widgets::CCheckBox>(wxS("ID_CHECKBOX_LOOP_QUANTIZE"), 2, wxS("CCheckBox"));
    m_chkLoopQuantize->SetLabel(wxS("SNAP TO PHASE"));
    m_chkLoopOutline = FindControl<Widgets::CCheckBox>(wxS("ID_CHECKBOX_LOOP_OUTLINE"), 2, wxS("CCheckBox"));
    m_chkLoopOutline->SetLabel(wxS("LEVEL ENVELOPE"));
    for (Widgets::CCheckBox* box : {m_chkLoopQuantize, m_chkLoopOutline}) {
        wxFont font = box->GetFont();
        font.SetPointSize(std::max(1, font.GetPointSize() - 1));
        box->SetFont(font);
    }
}

void CTabSimple::BindSectionTexts()
{
    m_txtMedia = FindStaticText(wxS("ID_TEXT_MEDIA"), 2);
    m_txtFolder = FindStaticText(wxS("ID_TEXT_FOLDER"), 2);
    m_txtFolder->SetForegroundColour(CTheme::GetColour(53));
    m_txtFolder->Hide();
    m_txtFile = FindStaticText(wxS("ID_TEXT_FILE"), 2);
    m_txtFile->SetForegroundColour(CTheme::GetColour(53));
    SetThemeFont(m_txtFile, 3);
    m_txtFile->Hide();
    // The current-file text of the wave-view base: bold, on the graph's colour, hidden.
    m_currentFile->SetBackgroundColour(CTheme::GetColour(5));
    m_currentFile->SetForegroundColour(CTheme::GetColour(53));
    SetThemeFont(m_currentFile, 3);
    m_currentFile->SetBold(true);
    m_currentFile->Hide();
    m_txtTranspose = FindStaticText(wxS("ID_TEXT_TRANSPOSE"), 4);
    m_txtTranspose->Hide();
    m_btnTransposeDec = FindControl<Widgets::CButtonSymbol>(wxS("ID_BUTTON_TRANSPOSE_DEC"), 3, wxS("CButtonSymbol"));
    m_btnTransposeDec->SetSymbol(3);
    m_btnTransposeDec->SetAutoRepeat(true);
    m_btnTransposeDec->Hide();
    m_btnTransposeInc = FindControl<Widgets::CButtonSymbol>(wxS("ID_BUTTON_TRANSPOSE_INC"), 3, wxS("CButtonSymbol"));
    m_btnTransposeInc->SetSymbol(4);
    m_btnTransposeInc->SetAutoRepeat(true);
    m_btnTransposeInc->Hide();
}

void CTabSimple::BindImages()
{
    const bool hiRes = Kivo::GetGuiScale() > 1.0;
    if (hiRes)
        UseHighResVariant(m_bmpDummy, wxS("ID_BITMAP_DUMMY"));
    m_logo = FindControl<Widgets::CBitmap>(wxS("ID_BITMAP_LOGO"), 0, wxS("CBitmap"));
    m_logo->SetBitmap(LoadImage("PNG_VASK_LOGO", hiRes), CTheme::GetColour(53));
    m_logo->Enable(true);
    const struct {
        wxStaticBitmap* bitmap;
        const char* image;
    } statics[] = {
        {m_bmpStatusOk, "PNG_STATUS_OK_ON"},         {m_bmpStatusChanges, "PNG_STATUS_CHANGES"},
        {m_bmpStatusWarn, "PNG_STATUS_CAUTION_ON"},  {m_bmpStatusInfo, "PNG_STATUS_CAUTION_OFF"},
        {m_bmpConnected, "PNG_BTN_CONNECTION_ON"},   {m_bmpNotConnected, "PNG_BTN_CONNECTION_OFF"},
    };
    for (const auto& entry : statics)
        entry.bitmap->SetBitmap(wxBitmapBundle(LoadImage(entry.image, hiRes)));
}

void CTabSimple::BindMouseHooks(wxWindow* window)
{
    // A used button takes the help popups away; a released one starts the quiet period in
    // which hovering arms no help popup.
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MOUSEWHEEL})
        window->Bind(type, [this](wxMouseEvent& event) {
            OnChildMouse(false);
            event.Skip();
        });
    for (const auto& type : {wxEVT_LEFT_UP, wxEVT_RIGHT_UP})
        window->Bind(type, [this](wxMouseEvent& event) {
            OnChildMouse(true);
            event.Skip();
        });
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            BindMouseHooks(child);
}

// ---- Enabling ---------------------------------------------------------------------------

std::vector<wxWindow*> CTabSimple::EditingControls() const
{
    return {m_spinFadeOut,   m_spinDetune,      m_spinGain,         m_btnFadeIn,       m_btnFadeOut,
            m_btnUnpitched,  m_comboCategory,   m_comboWavFile,     m_btnShowFile,     m_btnReanalyze,
            m_chkDynamics,   m_btnLoopEnable,   m_segLoopXFade,     m_chkLoopQuantize, m_chkLoopOutline,
            m_btnZoomAll,    m_btnZoomSample,   m_btnZoomStart,     m_btnZoomLoop,     m_btnZoneSelect,
            m_btnZoneSelectAll, m_btnRemoveZone, m_btnLoopTuneMinus, m_btnLoopTunePlus, m_btnTransposeDec,
            m_btnTransposeInc, m_spinLoopXFade, m_spinRootKey};
}

std::vector<Kivo::Widget::CStaticText*> CTabSimple::EditingLabels() const
{
    return {m_txtLoopAdjust, m_txtLoopXFade,  m_txtLevel,      m_txtTune,          m_txtFade,          m_txtFadeOut,
            m_txtUnpitched,  m_txtLoopEnable, m_txtRootKey,    m_txtSelectZone,    m_txtSelectZoneAll, m_txtRemoveZone};
}

void CTabSimple::EnableControls(bool enable)
{
    wxWindow* const focus = wxWindow::FindFocus();
    DoEnableControls(enable);
    KeepKeys(focus);
}

void CTabSimple::DoEnableControls(bool enable)
{
    const Project::CProject* project = OpenProject();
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
    if (!rule.applyEditing)
        return;
    m_controlsEnabled = enable;
    for (wxWindow* control : EditingControls())
        if (control)
            control->Enable(rule.editing);
    if (m_btnTransfer)
        m_btnTransfer->Enable(rule.transfer);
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
        label->Refresh();
    }
}

void CTabSimple::EnableToolbar(bool enable)
{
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
    Record("LockKeyboard");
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
    if (focusBefore && IsDescendant(focusBefore) && !focusBefore->IsEnabled())
        SetFocusIgnoringChildren();
}

void CTabSimple::ApplySizeClass(wxWindow* control, const std::array<wxSize, 3>& sizes, int sizeClass, bool keepFont)
{
    if (!control || sizeClass < 0 || sizeClass > 2)
        return;
    const TabSimple::SSize scaled =
        TabSimple::ScaleSize({sizes[size_t(sizeClass)].x, sizes[size_t(sizeClass)].y}, Kivo::GetGuiScale());
    if (!keepFont)
        SetThemeFont(control, sizeClass != 0 ? 2 : 0);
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
    control->SetSize(size);
    control->SetMinSize(size);
    ++m_sizeApplyCount;
    if (wxSizer* sizer = control->GetContainingSizer())
        sizer->Layout();
}

void CTabSimple::UpdateStatus(bool force)
{
    if (!m_appStateChanger || !m_txtStatus)
        return;
    const Status::SAppStatus& status = m_appStateChanger->GetStatus();
    if (!force && m_shownStatus && *m_shownStatus == status)
        return;
    m_shownStatus = std::make_unique<Status::SAppStatus>(status);
    ++m_statusUpdateCount;
    const wxWindowUpdateLocker frozen(this);
    if (m_txtStatus->GetLabel() != status.m_text)
        m_txtStatus->SetLabel(status.m_text);
    if (m_progressBar)
        m_progressBar->SetValue(status.m_percent);
    const TabSimple::SStatusIcons icons =
        TabSimple::StatusIconsFor(int(status.m_kind), status.m_attention, m_instrumentReady);
    bool relayout = false;
    const std::pair<wxWindow*, bool> shown[] = {
        {m_bmpStatusOk, icons.ok},           {m_bmpStatusInfo, icons.info},
        {m_bmpStatusChanges, icons.changes}, {m_bmpStatusWarn, icons.warn},
        {m_bmpDummy, icons.dummy},           {m_bmpConnected, icons.connected},
        {m_bmpNotConnected, icons.notConnected}};
    for (const auto& [icon, show] : shown)
        if (icon && icon->IsShown() != show) {
            icon->Show(show);
            relayout = true;
        }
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
    if (relayout)
        if (m_bmpDummy && m_bmpDummy->GetContainingSizer())
            m_bmpDummy->GetContainingSizer()->Layout();
    if (relayout && m_bmpConnected && m_bmpConnected->GetContainingSizer())
        m_bmpConnected->GetContainingSizer()->Layout();
    Refresh();
}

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

void CTabSimple::UpdateSizeClass(int width)
{
    if (!m_txtFile) {
        m_sizeClass = kSizeClassNone;
        return;
    }
    const double scale = Kivo::GetGuiScale();
    const int sizeClass = TabSimple::SizeClassForWidth(width, scale);
    if (sizeClass == m_sizeClass)
        return;
    m_sizeClass = sizeClass;
    const wxWindowUpdateLocker frozen(this);
    if (m_logo)
        m_logo->Show(sizeClass == 2);
    SetThemeFont(m_txtFile, sizeClass == 0 ? 2 : 3);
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
                for (size_t i = 0; i < sizes.size(); ++i)
                    sizes[i] = wxSize(row.sizes[i].width, row.sizes[i].height);
                ApplySizeClass(control, sizes, sizeClass, false);
                break;
            }
            case TabSimple::ESizeHow::kSpin: {
                auto* spin = static_cast<Widgets::CSpinCtrlCustom*>(control);
                spin->SetControlSize(wxSize(scaled.width, scaled.height));
                ++m_sizeApplyCount;
                layOut(spin);
                if (const wxFont* font = ThemeFont(sizeClass == 0 ? 1 : 2)) {
                    spin->SetFont(*font);
                    spin->SetValueFont(*font);
                }
                break;
            }
            case TabSimple::ESizeHow::kNameEdit:
                SetThemeFont(control, sizeClass == 0 ? 2 : 3);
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
    UpdateStatus(true);
    Layout();
}

// ---- Project operations -----------------------------------------------------------------

void CTabSimple::ActivateSample(int32_t strokeId)
{
    Project::CProject* project = OpenProject();
    Project::CZone* zone = project && project->IsFocusValid() ? project->GetFocusZone() : nullptr;
    if (!zone || zone->GetStrokeCount() == 0)
        return;
    Project::CSyncScope scope(*project);
    for (auto stroke = zone->StrokeBegin(); stroke != zone->StrokeEnd(); ++stroke)
        project->SetStrokeParamValue(**stroke, Project::kStrokeIsEnabled,
                                     Project::CParamValue::Flag((*stroke)->GetId() == strokeId));
    project->FocusStroke(strokeId, true);
}

bool CTabSimple::GetStrokeIdAt(int n, int32_t& strokeId) const
{
    const Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid() || n < 0)
        return false;
    const Project::CZone* zone = project->GetFocusZone();
    if (!zone || zone->GetStrokeCount() <= n)
        return false;
    strokeId = (*(zone->StrokeBegin() + n))->GetId();
    return true;
}

void CTabSimple::GetSelectionRange(int& start, int& end) const
{
    Record("GetSelectionRange");
    start = m_selection.first;
    end = m_selection.second;
}

void CTabSimple::ApplyToSelectedStrokes(IAction& action)
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    Project::CSyncScope scope(*project);
    const std::vector<int32_t> selection = project->GetSelection(Project::ESelection::kStrokes);
    for (int32_t id : selection) {
        Project::CStroke* stroke = project->GetStroke(id);
        if (!stroke)
            continue;
        const int32_t mediaId = int32_t(stroke->GetParam(Project::kStrokeFileID).GetNumber());
        std::shared_ptr<NAudio::CAData> overview;
        if (const Project::CMediaFile* media = project->GetMediaFile(mediaId))
            overview = NAudio::GetThumbFileCache().GetThumbFile(uint32_t(mediaId), media->GetFullName());
        TabSimple::CMarkerEdit edit(*project, *stroke, overview, false, false, 0);
        action.Apply(edit, *stroke);
    }
    action.Finish();
    if (selection.size() > 1)
        project->RefreshGraph();
}

void ClearOpenProjectSelection()
{
    if (Project::CProject* project = OpenProject())
        project->ClearSelection();
}

void CTabSimple::CLoopCopy::Apply(TabSimple::CMarkerEdit& edit, Project::CStroke& stroke)
{
    if (stroke.GetId() == m_sourceStrokeId)
        return;
    TabSimple::SMarkers& markers = edit.Markers();
    const double start = markers.GetLoopStart();
    const double end = markers.GetEnd();
    markers.SetLoopStart(start + m_loopStartDelta);
    // The stop is the loop end: the length follows from it.
    markers.SetEnd(end + m_loopStartDelta + m_loopLengthDelta);
    if (Project::CProject* project = OpenProject())
        ::UpdateStrokeLoopDecay(*project, stroke);
}

void CTabSimple::CLoopCopy::Finish()
{
    if (Project::CProject* project = OpenProject())
        ::UpdateInstrumentLoopDecay(*project);
}

void CTabSimple::CLoopEnable::Apply(TabSimple::CMarkerEdit& edit, Project::CStroke& stroke)
{
    edit.SetLoopOn(m_enable);
    // The stroke's loop decay reads the switch as written.
    edit.Commit();
    if (Project::CProject* project = OpenProject())
        ::UpdateStrokeLoopDecay(*project, stroke);
}

void CTabSimple::CLoopEnable::Finish()
{
    if (Project::CProject* project = OpenProject())
        ::UpdateInstrumentLoopDecay(*project);
}

void CTabSimple::CXFadePercent::Apply(TabSimple::CMarkerEdit& edit, Project::CStroke&)
{
    edit.SetXFadePercent(m_percent);
}

// ---- Help popups ------------------------------------------------------------------------

void CTabSimple::ResetTooltip()
{
    if (m_tooltip)
        m_tooltip->DismissAll();
    OnHoverTimer();
    if (m_tooltipTimer && m_tooltipTimer->IsRunning())
        m_tooltipTimer->Stop();
    m_tooltipArmed = false;
}

// ---- Change handling --------------------------------------------------------------------

void CTabSimple::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    CWaveViewBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    Project::CStroke* focused = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    UpdateAudioFileList(project, info);
    ShowSystemValues(project, info);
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
        if (m_graphHandler)
            m_graphHandler->Clear();
        m_thumbFile.reset();
        m_shownData.reset();
    }
    if (m_appStateChanger && m_appStateChanger->OnProjectChanged(project, info)) {
        UpdateStatus(false);
        const Project::CProjectManager* manager = Project::CProjectManager::Get();
        if (m_btnTransfer)
            m_btnTransfer->SetLabel(
                TabSimple::TransferLabel(m_instrumentReady, manager && manager->HasUserFileName()));
    }
}

void CTabSimple::OnProjectOpen(Project::CProject& project)
{
    CWaveViewBase::OnProjectOpen(project);
    ShowInstrumentName(project.GetInstrumentParamValue(Project::kInstName).GetText());
    PrepareOpenedProject(project);
}

void CTabSimple::OnProjectClose(Project::CProject& project)
{
    CWaveViewBase::OnProjectClose(project);
    m_thumbFile.reset();
    m_shownData.reset();
    m_mediaId = -1;
    UpdateStatus(false);
}

void CTabSimple::ShowSystemValues(Project::CProject& project, const Project::CSyncInfo& info)
{
    using namespace Project;
    if (info.IsSystemChanged(kSystemPlayKbd))
        ShowKbdPlay(project.GetSystemParam(kSystemPlayKbd).GetNumber() != 0.0);
    if (info.IsInstrumentChanged(kInstCategoryCategory) || info.IsInstrumentChanged(kInstCategorySubCategory))
        ShowCategory(int32_t(project.GetInstrumentParamValue(kInstCategoryCategory).GetNumber()),
                     int32_t(project.GetInstrumentParamValue(kInstCategorySubCategory).GetNumber()));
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
        const uint32_t size = bytes > 0.0 ? uint32_t(std::min(bytes, double(UINT32_MAX))) : 0u;
        wxString text = FormatSize(size);
        if (m_txtInstrSize->GetTextExtent(text).x > m_txtInstrSize->GetSize().x)
            text = FormatSize(size, true);
        if (m_txtInstrSize->GetLabel() != text)
            m_txtInstrSize->SetLabel(text);
    }
    if (m_editName && info.IsInstrumentChanged(kInstName)) {
        const wxString& name = project.GetInstrumentParamValue(kInstName).GetText();
        if (m_editName->GetValue() != name)
            ShowInstrumentName(name);
    }
}

void CTabSimple::ShowInstrumentName(const wxString& name)
{
    if (!m_editName)
        return;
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
    if (!focused) {
        const TabSimple::SFileTexts texts = TabSimple::NoFileTexts(recording);
        show(m_txtFolder, texts.folder);
        show(m_txtFile, texts.file);
        return;
    }
    if (!info.IsFocusChanged(Project::kFocusStrokeID) && !info.IsAllLevel())
        return;
    const Project::CMediaFile* media =
        project.GetMediaFile(int32_t(focused->GetParam(Project::kStrokeFileID).GetNumber()));
    const wxString path = media ? media->GetFullName() : wxString();
    const Project::CProjectManager* manager = Project::CProjectManager::Get();
    const bool blankFolder = manager && manager->IsInMediaFolder(path);
    const TabSimple::SFileTexts texts = TabSimple::FileTextsFor(ShortenPath(path), blankFolder, recording);
    show(m_txtFolder, texts.folder);
    show(m_txtFile, texts.file);
    TabSimple::CurrentLoopXFadePercent::Set(TabSimple::LoopXFadePercentOf(*focused));
}

void CTabSimple::ShowSampleSection(Project::CProject& project, const Project::CSyncInfo& info,
                                   Project::CStroke& focused)
{
    using namespace Project;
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
        if (project.GetSelectedZonesParam(kZoneZoneMode, mode))
            m_btnUnpitched->SetValue(mode.GetNumber() == 1.0);
        else
            m_btnUnpitched->SetMixed();
    }

    // The selected strokes, or the focused one alone.
    std::vector<TabSimple::SStrokeValues> selected;
    for (int32_t id : project.GetSelection(ESelection::kStrokes))
        if (const CStroke* stroke = project.GetStroke(id))
            selected.push_back(StrokeValuesOf(*stroke));
    if (selected.empty())
        selected.push_back(StrokeValuesOf(focused));
    const TabSimple::SSampleSection section =
        TabSimple::SampleSectionFor(selected, m_thumbFile ? m_thumbFile->GetSampleRate() : 0.0);

    if (strokeRule({kStrokeLoopEnabled})) {
        if (m_btnLoopEnable) {
            if (section.loop)
                m_btnLoopEnable->SetValue(*section.loop);
            else
                m_btnLoopEnable->SetMixed();
        }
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
    if (strokeRule({kStrokeFadeOutEnable, kStrokeLoopEnabled})) {
        if (m_btnFadeOut) {
            m_btnFadeOut->Enable(section.fadeOutToggleOn);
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
    if (m_spinGain && strokeRule({kStrokeGain}))
        m_spinGain->SetValue(TabSimple::GainDb(focused.GetParam(kStrokeGain).GetNumber()));
    if (m_spinDetune && strokeRule({kStrokeDetune})) {
        if (section.detune)
            m_spinDetune->SetValue(*section.detune);
        else
            m_spinDetune->SetNoValue();
    }
    if (m_graphHandler)
        m_graphHandler->Update(&focused, info);
}

// ---- Overrides --------------------------------------------------------------------------

void CTabSimple::GetStrokeRenderOptions(NAudio::SRenderSettings& settings) { CTabBase::GetStrokeRenderOptions(settings); }

void CTabSimple::GetCurveStyle(GraphViewState& state, int)
{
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

TabSimple::IWaveGraph* CTabSimple::GraphHandler_GetGraph() { return m_graphAdapter.get(); }

const std::shared_ptr<NAudio::CAData>& CTabSimple::GraphHandler_GetStroke() { return m_shownData; }

bool CTabSimple::GraphHandler_HasStroke() { return m_shownData != nullptr; }

void CTabSimple::GraphHandler_MarkerUpdated() { Record("GraphHandler_MarkerUpdated"); }

void CTabSimple::GraphHandler_ToggleStroke(int32_t) { Record("GraphHandler_ToggleStroke"); }

void CTabSimple::OnRecordStateChanged()
{
    Record("OnRecordStateChanged");
    EnableControls(m_controlsEnabled);
}

void CTabSimple::OnGraphResize()
{
    Record("OnGraphResize");
    // The meter column keeps the graph's height.
    ShowMeter(m_chkMonitor && m_chkMonitor->GetValue());
}

// ---- The view's calls -------------------------------------------------------------------

namespace {

// A request processed at once by the page, so that it travels up to the main frame.
void SendCommand(wxWindow* page, const wxEventType& type, int id)
{
    wxCommandEvent event(type, id);
    event.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// The record requests: 0 arm, 1 record now, 2 stop.
void CTabSimple::StartRecording()
{
    Record("StartRecording");
    SendCommand(this, wxEVT_RECORD_COMMAND, 1);
}
void CTabSimple::StopRecording()
{
    Record("StopRecording");
    SendCommand(this, wxEVT_RECORD_COMMAND, 2);
}
// The Tools menu's record command takes the record button's step.
void CTabSimple::ToggleRecord()
{
    Record("ToggleRecord");
    OnBtnRecord();
}
void CTabSimple::OnMonitorSwitched(bool on)
{
    Record("OnMonitorSwitched");
    SendCommand(this, wxEVT_MONITOR_COMMAND, on ? 0 : 1);
}
void CTabSimple::PrepareGenerate() { Record("PrepareGenerate"); }
void CTabSimple::SetPlayState(int state)
{
    Record("SetPlayState");
    m_playState = state;
    m_playing = state != 0;
}
void CTabSimple::OnRecordStopped() { Record("OnRecordStopped"); }
void CTabSimple::ApplyCategoryPreset()
{
    Record("ApplyCategoryPreset");
    Project::CProject* project = OpenProject();
    if (!project)
        return;
    const Project::CEmbeddedPreset& preset = project->GetPreset();
    const int32_t params[] = {Project::kPresetFltSlope, Project::kPresetFltKBT, Project::kPresetVelTimbre,
                              Project::kPresetVelAmpl,  Project::kPresetDecay,  Project::kPresetRelease};
    std::array<Project::CParamValue, 6> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = preset.GetDefault(params[i]);
    const auto row = TabSimple::CategoryPresetFor(
        int(project->GetInstrumentParamValue(Project::kInstCategoryCategory).GetNumber()),
        int(project->GetInstrumentParamValue(Project::kInstCategorySubCategory).GetNumber()));
    if (row)
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = Project::CParamValue(values[i].GetType(), double(row->values[i]));
    Project::CSyncScope scope(*project);
    for (size_t i = 0; i < values.size(); ++i)
        project->SetPresetParam(params[i], values[i]);
}

void CTabSimple::UpdateStrokeLoopDecay(Project::CStroke& stroke)
{
    Project::CProject* project = OpenProject();
    if (project && project->IsFocusValid())
        ::UpdateStrokeLoopDecay(*project, stroke);
}

void CTabSimple::UpdateSelectedLoopDecay()
{
    Project::CProject* project = OpenProject();
    if (!project)
        return;
    Project::CSyncScope scope(*project);
    const std::vector<int32_t> ids = project->GetSelection(Project::ESelection::kStrokes);
    for (int32_t id : ids)
        if (Project::CStroke* stroke = project->GetStroke(id))
            UpdateStrokeLoopDecay(*stroke);
}

void CTabSimple::UpdateInstrumentLoopDecay()
{
    if (Project::CProject* project = OpenProject())
        ::UpdateInstrumentLoopDecay(*project);
}

void CTabSimple::OnBtnRecord()
{
    if (!m_recordHandler)
        return;
    const bool levelTrigger = Kivo::GetGuiHost().GetRecordTrig() == 1;
    for (int wanted : TabSimple::RecordRequests(m_recordHandler->GetState(), levelTrigger))
        m_recordHandler->RequestState(wanted);
}

void CTabSimple::OnBtnFadeIn()
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    Project::CSyncScope scope(*project);
    const bool on = !m_btnFadeIn->GetValue();
    m_btnFadeIn->SetValue(on);
    project->SetSelectedStrokesParam(Project::kStrokeFadeInEnable, Project::CParamValue::Flag(on),
                                     Project::EStrokeSet::kPlain);
    if (on && m_thumbFile)
        project->SetSelectedStrokesParam(Project::kStrokeFadeInLength,
                                         Project::CParamValue::Real(TabSimple::FadeInFrames(m_thumbFile->GetSampleRate())),
                                         Project::EStrokeSet::kPlain);
}

void CTabSimple::OnBtnFadeOut()
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    const bool on = !m_btnFadeOut->GetValue();
    m_btnFadeOut->SetValue(on);
    {
        Project::CSyncScope scope(*project);
        project->SetSelectedStrokesParam(Project::kStrokeFadeOutEnable, Project::CParamValue::Flag(on),
                                         Project::EStrokeSet::kPlain);
        UpdateSelectedLoopDecay();
        UpdateInstrumentLoopDecay();
    }
    project->RefreshGraph();
}

void CTabSimple::OnSpinSampleGain(double valueDb, int kind)
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    if (kind == Widgets::CSpinCtrlCustomEvent::kReset) {
        project->ResetSelectedStrokesParam(Project::kStrokeGain, Project::EStrokeSet::kPlain);
        return;
    }
    Project::CStroke* focused = project->GetFocusStroke();
    if (!focused)
        return;
    const std::vector<int32_t> selection = project->GetSelection(Project::ESelection::kStrokes);
    if (selection.size() <= 1) {
        project->SetStrokeParamValue(*focused, Project::kStrokeGain,
                                     Project::CParamValue::Real(std::pow(10.0, valueDb / 20.0)));
        return;
    }
    const CLimits& limits = CLimits::GetOrDefault();
    const double delta =
        TabSimple::GainDeltaDb(valueDb, TabSimple::GainDb(focused->GetParam(Project::kStrokeGain).GetNumber()),
                               limits.GetGainStepDb());
    Project::CSyncScope scope(*project);
    for (int32_t id : selection) {
        Project::CStroke* stroke = project->GetStroke(id);
        if (!stroke)
            continue;
        const double db = TabSimple::SteppedGainDb(TabSimple::GainDb(stroke->GetParam(Project::kStrokeGain).GetNumber()),
                                                   delta, limits.GetMinGainDb(), limits.GetMaxGainDb());
        project->SetStrokeParamValue(*stroke, Project::kStrokeGain, Project::CParamValue::Real(std::pow(10.0, db / 20.0)));
    }
}

void CTabSimple::OnBtnLoopEnable()
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    const bool on = !m_btnLoopEnable->GetValue();
    m_btnLoopEnable->SetValue(on);
    Project::CSyncScope scope(*project);
    CLoopEnable action(this, on);
    ApplyToSelectedStrokes(action);
    UpdateSelectedLoopDecay();
    UpdateInstrumentLoopDecay();
}

void CTabSimple::OnSpinLoopXFade(double percent, int kind)
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    const int shown = kind == Widgets::CSpinCtrlCustomEvent::kReset ? 15 : int(percent);
    m_shownLoopXFade = shown;
    CXFadePercent action(this, shown);
    ApplyToSelectedStrokes(action);
    if (TabSimple::CurrentLoopXFadePercent::Exists())
        TabSimple::CurrentLoopXFadePercent::Set(shown);
}

void CTabSimple::OnSpinDetune(double cents, int kind)
{
    Project::CProject* project = OpenProject();
    if (!project)
        return;
    if (kind == Widgets::CSpinCtrlCustomEvent::kReset)
        project->ResetSelectedStrokesParam(Project::kStrokeDetune, Project::EStrokeSet::kPlain);
    else
        project->SetSelectedStrokesParam(Project::kStrokeDetune, Project::CParamValue::Int(double(int(cents))),
                                         Project::EStrokeSet::kPlain);
}

void CTabSimple::OnBtnUnpitched()
{
    // The toggle follows when the change comes back.
    if (Project::CProject* project = OpenProject())
        project->SetSelectedZonesParam(Project::kZoneZoneMode,
                                       Project::CParamValue::Int(m_btnUnpitched->GetValue() ? 0.0 : 1.0));
}

void CTabSimple::OnTextName(const wxString& text)
{
    Kivo::Codec::SampleNameParts parts;
    parts.mainName = text.ToStdWstring();
    Kivo::Codec::NameFitResult fitted;
    const int status = Kivo::Codec::FitName(2, parts, &fitted, nullptr);
    ShowNameStatus(status, m_txtInstrInfo);
    if (!TabSimple::StoresFittedName(status))
        return;
    if (Project::CProject* project = OpenProject()) {
        Project::CSyncScope scope(*project);
        project->SetInstrumentParamValue(Project::kInstName, Project::CParamValue::Text(wxString(fitted.text)));
    }
}

void CTabSimple::OnSliderVolume(int value)
{
    Project::CProject* project = OpenProject();
    if (!project || m_sliderVolume->GetRange() <= 0)
        return;
    const float volume = float(value) / float(m_sliderVolume->GetRange());
    project->SetSystemParam(Project::kSystemVolume, Project::CParamValue(Project::EParamType::kFloat, double(volume)));
}

void CTabSimple::OnBtnKbdPlay()
{
    Project::CProject* project = OpenProject();
    if (!project)
        return;
    const bool off = project->GetSystemParam(Project::kSystemPlayKbd).GetNumber() == 0.0;
    project->SetSystemParam(Project::kSystemPlayKbd, Project::CParamValue::Flag(off));
}

void CTabSimple::OnComboWavFile(int selection)
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid() || !project->HasFocusMediaFile())
        return;
    const wxArrayString& items = m_comboWavFile->GetStrings();
    if (selection < 0 || size_t(selection) >= items.size())
        return;
    const Project::CMediaFile* chosen = nullptr;
    for (auto media = project->MediaFileBegin(); media != project->MediaFileEnd() && !chosen; ++media)
        if ((*media)->GetFileName() == items[size_t(selection)])
            chosen = media->get();
    if (!chosen || chosen == project->GetFocusMediaFile())
        return;
    std::vector<TabSimple::SFileStroke> strokes;
    for (auto zone = project->GetZoneBegin(); zone != project->GetZoneEnd(); ++zone) {
        const bool enabled = (*zone)->GetParam(Project::kZoneIsEnabled).GetNumber() != 0.0;
        const Project::CZone& z = **zone;
        for (auto stroke = std::make_reverse_iterator(z.StrokeEnd()); stroke != std::make_reverse_iterator(z.StrokeBegin());
             ++stroke)
            strokes.push_back({(*stroke)->GetId(), int((*stroke)->GetParam(Project::kStrokeFileID).GetNumber()),
                               (*stroke)->GetParam(Project::kStrokeStart).GetNumber(), enabled});
    }
    if (const std::optional<int> id = TabSimple::StrokeForFile(strokes, chosen->GetId())) {
        Project::CSyncScope scope(*project);
        project->FocusStroke(*id, true);
    }
}

void CTabSimple::FillAudioFileList(const Project::CProject& project)
{
    if (!m_comboWavFile)
        return;
    m_comboWavFile->Clear();
    int shown = -1;
    int row = 0;
    for (auto media = project.MediaFileBegin(); media != project.MediaFileEnd(); ++media, ++row) {
        m_comboWavFile->Append((*media)->GetFileName());
        if ((*media)->GetId() == m_mediaId)
            shown = row;
    }
    if (shown >= 0)
        m_comboWavFile->SetSelection(shown);
}

void CTabSimple::OnSpinRootKey(double key, int kind)
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    Project::CSyncScope scope(*project);
    if (kind == Widgets::CSpinCtrlCustomEvent::kSecondCommand) {
        Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get();
        if (!warnings)
            return;
        const std::vector<int32_t> zones = project->GetSelection(Project::ESelection::kZones);
        if (zones.size() > 1) {
            for (int32_t id : zones)
                if (const Project::CZone* zone = project->GetZone(id))
                    warnings->ClearZone(int(zone->GetParam(Project::kZoneRootKey).GetNumber()));
        } else {
            warnings->ClearZone(int(key));
        }
        return;
    }
    if (kind == Widgets::CSpinCtrlCustomEvent::kFirstCommand) {
        ReanalyzeRootKey();
        return;
    }
    project->MoveStroke(project->GetFocusStrokeId(), int32_t(key), true);
    project->ClearSelection();
}

void CTabSimple::OnBtnCancel()
{
    m_btnCancel->Enable(false);
    if (Progress::CProgress* progress = Progress::CProgress::Get())
        progress->RequestCancel();
}

void CTabSimple::OnSpinFadeOut(double ms, int kind)
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    Project::CStroke* focused = project->GetFocusStroke();
    if (!focused)
        return;
    const bool looping = focused->GetParam(Project::kStrokeLoopEnabled).GetNumber() != 0.0;
    const int32_t param = looping ? Project::kStrokeLoopDecay : Project::kStrokeFadeOutLength;
    if (kind == Widgets::CSpinCtrlCustomEvent::kReset) {
        project->ResetSelectedStrokesParam(param, Project::EStrokeSet::kPlain);
    } else {
        const double rate = m_thumbFile ? m_thumbFile->GetSampleRate() : 0.0;
        if (!looping && rate <= 0.0)
            return;
        const TabSimple::SFadeOutWrite write = TabSimple::FadeOutWriteFor(looping, ms, rate);
        project->SetSelectedStrokesParam(param, Project::CParamValue::Real(write.value), Project::EStrokeSet::kPlain);
    }
    project->RefreshGraph();
}
void CTabSimple::ShowNameStatus(int fitStatus, wxWindow* control)
{
    if (!control)
        return;
    control->SetLabel(TabSimple::NameStatusText(fitStatus));
    const bool show = fitStatus > 1;
    if (control->IsShown() != show) {
        control->Show(show);
        if (wxWindow* parent = control->GetParent())
            parent->Layout();
    }
}

void CTabSimple::ReanalyzeRootKey()
{
    Project::CProject* project = OpenProject();
    if (!project || !project->IsFocusValid())
        return;
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    const double pitch = rendering ? rendering->GetEstimatedPitch() : 0.0;
    const float confidence = rendering ? rendering->GetPitchConfidence() : 0.0f;
    Kivo::IUserPrompt& prompt = Kivo::GetUserPrompt();
    if (confidence < 0.85f) {
        prompt.MessageBox(wxS("Unable to detected Root Key. Please adjust Sample range and try again."),
                          wxS("Reanalyze Root Key Failed"), wxOK | wxCENTRE);
        return;
    }
    const int key = TabSimple::RootKeyOfPitch(pitch);
    const Project::CZone* zone = project->GetFocusZone();
    const int rootKey = zone ? int(zone->GetParam(Project::kZoneRootKey).GetNumber()) : -1;
    const CLimits& limits = CLimits::GetOrDefault();
    if (key != rootKey && key >= limits.GetLowKey() && key <= limits.GetHighKey()) {
        if (Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get())
            warnings->ClearStroke(project->GetFocusStrokeId());
        project->MoveSelectedStrokes(key, false);
    }
    wxString text = wxS("Sample Root Key detected: ");
    text += NoteNameFromNumber(key);
    prompt.MessageBox(text, wxS("Reanalyze Root Key"), wxOK | wxCENTRE);
}
void CTabSimple::FocusSampleAt(int sampleIndex, bool add)
{
    Record("FocusSampleAt");
    Project::CProject* project = OpenProject();
    Project::CZone* zone = project && project->IsFocusValid() ? project->GetFocusZone() : nullptr;
    int32_t id = -1;
    if (!zone || !GetStrokeIdAt(sampleIndex, id))
        return;
    Project::CStroke* target = project->GetStroke(id);
    if (!target)
        return;
    auto isOn = [](const Project::CStroke& stroke) { return stroke.GetParam(Project::kStrokeIsEnabled).GetNumber() != 0.0; };
    const bool zoneOn = zone->GetParam(Project::kZoneIsEnabled).GetNumber() != 0.0;
    Project::CSyncScope scope(*project);
    if (!add && isOn(*target) && zoneOn) {
        // A click on the active sample mutes the zone.
        for (auto stroke = zone->StrokeBegin(); stroke != zone->StrokeEnd(); ++stroke)
            if ((*stroke)->GetId() != id)
                project->SetStrokeParamValue(**stroke, Project::kStrokeIsEnabled, Project::CParamValue::Flag(false));
        project->SetZoneEnabled(*zone, false, false);
        return;
    }
    if (!add)
        for (auto stroke = zone->StrokeBegin(); stroke != zone->StrokeEnd(); ++stroke)
            project->SetStrokeParamValue(**stroke, Project::kStrokeIsEnabled,
                                         Project::CParamValue::Flag((*stroke)->GetId() == id));
    if (!project->IsSelected(Project::ESelection::kStrokes, id))
        project->ClearSelection();
    project->FocusStroke(id, add);
    if (!add && !zoneOn)
        project->SetZoneEnabled(*zone, true, false);
}
void CTabSimple::ShowSampleMenu(int index)
{
    Record("ShowSampleMenu");
    Project::CProject* project = OpenProject();
    int32_t id = -1;
    if (!project || !GetStrokeIdAt(index, id))
        return;
    {
        Project::CSyncScope scope(*project, 1);
        if (!project->IsSelected(Project::ESelection::kStrokes, id))
            project->ClearSelection();
        project->FocusStroke(id, true);
    }
    m_menuStrokeIndex = index;
    const Project::CStroke* stroke = project->GetStroke(id);
    const bool enabled = stroke && stroke->GetParam(Project::kStrokeIsEnabled).GetNumber() != 0.0;
    std::vector<Widgets::SMenuEntry> entries;
    Widgets::SMenuEntry activate{kMenuActivateSample, wxS("Activate Sample")};
    activate.m_enabled = !enabled;
    entries.push_back(activate);
    entries.push_back({kMenuRemoveSample, project->HasMultipleSelected(Project::ESelection::kStrokes)
                                              ? wxString(wxS("Remove Selected Sample"))
                                              : wxString(wxS("Remove Sample"))});
    const int chosen = Widgets::GetPopupMenu().Show(*this, entries, ScreenToClient(wxGetMousePosition()));
    if (chosen != Widgets::IPopupMenu::kNoChoice) {
        wxCommandEvent menu(wxEVT_MENU, chosen);
        menu.SetEventObject(this);
        ProcessWindowEvent(menu);
    }
}
