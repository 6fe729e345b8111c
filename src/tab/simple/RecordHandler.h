#pragma once
// The one-page editor's side of a recording: turns its record commands into requests to
// the main view, follows the status that comes back, switches the graph's recording
// display and keeps the note focus aside while recording. GUI thread only.

#include <wx/window.h>

class wxEvtHandler;

namespace TabSimple {

class CGraphHandler;

class IRecordHandlerNotify {
public:
    virtual void OnRecordStateChanged() = 0;
    virtual ~IRecordHandlerNotify() = default;
};

// A window only so that the page's help popups can take it as a source; it is never
// created as a native window.
class CRecordHandler : public wxWindow {
public:
    enum : int { kIdle = 0, kArmed = 1, kRecording = 2 };

    // graph and notify may be null. Requests are processed at once by target, so that they
    // travel up its window chain.
    CRecordHandler(IRecordHandlerNotify* notify, CGraphHandler* graph, wxEvtHandler* target);
    ~CRecordHandler() override;

    int GetState() const { return m_state; }
    bool IsActive() const { return m_state == kArmed || m_state == kRecording; }
    // The state changes only when the status comes back.
    void RequestState(int wanted);
    // state: 0 stopped, 1 armed, 2 recording; value: the status event's value.
    void OnRecordStatus(int state, int value);
    int GetSavedNote() const { return m_savedNote; }

private:
    void Send(int id);

    IRecordHandlerNotify* m_notify;
    CGraphHandler* m_graph;
    wxEvtHandler* m_target;
    int m_state = kIdle;
    int m_savedNote = -1;
};

}  // namespace TabSimple
