// The one-page editor's Tab order: every control of the page in reading order, section by
// section from the toolbar down to the keyboard's transpose buttons, left to right and, in the
// left column of the graph section, top to bottom. The graph and the keyboard are no Tab
// stops: they take no keys of their own, the page's keys reach them wherever the focus is.
#include <wx/bmpbuttn.h>

#include "src/tab/simple/TabSimple.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/Slider.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/TabOrder.h"
#include "widgets/TextCtrl.h"
#include "widgets/Toggles.h"

std::vector<wxWindow*> CTabSimple::TabStops() const
{
    return {m_btnNew,        m_btnOpen,         m_dropOpen,         m_btnSave,         m_dropSave,
            m_btnImport,     m_dropImport,      m_btnTools,         m_dropTools,       m_btnCopy,
            m_btnPaste,      m_btnUndo,         m_btnRedo,          m_btnConfig,       m_btnHelp,
            m_dropHelp,      m_editName,        m_comboCategory,    m_chkDynamics,     m_btnTransfer,
            m_btnCancel,     m_btnManage,       m_comboWavFile,     m_btnShowFile,     m_btnPlay,
            m_btnRecord,     m_chkMonitor,      m_btnKbdPlay,       m_sliderVolume,    m_btnZoomAll,
            m_btnZoomSample, m_btnZoomStart,    m_btnZoomLoop,      m_chkLoopQuantize, m_chkLoopOutline,
            m_btnFadeIn,     m_btnFadeOut,      m_spinFadeOut,      m_btnUnpitched,    m_btnReanalyze,
            m_spinRootKey,   m_btnLoopEnable,   m_btnLoopTuneMinus, m_btnLoopTunePlus, m_spinLoopXFade,
            m_segLoopXFade,  m_spinDetune,      m_spinGain,         m_btnZoneSelect,   m_btnZoneSelectAll,
            m_btnRemoveZone, m_btnTransposeDec, m_btnTransposeInc};
}

void CTabSimple::BindTabOrder()
{
    m_tabOrder = std::make_unique<Widgets::CTabOrder>(*this, [this] { return TabStops(); });
}
