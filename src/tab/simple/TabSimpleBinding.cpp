// The one-page editor's layout binding: the controls found by layout name (or hidden
// placeholders of their class), their images, labels, fonts and section colours.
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
#include <cmath>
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

namespace {

using Widgets::CTheme;
using Spin = Widgets::CSpinCustomValue;

}  // namespace

// ---- Lookup -----------------------------------------------------------------------------

int CTabSimple::SectionColour(int section) { return section >= 0 && section <= 4 ? 3 + section : 0; }

template <class T>
T* CTabSimple::SectionControl(const wxString& layoutName, int section, const wxString& className)
{
    T* control = Widgets::FindControl<T>(this, layoutName, className);
    if (control)
        control->SetBackgroundColour(CTheme::GetColour(SectionColour(section)));
    return control;
}

// Gives the label theme colour 52 and theme font 2, the look shared by the page's texts. A caller
// that wants another colour or font, as for m_txtFile or m_txtInstrInfo, has to set it after this
// call, or it is overwritten here.
Kivo::Widget::CStaticText* CTabSimple::FindStaticText(const wxString& layoutName, int section)
{
    auto* text = SectionControl<Kivo::Widget::CStaticText>(layoutName, section, wxS("CStaticText"));
    const wxFont* font = TabSimple::ThemeFont(2);
    // Without a theme font there is no font setter call to carry the colour along, so the colour
    // goes through the label's full setter and the label keeps the font it has.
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

// off and on are complete image names apart from the "_2X" ending, which is added here through
// LoadImage according to the GUI scale. Both loads are arguments of one call, so C++ leaves open
// which of the two is entered in m_loadedImages first.
Widgets::CButtonToolbar* CTabSimple::FindToolbarButton(const wxString& layoutName, int section, const std::string& off,
                                                       const std::string& on, const wxString& label)
{
    auto* button = SectionControl<Widgets::CButtonToolbar>(layoutName, section, wxS("CButtonToolbar"));
    // Any scale above 1 takes the double-size images, so 1.25 already uses "_2X", while exactly
    // 1.0 uses the plain ones.
    const bool hiRes = Kivo::GetGuiScale() > 1.0;
    const wxFont* font = TabSimple::ThemeFont(2);
    button->Setup(LoadImage(off, hiRes), LoadImage(on, hiRes), label, CTheme::GetColour(53),
                  font ? *font : *wxNORMAL_FONT);
    // Overrides a disabled state from the layout, so that the button agrees with m_toolbarEnabled,
    // which starts as true.
    button->Enable(true);
    return button;
}

// The counterpart of FindToolbarButton for buttons that carry just an image: no label and no font,
// but the same scale rule and the same theme colour 53 handed over with the pictures.
Widgets::CButtonBitmap* CTabSimple::FindBitmapButton(const wxString& layoutName, int section, const std::string& off,
                                                     const std::string& on)
{
    auto* button = SectionControl<Widgets::CButtonBitmap>(layoutName, section, wxS("CButtonBitmap"));
    const bool hiRes = Kivo::GetGuiScale() > 1.0;
    button->SetBitmaps(LoadImage(off, hiRes), LoadImage(on, hiRes), CTheme::GetColour(53));
    button->Enable(true);
    return button;
}

// The section is fixed at 2, the graph's, so this suits buttons on that panel alone. kind is
// handed unchanged to SetMode.
Widgets::CButtonZoom* CTabSimple::FindZoomButton(const wxString& layoutName, const wxString& label, int kind)
{
    auto* button = SectionControl<Widgets::CButtonZoom>(layoutName, 2, wxS("CButtonZoom"));
    button->SetLabel(label);
    button->SetMode(kind);
    return button;
}

// member is a reference to the page's own pointer, so after a swap the code that uses the member
// works on the twin. It has to run after the member was bound, or a later binding would put the
// normal control back.
template <class T>
void CTabSimple::UseHighResVariant(T*& member, const wxString& layoutName)
{
    // For "ID_BITMAP_DUMMY" this looks for "ID_BITMAP_DUMMY_2X". A name the layout lacks still
    // gets an id from GetXRCID, but no window carries it, so the cast yields null. A twin of
    // another class also ends as null, and in both cases the member stays as it was.
    auto* twin = dynamic_cast<T*>(FindWindow(wxXmlResource::GetXRCID(layoutName + wxS("_2X"))));
    if (!twin)
        return;
    // The replaced control is hidden, not destroyed: it remains a child of its parent window and
    // goes away with it.
    if (member)
        member->Hide();
    member = twin;
    member->Show();
}

// With hiRes set, the toolbar's "PNG_BTN_NEW" arrives as "PNG_BTN_NEW_OFF" and is loaded as
// "PNG_BTN_NEW_OFF_2X".
wxBitmap CTabSimple::LoadImage(const std::string& name, bool hiRes)
{
    std::string full = name;
    if (hiRes)
        full += "_2X";
    // The name is noted before the load, so the list holds what was asked for even when no usable
    // bitmap comes back. An image loaded twice is listed twice.
    m_loadedImages.push_back(full);
    return Widgets::LoadImageResource(full);
}

// ---- Binders ----------------------------------------------------------------------------

void CTabSimple::BindPanels()
{
    // The second argument fixes the section numbers the other binders repeat: toolbar 0,
    // instrument 1, graph 2, zone 3, keyboard 4, giving theme colours 3 to 7. A control bound with
    // its panel's number gets the same background as the panel. BindZoneControls attaches a
    // handler to m_pnlZone, so the panels have to be bound before it runs.
    m_pnlToolbar = SectionControl<wxPanel>(wxS("ID_PANEL_TOOLBAR"), 0, wxS("wxPanel"));
    m_pnlInstr = SectionControl<wxPanel>(wxS("ID_PANEL_INSTR"), 1, wxS("wxPanel"));
    m_pnlGraph = SectionControl<wxPanel>(wxS("ID_PANEL_GRAPH"), 2, wxS("wxPanel"));
    m_pnlZone = SectionControl<wxPanel>(wxS("ID_PANEL_ZONE"), 3, wxS("wxPanel"));
    m_pnlKbd = SectionControl<wxPanel>(wxS("ID_PANEL_KBD"), 4, wxS("wxPanel"));
}

void CTabSimple::BindKeyboard()
{
    m_topPanel = SectionControl<CTopPanel>(wxS("ID_SIMPLE_KBD"), 4, wxS("CTopPanel"));
    // The page has its own instrument fields and play button, so these three groups of the top
    // panel are switched off here.
    m_topPanel->ShowGroup(CTopPanel::kGroupFocus, false);
    m_topPanel->ShowGroup(CTopPanel::kGroupInstrument, false);
    m_topPanel->ShowGroup(CTopPanel::kGroupPlayer, false);
    m_topPanel->SetKeyboardOption(0);
}

void CTabSimple::BindPlayControls()
{
    m_btnPlay = SectionControl<Widgets::CButtonPlay>(wxS("ID_BUTTON_PLAYSIMPLE"), 2, wxS("CButtonPlay"));
    m_sliderVolume = SectionControl<Widgets::CSlider>(wxS("ID_SLIDER_VOLUME"), 2, wxS("CSlider"));
    m_btnKbdPlay = SectionControl<wxBitmapButton>(wxS("ID_BUTTON_KBD_PLAY"), 2, wxS("wxBitmapButton"));
    // These two are loaded without the scale rule, so the plain images are used at a high GUI
    // scale too. They are kept in members because ShowKbdPlay switches between them later.
    m_bmpKbdPlayOn = LoadImage("PNG_BTN_KEYBOARD_ON", false);
    m_bmpKbdPlayOff = LoadImage("PNG_BTN_KEYBOARD_OFF", false);
    // A failed load leaves the button with the picture it has instead of handing it an invalid
    // bitmap.
    if (m_bmpKbdPlayOff.IsOk())
        m_btnKbdPlay->SetBitmap(m_bmpKbdPlayOff);
    m_btnKbdPlay->Hide();
    m_btnRecord = SectionControl<Widgets::CButtonRecord>(wxS("ID_BUTTON_RECORD"), 2, wxS("CButtonRecord"));
    m_btnRecord->Enable(true);
    m_chkMonitor = SectionControl<Widgets::CCheckBox>(wxS("ID_TOGGLEBUTTON_MONITOR"), 2, wxS("CCheckBox"));
    m_chkMonitor->SetLabel(wxS("THRESHOLD"));
    m_chkMonitor->Enable(true);
    // The stored setting counts as on only when it is exactly 1. This sets the box alone; the
    // meter and input monitoring wait for InitMonitorOnce.
    m_chkMonitor->SetValue(Context().Host().GetRecordTrig() == 1);
    m_vuMeter = SectionControl<Widgets::CVUMeter>(wxS("ID_VUMETER_V"), 2, wxS("CVUMeter"));
    m_vuMeter->Enable(true);
}

// The combo gets one row per entry of m_categories in the same order, so row i belongs to
// m_entries[i], and that entry's index leads back to the unsorted list. With the names Piano and
// Bass the sorted rows are Bass (index 1) and Piano (index 0), so row 0 means index 1. Sorting or
// filtering the combo separately would break this link.
void CTabSimple::BindCategoryCombo()
{
    m_comboCategory = SectionControl<Widgets::CCombo>(wxS("ID_COMBO_CATEGORY"), 1, wxS("CCombo"));
    m_categories = std::make_unique<CCategoryList>();
    wxArrayString names;
    int user = -1;
    for (const CCategoryList::SEntry& entry : m_categories->m_entries) {
        // names.size() is read before the entry is added, so it is the row the entry is about to
        // get: with two names already collected, "User" becomes row 2. The test on user keeps the
        // first match, and the comparison is case-sensitive.
        if (user < 0 && entry.name == wxS("User"))
            user = int(names.size());
        names.push_back(entry.name);
    }
    // The rows have to be in place before one can be selected. Without a "User" entry no selection
    // is made here.
    m_comboCategory->SetStrings(names);
    if (user >= 0)
        m_comboCategory->SetSelection(user);
}

void CTabSimple::BindFileCombo()
{
    m_comboWavFile = SectionControl<Widgets::CCombo>(wxS("ID_COMBO_WAVFILE"), 2, wxS("CCombo"));
    TabSimple::SetThemeFont(m_comboWavFile, 3);
    // The combo starts without rows; UpdateAudioFileList puts the project's media files in once
    // one is focused.
    m_comboWavFile->Clear();
}

void CTabSimple::BindToolbar()
{
    // Each row holds the address of a member, so the loop below can fill it, and an image stem to
    // which "_OFF" and "_ON" are added. A new button therefore needs both pictures, each also as
    // "_2X" for scales above 1. The label is separate from the layout name: the help button reads
    // "TOOLTIP".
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
    // The five arrows share one pair of images, which is loaded anew for each, so this table adds
    // ten names to m_loadedImages.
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
    // These two are bound here with the other bitmap buttons but belong to the graph and zone
    // sections, hence the section numbers 2 and 3 for their backgrounds.
    m_btnShowFile = FindBitmapButton(wxS("ID_BUTTON_SHOW2"), 2, "PNG_BTN_SHOW_OFF", "PNG_BTN_SHOW_ON");
    m_btnReanalyze =
        FindBitmapButton(wxS("ID_BUTTON_REANALYZE"), 3, "PNG_STATUS_CAUTION_OFF_SMALL", "PNG_STATUS_CAUTION_ON_SMALL");
    // The layout counts these lines from 1, "ID_LINE_TOOLBAR1" to "ID_LINE_TOOLBAR4". They are
    // styled here through a local pointer and not kept in a member.
    for (int i = 1; i <= 4; ++i) {
        auto* line = SectionControl<Widgets::CLine>(wxString::Format(wxS("ID_LINE_TOOLBAR%d"), i), 0, wxS("CLine"));
        line->SetColour(CTheme::GetColour(67));
        line->SetKind(1);
    }
}

void CTabSimple::BindZoneControls()
{
    m_btnFadeIn = SectionControl<Widgets::CButtonFadeIn>(wxS("ID_TOGGLEBUTTON_FADEIN"), 3, wxS("CButtonFadeIn"));
    m_btnFadeOut = SectionControl<Widgets::CButtonFadeOut>(wxS("ID_TOGGLEBUTTON_FADEOUT"), 3, wxS("CButtonFadeOut"));
    m_btnUnpitched = SectionControl<Widgets::CButtonUnpitched>(wxS("ID_TOGGLEBUTTON_UNPITCHED"), 3, wxS("CButtonUnpitched"));
    m_btnLoopEnable = SectionControl<Widgets::CButtonLoop>(wxS("ID_TOGGLEBUTTON_LOOP_ENABLE"), 3, wxS("CButtonLoop"));
    m_btnZoneSelect = SectionControl<Widgets::CButtonSelectZone>(wxS("ID_BUTTON_ZONE_SELECT"), 3, wxS("CButtonSelectZone"));
    m_btnZoneSelectAll =
        SectionControl<Widgets::CButtonSelectZoneAll>(wxS("ID_BUTTON_ZONE_SELECT_ALL"), 3, wxS("CButtonSelectZoneAll"));
    m_btnRemoveZone = SectionControl<Widgets::CButtonRemoveZone>(wxS("ID_BUTTON_REMOVE_ZONE"), 3, wxS("CButtonRemoveZone"));

    // The ranges of root key, detune and gain, and the gain's step, come from these limits. The
    // fade-out range, 0 to 40000 ms, and the crossfade range, 0 to 100 percent, are fixed in the
    // table.
    const CLimits& limits = CLimits::GetOrDefault();
    // The columns after the name go to Setup in the same order: unit, minimum, maximum, step and
    // the noReset flag, which is set for root key and loop crossfade. The key limits are whole
    // numbers and are converted because the table holds doubles.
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
        *spin.member = SectionControl<Widgets::CSpinCtrlCustom>(wxString::FromUTF8(spin.name), 3, wxS("CSpinCtrlCustom"));
        // Mark mode 0: a mixed selection shows "-----".
        (*spin.member)->Setup(spin.unit, spin.min, spin.max, spin.step, spin.noReset, 0);
    }
    m_spinRootKey->SetMenuItem(0, wxS("Reanalyze"), true);
    // Offered by the change handling while the focused zone has a warning.
    m_spinRootKey->SetMenuItem(1, wxS("Clear Warning"), false);

    // The three labelled choices are prepared but the control is hidden. Loop crossfade is also
    // bound as a spin, whose steps of 5 from 0 to 100 include the 10 and 25 percent named here.
    m_segLoopXFade = SectionControl<Widgets::CButtonSegment3>(wxS("ID_BUTTON3_LOOP_XFADE"), 3, wxS("CButtonSegment3"));
    m_segLoopXFade->SetLabel(0, wxS("Off"));
    m_segLoopXFade->SetLabel(1, wxS("10 %"));
    m_segLoopXFade->SetLabel(2, wxS("25 %"));
    m_segLoopXFade->Hide();

    // Bound with the zone controls but placed in the instrument section, so it takes that
    // section's background. It starts disabled.
    m_btnManage = SectionControl<Widgets::CButton>(wxS("ID_BUTTON_MANAGE_VASK"), 1, wxS("CButton"));
    m_btnManage->SetLabel(wxS("MANAGER..."));
    m_btnManage->Enable(false);

    m_btnLoopTuneMinus = SectionControl<Widgets::CButtonSymbol>(wxS("ID_BUTTON_LOOP_TUNE_MINUS"), 3, wxS("CButtonSymbol"));
    m_btnLoopTuneMinus->SetSymbol(1);
    // Auto-repeat suits the small step of TuneLoop: a hundredth of a pitch period at a time, so
    // ten repeats move the loop length by a tenth of a period.
    m_btnLoopTuneMinus->SetAutoRepeat(true);
    m_btnLoopTunePlus = SectionControl<Widgets::CButtonSymbol>(wxS("ID_BUTTON_LOOP_TUNE_PLUS"), 3, wxS("CButtonSymbol"));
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
    // FindStaticText gives these labels the same colour and font, so a label that should differ
    // needs its own setting after this loop.
    for (const auto& text : texts)
        *text.member = FindStaticText(wxString::FromUTF8(text.name), 3);
    // Each row stands for two lines whose names differ in the last digit: "ID_LINE_ZONE" gives
    // "ID_LINE_ZONE1" in element 0 and "ID_LINE_ZONE2" in element 1. Colour and kind are not set
    // here, unlike for the toolbar's lines.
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
                SectionControl<Widgets::CLine>(wxString::FromUTF8(line.name) + wxString::Format(wxS("%d"), i + 1), 3,
                                            wxS("CLine"));
    // A click on the zone section's free area clears the selection.
    m_pnlZone->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        // Mouse button events do not travel from a child to its parent, so a click on a control of
        // the section does not arrive here. Skip lets the other handlers on the same panel, such
        // as those of BindMouseHooks, and the default processing see the click as well.
        OnZonePanelClick();
        event.Skip();
    });
}

void CTabSimple::BindInstrumentControls()
{
    m_editName = SectionControl<Widgets::CTextCtrl>(wxS("ID_TEXT_CTRL_CUSTOM"), 1, wxS("CTextCtrl"));
    TabSimple::SetThemeFont(m_editName, 3);
    m_btnTransfer = SectionControl<Widgets::CButton>(wxS("ID_BUTTON_SAMPLE_TRANSFER"), 1, wxS("CButton"));
    m_btnTransfer->SetLabel(wxS("SAVE"));
    m_btnCancel = SectionControl<Widgets::CButton>(wxS("ID_BUTTON_CANCEL"), 1, wxS("CButton"));
    m_btnCancel->SetLabel(wxS("CANCEL"));
    // The page starts with the transfer button showing; ShowCancelButton exchanges the two while a
    // job runs.
    m_btnCancel->Hide();
    m_txtInstrName = FindStaticText(wxS("ID_TEXT_INSTR_NAME"), 1);
    m_txtInstrCategory = FindStaticText(wxS("ID_TEXT_INSTR_CATEGORY"), 1);
    m_txtDynamics = FindStaticText(wxS("ID_TEXT_DYNAMICS"), 1);
    m_txtInstrInfo = FindStaticText(wxS("ID_TEXT_INSTR_INFO"), 1);
    // The warning's red, lightened as far as it takes to read on the section.
    m_txtInstrInfo->SetForegroundColour(CTheme::Lifted(CTheme::GetColour(66), m_txtInstrInfo->GetBackgroundColour()));
    // Status 0 is not above 1, so this call hides the text. It has to follow the binding of
    // m_txtInstrInfo, which it is given as the control to hide.
    ShowNameStatus(0, m_txtInstrInfo);  // the layout's sample text shows only for a name that does not fit
    m_txtInstrSize = FindStaticText(wxS("ID_TEXT_INSTR_SIZE"), 1);
    m_txtAvailableSpace = FindStaticText(wxS("ID_TEXT_AVAILABLE_SPACE"), 1);
    m_chkDynamics = SectionControl<Widgets::CCheckBox>(wxS("ID_CHECKBOX_DYNAMICS"), 1, wxS("CCheckBox"));
    m_chkDynamics->SetLabel(wxS("ENABLE"));
}

void CTabSimple::BindStatusControls()
{
    m_progressBar = SectionControl<Widgets::Widget::CProgress>(wxS("ID_PROGRESS_SMOOTH"), 1, wxS("CProgress"));
    m_txtStatus = FindStaticText(wxS("ID_TEXT_STATUS"), 1);
    m_txtConnected = FindStaticText(wxS("ID_TEXT_CONNECTED"), 1);
    // The four status pictures start hidden, so none shows before a status is known. The
    // connection pictures and the dummy keep the visibility they have from the layout. The images
    // themselves are set later, in BindImages.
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
        *bitmap.member = SectionControl<wxStaticBitmap>(wxString::FromUTF8(bitmap.name), 1, wxS("wxStaticBitmap"));
        if (bitmap.hide)
            (*bitmap.member)->Hide();
    }
}

void CTabSimple::BindGraphControls()
{
    // m_graph and m_graph2 are not looked up here, so they have to be set before this binder runs.
    // Index 5 is the graph section's colour, 3 + 2.
    m_graph->SetBackgroundColour(CTheme::GetColour(5));
    // From here on the graph reports its size changes to the page through OnGraphResize, including
    // those ShowMeter causes, which m_meterLayout marks so that they are not answered.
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
    // The same pairing as for the zone section's lines: the digit in the name is the array
    // position plus one.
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
                SectionControl<Widgets::CLine>(wxString::FromUTF8(line.name) + wxString::Format(wxS("%d"), i + 1), 2,
                                            wxS("CLine"));
    m_chkLoopQuantize = SectionControl<Widgets::CCheckBox>(wxS("ID_CHECKBOX_LOOP_QUANTIZE"), 2, wxS("CCheckBox"));
    m_chkLoopQuantize->SetLabel(wxS("SNAP TO PHASE"));
    m_chkLoopOutline = SectionControl<Widgets::CCheckBox>(wxS("ID_CHECKBOX_LOOP_OUTLINE"), 2, wxS("CCheckBox"));
    m_chkLoopOutline->SetLabel(wxS("LEVEL ENVELOPE"));
    // Both boxes get a font one point smaller than their own. GetFont returns a copy, so the
    // change takes effect only through SetFont. The lower bound keeps the size valid: 9 becomes 8,
    // while 1 stays 1 instead of becoming 0.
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
    // Replaces the colour 52 that FindStaticText has just set, so it has to come after the lookup.
    // The same holds for colour and font of m_txtFile below.
    m_txtFolder->SetForegroundColour(CTheme::GetColour(53));
    m_txtFolder->Hide();
    m_txtFile = FindStaticText(wxS("ID_TEXT_FILE"), 2);
    m_txtFile->SetForegroundColour(CTheme::GetColour(53));
    TabSimple::SetThemeFont(m_txtFile, 3);
    m_txtFile->Hide();
    // The current-file text of the wave-view base: bold, on the graph's colour, hidden.
    m_currentFile->SetBackgroundColour(CTheme::GetColour(5));
    // m_currentFile belongs to the base class and is not looked up here, so it has to exist by
    // now. Bold is applied after the theme font, because setting that font later could undo it.
    m_currentFile->SetForegroundColour(CTheme::GetColour(53));
    TabSimple::SetThemeFont(m_currentFile, 3);
    m_currentFile->SetBold(true);
    m_currentFile->Hide();
    m_txtTranspose = FindStaticText(wxS("ID_TEXT_TRANSPOSE"), 4);
    m_txtTranspose->Hide();
    // The transpose pair is set up like the loop tuning buttons, with a symbol and auto-repeat,
    // and then hidden along with its label. The members are still valid for code that touches
    // them.
    m_btnTransposeDec = SectionControl<Widgets::CButtonSymbol>(wxS("ID_BUTTON_TRANSPOSE_DEC"), 3, wxS("CButtonSymbol"));
    m_btnTransposeDec->SetSymbol(3);
    m_btnTransposeDec->SetAutoRepeat(true);
    m_btnTransposeDec->Hide();
    m_btnTransposeInc = SectionControl<Widgets::CButtonSymbol>(wxS("ID_BUTTON_TRANSPOSE_INC"), 3, wxS("CButtonSymbol"));
    m_btnTransposeInc->SetSymbol(4);
    m_btnTransposeInc->SetAutoRepeat(true);
    m_btnTransposeInc->Hide();
}

// Runs after BindStatusControls, because it uses the bitmap controls found there, both for the
// swap of the dummy and for the pictures in the table.
void CTabSimple::BindImages()
{
    const bool hiRes = Kivo::GetGuiScale() > 1.0;
    if (hiRes)
        UseHighResVariant(m_bmpDummy, wxS("ID_BITMAP_DUMMY"));
    m_logo = SectionControl<Widgets::CBitmap>(wxS("ID_BITMAP_LOGO"), 0, wxS("CBitmap"));
    m_logo->SetBitmap(LoadImage("PNG_VASK_LOGO", hiRes), CTheme::GetColour(53));
    m_logo->Enable(true);
    // Unlike the binding tables, this one copies the pointers' values, so the members have to hold
    // their final controls when it is built. A swap by UseHighResVariant afterwards would leave
    // the picture on the hidden control.
    const struct {
        wxStaticBitmap* bitmap;
        const char* image;
    } statics[] = {
        {m_bmpStatusOk, "PNG_STATUS_OK_ON"},         {m_bmpStatusChanges, "PNG_STATUS_CHANGES"},
        {m_bmpStatusWarn, "PNG_STATUS_CAUTION_ON"},  {m_bmpStatusInfo, "PNG_STATUS_CAUTION_OFF"},
        {m_bmpConnected, "PNG_BTN_CONNECTION_ON"},   {m_bmpNotConnected, "PNG_BTN_CONNECTION_OFF"},
    };
    // The bundle is made from one bitmap, so the choice between plain and double size is made by
    // name in LoadImage and not by wxWidgets.
    for (const auto& entry : statics)
        entry.bitmap->SetBitmap(wxBitmapBundle(LoadImage(entry.image, hiRes)));
}

// Attaches the hooks to window and then, by recursion, to its descendants, since button events do
// not reach a parent by themselves. Controls created after the call are not covered, and a second
// call on the same tree would make each click count twice.
void CTabSimple::BindMouseHooks(wxWindow* window)
{
    // A used button takes the help popups away; a released one starts the quiet period in
    // which hovering arms no help popup.
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MOUSEWHEEL})
        window->Bind(type, [this](wxMouseEvent& event) {
            // false stands for a press or a turn of the wheel. The wheel has no release event, so
            // turning it removes the popups without starting the quiet period.
            OnChildMouse(false);
            // Without Skip the event would end here, and the control itself would not react to the
            // click or the wheel.
            event.Skip();
        });
    for (const auto& type : {wxEVT_LEFT_UP, wxEVT_RIGHT_UP})
        window->Bind(type, [this](wxMouseEvent& event) {
            OnChildMouse(true);
            event.Skip();
        });
    // The recursion ends at windows without children. A dialog or other top-level child is left
    // out with everything inside it, so clicks there do not count as use of the page.
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            BindMouseHooks(child);
}
