#pragma once
// The keyboard panel's mouse gestures as drag states: one state per thing under the pointer
// (nothing, a key, a sample button, a zone header, a root key, a border of the focused zone),
// chosen by the hit tester while no button is held. A state tells its panel what to show
// through a feedback record and makes the project edit at the drop. No toolkit windows; the
// project is the current one. GUI thread only.
#include <cstdint>
#include <memory>

#include "keyboard/KeyTypes.h"
#include "widgets/logic/ModifierKeys.h"

namespace Kbd {

using Widgets::CModifierKeys;

// What the panel shows; every field has its idle default.
struct SDragFeedback {
    int32_t cursor = 0;
    SPoint cursorPoint;
    int32_t borderHighlight = 2;
    int32_t hoverKey = -1;
    int32_t markKey = -1;
    int32_t hoverSample = kNoButton;
    int32_t hoverSamplePart = 0;
    int32_t previewOp = 2;       // EPreviewOp move or copy; 2 no preview
    int32_t previewObject = 3;   // EPreviewSubject; 3 none
    int32_t previewCheck = 0;    // 0 no preview, 1 possible, 2 refused
    int32_t previewKey = -1;
    bool rubberBand = false;
    SPoint bandStart;
    SPoint bandEnd;
    bool operator==(const SDragFeedback&) const = default;
};

// Cursor kinds of the theme's table that the keyboard uses.
enum ECursorKind : int32_t {
    kCursorArrow = 0,
    kCursorShift = 1,
    kCursorCtrl = 2,
    kCursorHand = 7,
    kCursorDragHand = 8,
    kCursorResize = 9,
    kCursorResizeLow = 10,
    kCursorResizeHigh = 11,
    kCursorCopy = 12,
    kCursorDragCopy = 13,
    kCursorNoEntry = 14,
};

// What the drag states ask of their panel. The slot order is fixed.
class IDragDrop {
public:
    virtual int GetKeyCenterX(int key) const = 0;
    virtual bool GetKeyAt(SPoint point, int& key) const = 0;
    virtual bool GetKeyNear(SPoint point, int& key) const = 0;
    virtual int GetBorderAt(SPoint point) const = 0;
    virtual int GetStrokeAt(SPoint point) const = 0;
    virtual int GetStrokePartAt(SPoint point) const = 0;
    virtual bool IsOnFocusZoneHeader(SPoint point) const = 0;
    virtual bool IsOnZoneHeader(SPoint point) const = 0;
    virtual bool IsOnKeyMarker(SPoint point) const = 0;
    virtual void SetFeedback(const SDragFeedback& feedback) = 0;
    virtual const SDragFeedback& GetFeedback() const = 0;
    virtual bool CanApplyDrop(bool copy, int object, int key) = 0;
    virtual void ApplyDrop(bool copy, int object, int key) = 0;
    virtual void SelectInRect(const SRect& rect, bool extend) = 0;
    virtual SSize GetPanelSize() const = 0;
    virtual ~IDragDrop() = default;
};

enum EHitKind : int32_t {
    kHitNone = 0,
    kHitRootKey = 1,
    kHitBorder = 2,
    kHitHeader = 3,
    kHitKey = 4,
    kHitSample = 5,
};

struct SHitInfo {
    int32_t kind = kHitNone;
    int32_t side = 2;
    int32_t stroke = kNoButton;
    int32_t key = -1;
    int32_t offset = 0;

    // Equal when both hit nothing or every field agrees.
    bool SameAs(const SHitInfo& o) const
    {
        return (kind == 0 && o.kind == 0) ||
               (kind == o.kind && side == o.side && stroke == o.stroke && key == o.key && offset == o.offset);
    }
};

// Area codes of events and help: root key 2, border 3 (low) or 4 (high), header 5, sample
// button 6, anything else 0.
int AreaOfHit(const SHitInfo& hit);

class CDragDropBase {
public:
    explicit CDragDropBase(IDragDrop& panel) : m_panel(panel) {}
    virtual ~CDragDropBase() = default;
    CDragDropBase(const CDragDropBase&) = delete;
    CDragDropBase& operator=(const CDragDropBase&) = delete;

    // Non-zero: the press is consumed and no press event is sent.
    virtual int OnBeginDrag(SPoint point, CModifierKeys modifiers);
    virtual void OnDrag(SPoint point, CModifierKeys modifiers) = 0;
    virtual void OnDrop(SPoint point, CModifierKeys modifiers);
    virtual void OnHover(SPoint point, CModifierKeys modifiers) = 0;

protected:
    // A feedback record with its defaults plus the cursor.
    static SDragFeedback Feedback(int cursor = kCursorArrow);
    void Apply(const SDragFeedback& feedback) { m_panel.SetFeedback(feedback); }
    void ResetTarget();
    // True (and remembered) when key or modifiers differ from the last step.
    bool NewTarget(int key, CModifierKeys modifiers);
    static bool AltOnly(CModifierKeys m) { return m.GetFlags() == CModifierKeys::kModAlt; }
    static bool CtrlOrShiftOnly(CModifierKeys m) { return m.IsControl(true) || m.IsShift(true); }

    IDragDrop& m_panel;
    int m_targetKey = -1;
    CModifierKeys m_targetModifiers{0};
};

class CDragDropNone : public CDragDropBase {
public:
    using CDragDropBase::CDragDropBase;
    void OnDrag(SPoint point, CModifierKeys modifiers) override;
    void OnHover(SPoint point, CModifierKeys modifiers) override;
};

class CDragDropKey : public CDragDropBase {
public:
    // How far (pixels, in x and in y) a press may move before the rubber band shows.
    static constexpr int kBandThreshold = 5;

    CDragDropKey(IDragDrop& panel, int key) : CDragDropBase(panel), m_key(key) {}
    void OnDrag(SPoint point, CModifierKeys modifiers) override;
    void OnDrop(SPoint point, CModifierKeys modifiers) override;
    void OnHover(SPoint point, CModifierKeys modifiers) override;

private:
    SPoint Clamp(SPoint point) const;
    bool Beyond(SPoint point) const;

    int m_key;
    bool m_started = false;
    SPoint m_start;
};

class CDragDropStroke : public CDragDropBase {
public:
    CDragDropStroke(IDragDrop& panel, int button) : CDragDropBase(panel), m_button(button) {}
    void OnDrag(SPoint, CModifierKeys) override {}
    void OnHover(SPoint point, CModifierKeys modifiers) override;

private:
    int m_object = 2;
    int m_button;
};

class CDragDropZoneBase : public CDragDropBase {
public:
    CDragDropZoneBase(IDragDrop& panel, int object, int key, int offset)
        : CDragDropBase(panel), m_object(object), m_key(key), m_offset(offset)
    {
    }
    // 1 the zone is on its own place, 2 another zone's root key not in the selection, 0 free.
    static int GetTargetStatus(int key);

protected:
    SPoint Offset(SPoint point, bool raise) const
    {
        return SPoint{point.x - m_offset, raise && point.y < 0 ? 0 : point.y};
    }

    int m_object;
    int m_key;
    int m_offset;
};

class CDragDropZoneRoot : public CDragDropZoneBase {
public:
    CDragDropZoneRoot(IDragDrop& panel, int key, int offset) : CDragDropZoneBase(panel, 1, key, offset) {}
    void OnDrag(SPoint point, CModifierKeys modifiers) override;
    void OnDrop(SPoint point, CModifierKeys modifiers) override;
    void OnHover(SPoint point, CModifierKeys modifiers) override;
};

class CDragDropZoneHeader : public CDragDropZoneBase {
public:
    CDragDropZoneHeader(IDragDrop& panel, int key, int offset);
    void OnDrag(SPoint point, CModifierKeys modifiers) override;
    void OnDrop(SPoint point, CModifierKeys modifiers) override;
    void OnHover(SPoint point, CModifierKeys modifiers) override;
    void TrackNeighbours(SPoint point);
    int GetGrabOffset() const { return m_offset; }

private:
    void ForgetTracking();

    int m_startRoot = -1;
    int m_lowest;
    int m_highest;
    int m_spanLow;
    int m_spanHigh;
    int m_spanLowX = 0;
    int m_spanHighX = 0;
};

class CDragDropZoneBorder : public CDragDropBase {
public:
    CDragDropZoneBorder(IDragDrop& panel, int side, int offset)
        : CDragDropBase(panel), m_side(side), m_offset(offset)
    {
    }
    int OnBeginDrag(SPoint point, CModifierKeys modifiers) override;
    void OnDrag(SPoint point, CModifierKeys modifiers) override;
    void OnDrop(SPoint point, CModifierKeys modifiers) override;
    void OnHover(SPoint point, CModifierKeys modifiers) override;
    void PreviewNop();
    bool IsBorderFree() const;
    bool IsEdited() const { return m_edited; }
    // Ends a drag without a drop (the capture was lost): the edits stay and become one step.
    void Cancel();

private:
    SPoint Offset(SPoint point) const;

    int m_side;
    int m_offset;
    bool m_edited = false;
};

// Hit tests a point against the panel and makes the state for a hit.
class CHitTester {
public:
    explicit CHitTester(IDragDrop& panel) : m_panel(panel) {}
    const SHitInfo& HitTest(SPoint point);
    const SHitInfo& GetHit() const { return m_hit; }
    std::unique_ptr<CDragDropBase> CreateState(const SHitInfo& hit) const;

private:
    IDragDrop& m_panel;
    SHitInfo m_hit;
};

}  // namespace Kbd
