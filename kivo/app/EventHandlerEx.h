#pragma once
// A window-less event handler with an id of its own and a stack of handlers in front
// of it: events it raises reach the head of the stack carrying its id.

#include <wx/event.h>

namespace Kivo {

class CEventHandlerEx : public wxEvtHandler {
public:
    explicit CEventHandlerEx(int id);
    ~CEventHandlerEx() override;

    int GetId() const { return m_id; }
    // The head of the stack, or this object when nothing was set or pushed.
    wxEvtHandler* GetEventHandler() const;
    // Sets the head without linking anything.
    void SetEventHandler(wxEvtHandler* handler) { m_head = handler; }

    // Stamps the id and processes the event at once on the head. GUI thread only.
    bool SendIdEvent(wxEvent& event);
    // Stamps the id and queues a copy on the head; any thread.
    void PostIdEvent(wxEvent& event);

    void PushEventHandler(wxEvtHandler* handler);
    // Takes the head off the stack and returns it (not deleted).
    wxEvtHandler* PopEventHandler();
    // Unlinks the handler wherever it is in the stack; false when it is not there.
    bool RemoveEventHandler(wxEvtHandler* handler);

private:
    wxEvtHandler* m_head = nullptr;  // not owned; null means this
    int m_id;
};

}  // namespace Kivo
