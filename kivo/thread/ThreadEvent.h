#pragma once
// Events a worker job queues to its handler; handled on the event-loop thread.

#include <cstdint>
#include <wx/event.h>

namespace Kivo::Thread {

class CThreadBase;

enum EThreadEventId : int {
    kThreadStarted = 201,
    kThreadProgress = 202,   // extra long: progress value
    kThreadText = 203,       // string: the text
    kThreadFinished = 204,   // extra long: result of Run
};

// A thread event that also carries the posting job (may be null).
class CThreadEvent : public wxThreadEvent {
public:
    CThreadEvent(wxEventType type, int id, CThreadBase* job);
    CThreadEvent(const CThreadEvent& other) = default;
    wxEvent* Clone() const override { return new CThreadEvent(*this); }
    CThreadBase* GetJob() const { return m_job; }

private:
    CThreadBase* m_job;
};

wxDECLARE_EVENT(EVT_THREAD_JOB, CThreadEvent);

}  // namespace Kivo::Thread
