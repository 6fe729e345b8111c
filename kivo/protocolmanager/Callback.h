#pragma once
// What the protocol manager tells its owner (the main frame). GUI thread only.

#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>

namespace Kivo::ProtocolManager {

// Results of OnSynchronised and OnIdle.
enum ERunResult : int32_t {
    kRunSucceeded = 0,
    kRunFailed = 1,
    kRunCancelled = 2,
};

// Status fields of OnStatusText.
enum EStatusField : int32_t {
    kStatusLine = 0,
    kStatusConnection = 4,
};

// Verdicts of OnPartitionCheck.
enum ECheckVerdict : int32_t {
    kCheckPassed = 0,
    kCheckFailed = 1,
    kCheckInvalid = 2,  // failed, and the partition is marked invalid
};

class ICallback {
public:
    // The current model took the instrument's partition list (during synchronisation).
    virtual void OnContentChanged() = 0;
    virtual void OnSynchronised(int32_t result) = 0;
    virtual void OnDisconnected() = 0;
    // The reasons the instrument's protocols were refused, one message.
    virtual void OnProtocolsNotSupported(const wxString& text) = 0;
    virtual void OnIdle(int32_t result) = 0;
    virtual void OnBusy() = 0;
    // The link is closed; the main window may close now.
    virtual void OnClosed() = 0;
    // spare carries no value.
    virtual void OnStatusText(const wxString& text, int32_t field, int32_t spare) = 0;
    // A stroke or MIDI-extension event of the instrument.
    virtual void OnInstrumentEvent(const wxEvent& event) = 0;
    virtual void ShowError(const wxString& message, const wxString& caption) = 0;
    virtual void OnPartitionCheck(int32_t partition, int32_t verdict, const wxString& text) = 0;
    virtual ~ICallback() = default;
};

}  // namespace Kivo::ProtocolManager
