/*
 * Holds the single definition of each event type the header declares.
 */
#include "src/tab/SimpleCommands.h"

wxDEFINE_EVENT(wxEVT_MONITOR_COMMAND, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_RECORD_COMMAND, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_RECORD_STATUS, wxCommandEvent);
