#pragma once
// The keyboard panel's behaviour without its window: mouse handlers over points, the hit
// test and the current drag state, feedback application, the delayed pointer changer, help
// ids and the events to the view. The window (keyboard_ui's CPnlKeyboard) supplies the
// hooks: size, capture, pointer, repaint, mouse position and event delivery. GUI thread only.
#include <memory>

#include "keyboard/DragDrop.h"
#include "keyboard/KeyboardPanelBase.h"

class CPnlKbdEvent;

namespace Kivo {
class ITimer;
}

namespace Kbd {

class CPanelController;

// The pointer changer: kinds 0 to 2 at once, kinds above 2 after a 50 ms one-shot timer
// (the clock seam), so that passing over a header or border does not flicker the pointer.
class CCursor {
public:
    static constexpr int kDelayMs = 50;

    explicit CCursor(CPanelController& panel);
    ~CCursor();
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    void SetKind(int kind, SPoint point);
    int GetKind() const { return m_kind; }
    int GetPendingKind() const { return m_pending; }
    bool IsPending() const;

private:
    void Apply(int kind);

    CPanelController& m_panel;
    std::unique_ptr<Kivo::ITimer> m_timer;
    int m_kind = 0;
    int m_pending = 0;
    SPoint m_point;
};

class CPanelController : public CKeyboardPanelBase, public IDragDrop {
public:
    explicit CPanelController(CEngine& engine);
    ~CPanelController() override;

    // ---- Mouse handlers (points in panel coordinates) ----
    void OnLeftDown(SPoint point);
    void OnMotion(SPoint point);
    void OnLeftUp(SPoint point);
    void OnLeftDClick(SPoint point);
    void OnRightDown(SPoint point);
    void OnEnterWindow(SPoint point, bool leftDown);
    void OnLeaveWindow();
    void OnCaptureLost();

    // Hit tests the point, replaces the state when the hit changed and hovers it.
    void Hover(SPoint point);
    // Makes the idle state current and applies the idle feedback.
    void ResetHover();
    // Hovers at the mouse when the panel is on screen.
    void HoverAtMouse();
    int GetAreaAt(SPoint point);
    // The help id of the area at a panel point; y receives where the tooltip goes.
    int GetHelpTextId(SPoint point, int& y);
    // Ends a drag in progress as a lost capture does (the top panel asks for it).
    void CancelDrag() { OnCaptureLost(); }

    bool IsDragging() const { return m_dragging; }
    const SHitInfo& GetLastHit() const { return m_lastHit; }
    CDragDropBase* GetState() const { return m_state.get(); }
    CCursor& GetCursorChanger() { return m_cursor; }

    // ---- IDragDrop ----
    int GetKeyCenterX(int key) const override { return CKeyboardPanelBase::GetKeyCenterX(key); }
    bool GetKeyAt(SPoint point, int& key) const override { return CKeyboardPanelBase::GetKeyAt(point, key); }
    bool GetKeyNear(SPoint point, int& key) const override { return CKeyboardPanelBase::GetKeyNear(point, key); }
    int GetBorderAt(SPoint point) const override { return CKeyboardPanelBase::GetBorderAt(point); }
    int GetStrokeAt(SPoint point) const override { return CKeyboardPanelBase::GetStrokeAt(point); }
    int GetStrokePartAt(SPoint point) const override { return CKeyboardPanelBase::GetStrokePartAt(point); }
    bool IsOnFocusZoneHeader(SPoint point) const override { return CKeyboardPanelBase::IsOnFocusZoneHeader(point); }
    bool IsOnZoneHeader(SPoint point) const override { return CKeyboardPanelBase::IsOnZoneHeader(point); }
    bool IsOnKeyMarker(SPoint point) const override { return CKeyboardPanelBase::IsOnKeyMarker(point); }
    void SetFeedback(const SDragFeedback& feedback) override;
    const SDragFeedback& GetFeedback() const override { return m_feedback; }
    bool CanApplyDrop(bool copy, int object, int key) override;
    void ApplyDrop(bool copy, int object, int key) override;
    void SelectInRect(const SRect& rect, bool extend) override;
    SSize GetPanelSize() const override { return PnlGetSize(); }

    // ---- Window hooks ----
    virtual SSize PnlGetSize() const = 0;
    // The mouse position in panel coordinates; false when the panel is not on screen.
    virtual bool PnlGetMousePosition(SPoint& point) const = 0;
    virtual void PnlCaptureMouse() = 0;
    virtual void PnlReleaseMouse() = 0;
    virtual bool PnlHasCapture() const = 0;
    // Sets the pointer to the theme cursor of that index.
    virtual void PnlSetCursor(int kind) = 0;
    // Redraw needed; refresh when on screen.
    virtual void PnlInvalidate() = 0;
    // Processes the event at once (press, activate) or queues it (release, context).
    virtual void PnlSendEvent(CPnlKbdEvent& event, bool post) = 0;

private:
    void BeginDragAt(SPoint point, bool sendPress);
    void EndDrag(SPoint point, bool cancel);
    void Send(int kind, int area, int key, int stroke, bool post);

    CHitTester m_hitTester;
    std::unique_ptr<CDragDropBase> m_state;
    SHitInfo m_lastHit;
    SDragFeedback m_feedback;
    CCursor m_cursor;
    bool m_dragging = false;
};

}  // namespace Kbd
