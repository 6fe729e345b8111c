#pragma once
// The one-page editor's requests to the main window: input monitoring (id 0 on, 1 off,
// 2 new record threshold) and recording (id 0 arm, 1 record now, 2 stop).

#include <wx/event.h>

wxDECLARE_EVENT(wxEVT_MONITOR_COMMAND, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RECORD_COMMAND, wxCommandEvent);
// The recorder's states to the one-page editor: id 0 armed (integer: the record key),
// 2 started (0), 4 stopped (integer: 1 when the recording was discarded).
wxDECLARE_EVENT(wxEVT_RECORD_STATUS, wxCommandEvent);
