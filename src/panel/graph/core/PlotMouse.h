#pragma once
// The plot's mouse side as a state machine: mouse records in, element moves, selections,
// pans and graph events out, through the surface's output. Nothing happens while the
// plot is empty, and no graph event leaves while it shows a recording state. GUI thread.

#include <cstdint>
#include <memory>

#include "src/panel/graph/core/GraphEventData.h"
#include "src/panel/graph/core/PlotModel.h"

namespace Plot {

// One mouse event as the toolkit reports it.
struct SMouseInput {
    enum EKind { kMotion, kLeftDown, kLeftUp, kLeftDClick, kRightDown, kRightUp, kOtherButton, kEnter, kLeave, kWheel };
    static constexpr int kAxisVertical = 0;
    static constexpr int kAxisHorizontal = 1;

    EKind kind = kMotion;
    int x = 0;
    int y = 0;
    bool leftDown = false;  // buttons held
    bool middleDown = false;
    bool rightDown = false;
    int32_t keys = 0;  // CModifierKeys flags
    int rotation = 0;
    int axis = kAxisVertical;
    bool continuous = false;

    bool AnyButtonDown() const { return leftDown || middleDown || rightDown; }
};

// What the machine does on the window.
class IPlotMouseOutput {
public:
    virtual ~IPlotMouseOutput() = default;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual bool HasCapture() const = 0;
    // Theme cursor index.
    virtual void SetPointerShape(int shape) = 0;
    // Graph events, processed at once; the window stamps its id.
    virtual void SendCurve(const SCurveEventData& data) = 0;
    virtual void SendMarker(const SMarkerEventData& data) = 0;
    // A mouse event, queued to the window itself or (post false) processed at once.
    virtual void SendMouse(const SMouseEventData& data, bool post) = 0;
    // Client x of the pointer now.
    virtual int GetPointerX() const = 0;
};

struct SPlotPoint {
    int x = 0;
    int y = 0;
    int channel = -1;
};

class CPlotMouse {
public:
    static constexpr int kDeadZone = 40;
    static constexpr int64_t kWheelLockMs = 100;
    static constexpr int kShapeNormal = 0;
    static constexpr int kShapeSelect = 3;
    static constexpr int kShapePanPress = 7;
    static constexpr int kShapePan = 8;
    static constexpr int kShapeVertical = 15;

    CPlotMouse(CPlotModel& model, IPlotMouseOutput& output);
    ~CPlotMouse();
    CPlotMouse(const CPlotMouse&) = delete;
    CPlotMouse& operator=(const CPlotMouse&) = delete;

    void OnMouse(const SMouseInput& in);
    void OnCaptureLost();
    // Sets the shape, or the override shape for 0 while the override is on.
    void SetShape(int shape);

    int GetDragState() const { return m_dragState; }
    bool IsMoved() const { return m_moved; }
    // The copy of the handle being dragged, or null.
    const CElementPart* GetGrabbedHandle() const { return m_grabbed; }
    bool IsPointerInside() const { return m_pointerInside; }
    int GetHoverX() const { return m_hoverX; }
    int GetDragThreshold() const;

private:
    void StartDrag(const SMouseInput& in);
    void GrabHandle(const SMouseInput& in, CElementPart& handle, int snapped);
    void StartPan(const SMouseInput& in, int channel);
    void DragTo(const SMouseInput& in);
    void EndDrag();
    void UpdateHover(const SMouseInput& in);
    void OnDoubleClick(const SMouseInput& in);
    void OnLeftUp(const SMouseInput& in);
    void SendMouseEvent(const SMouseInput& in, bool dragBefore);
    void OnWheel(const SMouseInput& in, SMouseEventData& event);
    void SendPanEvent(int action);
    void SendMarkerEvent(int action);
    void Send(const SCurveEventData& data);
    void Send(const SMarkerEventData& data);
    void SendMouse(const SMouseEventData& data, bool post);
    double SourcePosOf(int32_t frame) const;
    void DropGrabbed();

    CPlotModel& m_model;
    IPlotMouseOutput& m_output;
    int32_t m_keys = 0;

    int m_dragState = 0;
    bool m_moved = false;
    SPlotPoint m_currentPoint;
    SPlotPoint m_pressPoint;
    SPlotPoint m_refPoint;
    CElementPart* m_grabbed = nullptr;  // a part of a heap copy owned here
    CHotPart m_hot;
    int m_grabOffset = 0;
    bool m_pointerInside = false;
    int m_hoverX = 0;
    int m_currentX = 0;
    SGraphRange m_viewAtPress;
    int32_t m_pressFrame = 0;
    bool m_verticalPanStarted = false;
    bool m_rightPressed = false;
    int m_wheelAxis = 2;  // 0 horizontal, 1 vertical, 2 none
    int64_t m_wheelTime = 0;
};

}  // namespace Plot
