#pragma once
// What the global progress object drives: the progress panel of the main frame (the window
// CProgressPnl), or a fake in tests. GUI thread only.

#include <wx/string.h>

namespace Progress {

class IProgressPanel {
public:
    virtual ~IProgressPanel() = default;
    // Clears the cancelled flag, then enables or disables the cancel button.
    virtual void EnableCancel(bool enable) = 0;
    virtual void SetText(const wxString& text) = 0;
    virtual void SetConnectedText(const wxString& text) = 0;
    // The gauge's value; a percentage outside 0..100 is clamped for the gauge.
    virtual void SetGauge(int percent) = 0;
    virtual void SetYield(bool yield) = 0;
    virtual bool IsYield() const = 0;
    // The cancel button's click: cancelled flag set, cancel button disabled.
    virtual void RequestCancel() = 0;
    virtual bool IsCancelled() const = 0;
    // On: the panel captures the mouse; off: releases it when it holds the capture.
    virtual void SetMouseCapture(bool capture) = 0;
    // Shows or hides the panel, then lays out its parent again.
    virtual void ShowPanel(bool show) = 0;
};

}  // namespace Progress
