#pragma once
// What the custom widgets need of the application: the GUI scale factor, the focus helper,
// the two recording settings the level meter reads, the main view and the undo hooks of
// the value controls. The application installs its implementation at start-up; until then
// the stand-in answers the defaults below. Tests install a recording fake. GUI thread only.
#include "kivo/app/Services.h"

class wxMenu;
class wxString;
class wxWindow;

namespace Kivo {

class IGuiHost {
public:
    virtual ~IGuiHost() = default;
    // Measured once at start-up; 1.0 until the application installs its host.
    virtual double GetScaleFactor() const = 0;
    // Gives the keyboard focus to the current editor page; nothing without a main view.
    virtual void FocusCurrentTab() = 0;
    // "RecordTrig": 1 means recording starts when the input reaches the threshold.
    virtual int GetRecordTrig() const = 0;
    // "RecordThreshold" in dB.
    virtual float GetRecordThreshold() const = 0;
    // The main view window, or nullptr.
    virtual wxWindow* GetMainView() const = 0;
    // The next change is not recorded as an undo step.
    virtual void SkipNextUndo() = 0;
    // Records the current project as the newest undo state at once (ends a drag whose
    // edits skipped their undo steps).
    virtual void ResetUndo() = 0;
    // (Re)starts the application's one-shot relayout of the main frame; nothing without one.
    virtual void StartRelayoutTimer() {}
    // Sets the check mark of the main frame's item label in its menu menu; false when the
    // frame has no such item.
    virtual bool CheckMenuItem(const wxString& menu, const wxString& label, bool check) { return false; }
    // The main frame's recent-projects menu, or nullptr when there is none.
    virtual const wxMenu* GetRecentProjectsMenu() const { return nullptr; }
};

// The host before the application installs its own: scale 1.0, no view, no focus or undo,
// and the two settings read from "/Global" of the configuration store (the one the
// application object sets up), 0 and -40.0 when absent.
class CDefaultGuiHost : public IGuiHost {
public:
    static constexpr int kDefaultRecordTrig = 0;
    static constexpr double kDefaultRecordThreshold = -40.0;

    double GetScaleFactor() const override { return 1.0; }
    void FocusCurrentTab() override {}
    int GetRecordTrig() const override;
    float GetRecordThreshold() const override;
    wxWindow* GetMainView() const override { return nullptr; }
    void SkipNextUndo() override {}
    void ResetUndo() override {}
};

// The installed host, or a shared CDefaultGuiHost.
IGuiHost& GetGuiHost();
// Shorthand for GetGuiHost().GetScaleFactor().
inline double GetGuiScale() { return GetGuiHost().GetScaleFactor(); }

}  // namespace Kivo
