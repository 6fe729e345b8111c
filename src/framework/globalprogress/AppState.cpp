/*
 * Gives each application state its text and builds the event that announces a state, with text or
 * a percentage if there is one.
 */
#include "src/framework/globalprogress/AppState.h"

const char* const kAppStateNoMessage = "__no_msg__";
const char* const kAppStateUndefinedText = "____undefined____";

wxDEFINE_EVENT(EVT_APP_STATE, CEventAppState);

wxString GetAppStateText(int state)
{
    // The order must match EAppState, because the code is the index: 7 gives "Error".
    static const char* const kTexts[] = {"Idle",       "Project opened",    "Generating",
                                         "Generate complete", "Downloading", "Download complete",
                                         "Project closed", "Error",       "Cancel",
                                         "Cnt"};
    if (state < 0 || state >= int(std::size(kTexts)))
        return "Unknown";
    return kTexts[state];
}

// The other constructors start from this one, so whatever they do not set still reads as absent in
// HasState, HasText and HasPercent.
CEventAppState::CEventAppState() : wxEvent(wxID_ANY, EVT_APP_STATE), m_text(kAppStateUndefinedText) {}

CEventAppState::CEventAppState(int state) : CEventAppState()
{
    m_state = state;
}

CEventAppState::CEventAppState(int state, const wxString& text) : CEventAppState(state)
{
    m_text = text;
}

CEventAppState::CEventAppState(int state, int percent) : CEventAppState(state)
{
    m_percent = percent;
}
