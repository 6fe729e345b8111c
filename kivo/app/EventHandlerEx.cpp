/*
 * Keeps a doubly linked chain of handlers that ends at this object, and delivers the object's
 * events to its head. Pushing, popping and removing change the links and m_head together, so that
 * both directions agree.
 */
#include "kivo/app/EventHandlerEx.h"

namespace Kivo {

CEventHandlerEx::CEventHandlerEx(int id) : m_id(id) {}

CEventHandlerEx::~CEventHandlerEx() = default;

wxEvtHandler* CEventHandlerEx::GetEventHandler() const
{
    return m_head ? m_head : const_cast<CEventHandlerEx*>(this);
}

bool CEventHandlerEx::SendIdEvent(wxEvent& event)
{
    event.SetId(m_id);
    return GetEventHandler()->ProcessEvent(event);
}

void CEventHandlerEx::PostIdEvent(wxEvent& event)
{
    // Stamped before queuing, because the queue keeps a copy that later changes to the event do
    // not reach.
    event.SetId(m_id);
    GetEventHandler()->AddPendingEvent(event);
}

void CEventHandlerEx::PushEventHandler(wxEvtHandler* handler)
{
    wxEvtHandler* top = GetEventHandler();
    // The old head becomes the next handler and sees what the new one skips: pushing A, then B
    // gives B, A, this object.
    handler->SetNextHandler(top);
    top->SetPreviousHandler(handler);
    m_head = handler;
}

wxEvtHandler* CEventHandlerEx::PopEventHandler()
{
    wxEvtHandler* top = GetEventHandler();
    wxEvtHandler* next = top->GetNextHandler();
    top->SetNextHandler(nullptr);
    if (next)
        next->SetPreviousHandler(nullptr);
    // Popping the object itself leaves the head null, i.e. still the object.
    m_head = (top == this) ? nullptr : next;
    return top;
}

bool CEventHandlerEx::RemoveEventHandler(wxEvtHandler* handler)
{
    for (wxEvtHandler* h = GetEventHandler(); h; h = h->GetNextHandler()) {
        if (h != handler)
            continue;
        // Both neighbours are read before any link changes. Taking A out of B, A, this object
        // joins B to this object and leaves m_head at B.
        wxEvtHandler* prev = h->GetPreviousHandler();
        wxEvtHandler* next = h->GetNextHandler();
        if (prev)
            prev->SetNextHandler(next);
        if (next)
            next->SetPreviousHandler(prev);
        if (h == GetEventHandler())
            m_head = (next == this) ? nullptr : next;
        h->SetNextHandler(nullptr);
        h->SetPreviousHandler(nullptr);
        return true;
    }
    return false;
}

}  // namespace Kivo
