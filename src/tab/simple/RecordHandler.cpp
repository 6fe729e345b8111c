#include "src/tab/simple/RecordHandler.h"

#include "src/tab/simple/logic/PageEdits.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/simple/logic/GraphHandler.h"

namespace TabSimple {

namespace {
// Record request ids of wxEVT_RECORD_COMMAND.
enum : int { kRequestArm = 0, kRequestStart = 1, kRequestStop = 2 };
// Recording display modes of the graph.
enum : int { kDisplayOff = 0, kDisplayStopping = 1, kDisplayArmed = 2, kDisplayRecording = 3 };
}  // namespace

CRecordHandler::CRecordHandler(IRecordHandlerNotify* notify, CGraphHandler* graph, wxEvtHandler* target)
    : wxWindow(), m_notify(notify), m_graph(graph), m_target(target)
{
}

CRecordHandler::~CRecordHandler() = default;

void CRecordHandler::Send(int id)
{
    if (!m_target)
        return;
    wxCommandEvent event(wxEVT_RECORD_COMMAND, id);
    event.SetString(wxString());
    m_target->ProcessEvent(event);
}

void CRecordHandler::RequestState(int wanted)
{
    if (wanted == m_state)
        return;
    switch (wanted) {
    case kIdle:
        if (m_state == kRecording && m_graph)
            m_graph->SetRecordMode(kDisplayStopping, 0);
        Send(kRequestStop);
        break;
    case kArmed:
        Send(kRequestArm);
        break;
    case kRecording:
        Send(kRequestStart);
        break;
    default:
        break;
    }
}

void CRecordHandler::OnRecordStatus(int state, int value)
{
    // The focus goes while a take is armed and comes back after it.
    CPageEdits edits;
    switch (state) {
    case kIdle:
        if (m_graph)
            m_graph->SetRecordMode(kDisplayOff, 0);
        // Idle before the note comes back, so that the page enables its controls on that change.
        m_state = kIdle;
        if (m_savedNote != -1 && value == 1)
            edits.RefocusNote(m_savedNote);
        break;
    case kArmed:
        if (m_graph)
            m_graph->SetRecordMode(kDisplayArmed, value);
        if (const std::optional<int> key = edits.ReleaseFocusForTake())
            m_savedNote = *key;
        break;
    case kRecording:
        if (m_graph)
            m_graph->SetRecordMode(kDisplayRecording, 0);
        break;
    default:
        return;
    }
    m_state = state;
    if (m_notify)
        m_notify->OnRecordStateChanged();
}

}  // namespace TabSimple
