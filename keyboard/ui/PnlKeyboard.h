#pragma once
// The keyboard panel window: paints the engine's picture through a back buffer that grows
// and never shrinks, feeds the mouse to the panel controller, changes the pointer to the
// theme's cursors, answers help ids and carries the drop target. Every top panel has one;
// each registers with the one keyboard engine. GUI thread only.
#include <memory>

#include <wx/bitmap.h>

#include "keyboard/PanelController.h"
#include "widgets/HelpText.h"
#include "widgets/PnlCustomBase.h"

class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxPaintEvent;
class wxEraseEvent;

namespace Kbd {
class CDropTarget;
}

class CPnlKeyboard : public Widgets::CPnlCustomBase,
                     public Kbd::CPanelController,
                     public Kbd::IKeyboardPnl,
                     public Tooltip::IHelpText {
public:
    // On the engine of the process (made by the main view first).
    CPnlKeyboard();
    CPnlKeyboard(wxWindow* parent, wxWindowID id);
    ~CPnlKeyboard() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // ---- IKeyboardPnl ----
    void Invalidate() override;
    void Freeze() override;
    void Thaw() override;
    void UpdateHover() override { HoverAtMouse(); }

    // ---- Help ----
    int32_t GetHelpId(const wxPoint& screenPoint, wxPoint& areaOrigin) override;

    Kbd::CDropTarget* GetKeyboardDropTarget() const { return m_dropTarget; }
    // The last rendered picture (null before the first paint).
    const wxBitmap* GetBackBuffer() const { return m_buffer.get(); }
    bool IsRedrawNeeded() const { return m_redraw; }

    using Kbd::CPanelController::OnEnterWindow;
    using Kbd::CPanelController::OnLeaveWindow;
    using Kbd::CPanelController::OnLeftDClick;
    using Kbd::CPanelController::OnLeftDown;
    using Kbd::CPanelController::OnLeftUp;
    using Kbd::CPanelController::OnMotion;
    using Kbd::CPanelController::OnRightDown;

    // ---- Window hooks ----
    Kbd::SSize PnlGetSize() const override;
    bool PnlGetMousePosition(Kbd::SPoint& point) const override;
    void PnlCaptureMouse() override { CaptureMouse(); }
    void PnlReleaseMouse() override { ReleaseMouse(); }
    bool PnlHasCapture() const override { return HasCapture(); }
    void PnlSetCursor(int kind) override;
    void PnlInvalidate() override { Invalidate(); }
    void PnlSendEvent(CPnlKbdEvent& event, bool post) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    Kbd::CDropTarget* m_dropTarget = nullptr;  // owned by the window once installed
    std::unique_ptr<wxBitmap> m_buffer;
    bool m_redraw = true;
    bool m_registered = false;

    wxDECLARE_DYNAMIC_CLASS(CPnlKeyboard);
    wxDECLARE_EVENT_TABLE();
};

// Makes a panel for the layout loader.
wxObject* CreateKeyboardPanel();
