#pragma once
// The events a waveform plot sends: four command events that travel up to the page that
// holds the graph, and the play-position event that carries the play cursor from the audio
// thread to the plot itself.

#include <cstdint>

#include <wx/event.h>

#include "src/panel/graph/core/GraphTypes.h"
#include "widgets/logic/ModifierKeys.h"

class CPnlWavePlot;
class CGraphCurveEvent;
class CGraphMarkerEvent;
class CGraphMouseEvent;
class CGraphSizeEvent;
class CPlayPosEvent;

// Allocated in this order at start-up.
wxDECLARE_EVENT(EVT_GRAPH_CURVE, CGraphCurveEvent);
wxDECLARE_EVENT(EVT_GRAPH_MARKER, CGraphMarkerEvent);
wxDECLARE_EVENT(EVT_GRAPH_MOUSE, CGraphMouseEvent);
wxDECLARE_EVENT(EVT_GRAPH_SIZE, CGraphSizeEvent);
wxDECLARE_EVENT(EVT_PLAY_POS, CPlayPosEvent);

// The command events' id is the plot's window id (the graph index); they propagate to
// every parent.
class CGraphCommandEvent : public wxCommandEvent {
public:
    CGraphCommandEvent(wxEventType type, int id) : wxCommandEvent(type, id)
    {
        m_propagationLevel = wxEVENT_PROPAGATE_MAX;
    }
};

// A pan drag or a horizontal scroll. Action 4 means nothing was set.
class CGraphCurveEvent : public CGraphCommandEvent {
public:
    explicit CGraphCurveEvent(int id = 0) : CGraphCommandEvent(EVT_GRAPH_CURVE, id) {}
    wxEvent* Clone() const override { return new CGraphCurveEvent(*this); }

    int32_t GetAction() const { return m_action; }
    int32_t GetViewStart() const { return m_viewStart; }
    int32_t GetViewEnd() const { return m_viewEnd; }
    int32_t GetPressFrame() const { return m_pressFrame; }
    int32_t GetDeltaFrames() const { return m_deltaFrames; }
    int32_t GetDeltaY() const { return m_deltaY; }

    int32_t m_action = 4;
    int32_t m_viewStart = 0;
    int32_t m_viewEnd = 0;
    int32_t m_pressFrame = 0;
    int32_t m_deltaFrames = 0;
    int32_t m_deltaY = 0;
};

// A plot element grabbed, moved or released. Action 4 means nothing was set.
class CGraphMarkerEvent : public CGraphCommandEvent {
public:
    explicit CGraphMarkerEvent(int id = 0) : CGraphCommandEvent(EVT_GRAPH_MARKER, id) {}
    wxEvent* Clone() const override { return new CGraphMarkerEvent(*this); }

    int32_t GetElementType() const { return m_elementType; }
    int32_t GetAction() const { return m_action; }
    SGraphRange GetRange() const { return m_range; }
    double GetSourcePos() const { return m_sourcePos; }
    Widgets::CModifierKeys GetKeys() const { return m_keys; }

    int32_t m_elementType = 0;
    int32_t m_action = 4;
    SGraphRange m_range;
    double m_sourcePos = 0.0;
    Widgets::CModifierKeys m_keys;  // the keys held when the event is built
};

// A click, a vertical wheel notch or a double click on an element. Action 7 means nothing
// was set.
class CGraphMouseEvent : public CGraphCommandEvent {
public:
    explicit CGraphMouseEvent(int id = 0) : CGraphCommandEvent(EVT_GRAPH_MOUSE, id) {}
    wxEvent* Clone() const override { return new CGraphMouseEvent(*this); }

    int32_t GetX() const { return m_x; }
    double GetRelX() const { return m_relX; }
    int32_t GetFrame() const { return m_frame; }
    double GetSourcePos() const { return m_sourcePos; }
    int32_t GetAction() const { return m_action; }
    int32_t GetElementType() const { return m_elementType; }
    bool GetContinuous() const { return m_continuous; }
    Widgets::CModifierKeys GetKeys() const { return m_keys; }

    int32_t m_x = 0;
    double m_relX = 0.0;
    int32_t m_frame = 0;
    double m_sourcePos = 0.0;
    int32_t m_action = 7;
    int32_t m_elementType = 0;
    bool m_continuous = false;
    Widgets::CModifierKeys m_keys;  // the keys held when the event is built
};

// The plot's size changed.
class CGraphSizeEvent : public CGraphCommandEvent {
public:
    explicit CGraphSizeEvent(int id = 0) : CGraphCommandEvent(EVT_GRAPH_SIZE, id) {}
    wxEvent* Clone() const override { return new CGraphSizeEvent(*this); }

    Plot::SSize GetSize() const { return m_size; }

    Plot::SSize m_size;
};

// Kind 0: the play cursor's x changed; kind 1: repaint the picture with the cursor hidden.
// A plain event (id -1) that stays with the plot that posted it; the only graph event
// made on another thread than the GUI thread.
class CPlayPosEvent : public wxEvent {
public:
    CPlayPosEvent(int32_t kind = 0, CPnlWavePlot* source = nullptr)
        : wxEvent(-1, EVT_PLAY_POS), m_kind(kind), m_source(source)
    {
    }
    wxEvent* Clone() const override { return new CPlayPosEvent(*this); }

    int32_t GetKind() const { return m_kind; }
    CPnlWavePlot* GetSource() const { return m_source; }

    int32_t m_kind;
    CPnlWavePlot* m_source;
};
