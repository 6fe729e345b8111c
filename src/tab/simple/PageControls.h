/*
 * Gathers raw pointers to the page's widgets, grouped by section, and holds no behaviour or state
 * besides them. Each pointer starts as null, so a read before the binding finds null and not a
 * stray address. Copying or destroying the struct leaves the controls untouched, and a pointer is
 * usable only as long as the window tree keeps its control. The widget classes are only declared,
 * which keeps their headers out of the files that include this one.
 */
#pragma once
// The one-page editor's controls as its layout binds them: the section panels and every
// control the page reads or shows. The page owns none of them (the window tree does); it
// binds them once in CreateControls, and a control the layout lacks is a hidden placeholder.

#include <array>

// These belong to the global namespace and must be declared outside TabSimple; declared inside it,
// they would name new, unrelated types.
class CTopPanel;
class wxBitmapButton;
class wxPanel;
class wxStaticBitmap;

namespace Kivo::Widget {
// Kivo::Widget and the Widgets::Widget further down are different namespaces, so the qualifier has
// to be written out with care.
class CStaticText;
}
namespace Widgets {
// A declaration is enough for a pointer member. Code that calls a control, or passes it on as one
// of its wxWidgets base classes, needs the header that defines it, as the compiler does not know
// the base from here.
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
// Sits one namespace deeper than the other controls, hence the doubled qualifier at its member.
class CProgress;
}
}  // namespace Widgets

namespace TabSimple {

// A member added here stays null until CreateControls binds it as well, so the two have to be
// changed together.
struct SPageControls {
    // Section panels.
    wxPanel* m_pnlToolbar = nullptr;
    // The panels stand in the same order as the groups of controls below: toolbar, instrument,
    // graph, zone, keyboard.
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
    // Open, Save, Import, Tools and Help have a drop button too; the other six toolbar buttons
    // have none. These are declared with another class than the buttons above, so an array of
    // CButtonToolbar pointers cannot be assumed to cover both groups.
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
    // Each kind of status has a bitmap of its own, and the struct does not record which of them is
    // on view.
    wxStaticBitmap* m_bmpStatusOk = nullptr;
    wxStaticBitmap* m_bmpStatusWarn = nullptr;
    wxStaticBitmap* m_bmpStatusChanges = nullptr;
    wxStaticBitmap* m_bmpStatusInfo = nullptr;
    wxStaticBitmap* m_bmpDummy = nullptr;
    Kivo::Widget::CStaticText* m_txtStatus = nullptr;
    Widgets::CButton* m_btnTransfer = nullptr;
    Widgets::CButton* m_btnCancel = nullptr;
    Kivo::Widget::CStaticText* m_txtInstrSize = nullptr;
    // This is a different type from the Progress::CProgress that SetSecondStartsSnapped reports
    // to, despite the shared class name.
    Widgets::Widget::CProgress* m_progressBar = nullptr;
    // The connection state is split over two bitmaps in the same way as the status above.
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
    // The empty braces set both elements to null. Without them a default-made struct would hold
    // indeterminate pointers here, as std::array does not clear its elements itself.
    std::array<Widgets::CLine*, 2> m_lineAudition{};
    Kivo::Widget::CStaticText* m_txtAudition = nullptr;
    Widgets::CButtonPlay* m_btnPlay = nullptr;
    Widgets::CButtonRecord* m_btnRecord = nullptr;
    Widgets::CCheckBox* m_chkMonitor = nullptr;
    // Declared as a plain wxBitmapButton, unlike its neighbours from Widgets, so only the
    // wxWidgets interface can be used through this pointer.
    wxBitmapButton* m_btnKbdPlay = nullptr;
    Widgets::CSlider* m_sliderVolume = nullptr;
    std::array<Widgets::CLine*, 2> m_lineZoom{};
    Kivo::Widget::CStaticText* m_txtZoom = nullptr;
    // The four zoom buttons share one class, so only the member tells which zoom is meant, and a
    // mixed-up binding would still compile.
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
    // Only the fade-out has a spin control next to its button; the fade-in has the button alone.
    Widgets::CSpinCtrlCustom* m_spinFadeOut = nullptr;
    Kivo::Widget::CStaticText* m_txtUnpitched = nullptr;
    Widgets::CButtonUnpitched* m_btnUnpitched = nullptr;
    std::array<Widgets::CLine*, 2> m_lineTake{};
    Kivo::Widget::CStaticText* m_txtTakeOpts = nullptr;
    Widgets::CButtonBitmap* m_btnReanalyze = nullptr;
    Kivo::Widget::CStaticText* m_txtRootKey = nullptr;
    // The five spin controls of this section share one class that says nothing about unit or
    // range, so nothing in the types keeps a root key value from being sent to the tune or level
    // control.
    Widgets::CSpinCtrlCustom* m_spinRootKey = nullptr;
    Kivo::Widget::CStaticText* m_txtLoopEnable = nullptr;
    Widgets::CButtonLoop* m_btnLoopEnable = nullptr;
    Kivo::Widget::CStaticText* m_txtLoopAdjust = nullptr;
    // Minus and plus have the same type, so exchanging them compiles and would only show as a
    // reversed direction.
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
    // As with the loop tune pair, the types do not tell the two directions apart.
    Widgets::CButtonSymbol* m_btnTransposeDec = nullptr;
    Widgets::CButtonSymbol* m_btnTransposeInc = nullptr;
};

}  // namespace TabSimple
