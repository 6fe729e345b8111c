#pragma once
// Records the command events of one type that reach a window (the page of the tests), once
// the queued ones have been processed.
#include <vector>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/window.h>

namespace WidgetsTest {

template <class E = wxCommandEvent>
class TEventRecorder {
public:
    TEventRecorder(wxWindow* page, const wxEventTypeTag<E>& type) : m_page(page), m_type(type)
    {
        m_page->Bind(type, &TEventRecorder::OnEvent, this);
    }
    ~TEventRecorder() { m_page->Unbind(m_type, &TEventRecorder::OnEvent, this); }
    TEventRecorder(const TEventRecorder&) = delete;
    TEventRecorder& operator=(const TEventRecorder&) = delete;

    // The events so far, after the pending ones were dispatched.
    const std::vector<E>& Events()
    {
        wxTheApp->ProcessPendingEvents();
        return m_events;
    }
    size_t Count() { return Events().size(); }
    void Clear()
    {
        wxTheApp->ProcessPendingEvents();
        m_events.clear();
    }

private:
    void OnEvent(E& event)
    {
        m_events.push_back(event);
        event.Skip();
    }

    wxWindow* m_page;
    wxEventTypeTag<E> m_type;
    std::vector<E> m_events;
};

}  // namespace WidgetsTest
