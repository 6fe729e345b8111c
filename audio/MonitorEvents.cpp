/*
 * Defines the two monitor event types and copies a block of four level readings into the player
 * event.
 */
#include "audio/MonitorEvents.h"

namespace NAudio {

wxDEFINE_EVENT(EVT_PLAYER_MONITOR_DATA, CPlayerMonitorDataEvent);
wxDEFINE_EVENT(EVT_RECORD_MONITOR_DATA, CRecordMonitorDataEvent);

CPlayerMonitorDataEvent::CPlayerMonitorDataEvent(wxEventType type, int id) : wxEvent(id, type) {}

// Reads four floats unchecked, so levels must point to at least that many.
void CPlayerMonitorDataEvent::SetLevels(const float* levels)
{
    m_rms0 = levels[0];
    m_rms1 = levels[1];
    m_peak0 = levels[2];
    m_peak1 = levels[3];
}

CRecordMonitorDataEvent::CRecordMonitorDataEvent(wxEventType type, int id) : wxEvent(id, type) {}

}  // namespace NAudio
