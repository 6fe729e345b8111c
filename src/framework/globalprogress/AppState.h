#pragma once
// The application state that long operations announce, and the event that carries it to
// the one listener of the global progress object. GUI thread only.

#include <wx/event.h>
#include <wx/string.h>

enum EAppState : int {
    kIdle = 0,
    kProjectOpened = 1,
    kGenerating = 2,
    kGenerateComplete = 3,
    kDownloading = 4,
    kDownloadComplete = 5,
    kProjectClosed = 6,
    kError = 7,
    kCancel = 8,
    kCnt = 9,  // the number of states; in an event: no state carried
};

// "Idle", "Project opened", ... "Cnt"; "Unknown" for any other code.
wxString GetAppStateText(int state);

// The text argument of Progress::CProgress::SetAppState that means "no text".
extern const char* const kAppStateNoMessage;
// The text of an event that carries none. Listeners test HasText, never this string.
extern const char* const kAppStateUndefinedText;

class CEventAppState : public wxEvent {
public:
    CEventAppState();
    explicit CEventAppState(int state);
    CEventAppState(int state, const wxString& text);
    CEventAppState(int state, int percent);
    CEventAppState(const CEventAppState& other) = default;

    wxEvent* Clone() const override { return new CEventAppState(*this); }

    int GetState() const { return m_state; }
    const wxString& GetText() const { return m_text; }
    int GetPercent() const { return m_percent; }
    void SetText(const wxString& text) { m_text = text; }
    void SetPercent(int percent) { m_percent = percent; }

    bool HasState() const { return m_state != kCnt; }
    bool HasText() const { return m_text != kAppStateUndefinedText; }
    bool HasPercent() const { return m_percent != -1; }

private:
    int m_state = kCnt;
    wxString m_text;
    int m_percent = -1;
};

wxDECLARE_EVENT(EVT_APP_STATE, CEventAppState);
