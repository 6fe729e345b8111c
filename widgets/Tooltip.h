#pragma once
// The help-tooltip service of the sample editing page: finds the control or the area of an
// owner-drawn view under the pointer, loads its title and help text from the help-text
// table (by recording state), and shows them in a balloon popup next to the item. Open
// popups register with the service, so it can close them all. The page polls Update and
// decides when to show. GUI thread only.
#include <cstdint>
#include <map>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "widgets/HelpText.h"

class wxHelpProvider;
class wxWindow;

namespace Tooltip {

class IToolTipPopup {
public:
    virtual ~IToolTipPopup() = default;
    // Closes the popup; it unregisters from its handler and destroys itself.
    virtual void Dismiss() = 0;
};

class IToolTipHandler {
public:
    virtual void RegisterPopup(IToolTipPopup* popup) = 0;
    virtual void UnregisterPopup(IToolTipPopup* popup) = 0;
    virtual ~IToolTipHandler() = default;
};

// The state of the page's recording: 0 idle, 1 armed (waiting for the threshold), 2 recording.
class IRecordingState {
public:
    virtual ~IRecordingState() = default;
    virtual int GetRecordingState() const = 0;
};

// What the pointer is doing now. The program reads the toolkit; tests script it.
struct SPointerState {
    wxPoint m_screen;  // position in screen coordinates
    bool m_leftDown = false;
};

class IPointer {
public:
    virtual ~IPointer() = default;
    virtual SPointerState Read() = 0;
    // The window at a screen position, or null.
    virtual wxWindow* WindowAt(const wxPoint& screen) = 0;
};

// wxGetMouseState and wxFindWindowAtPoint.
class CWxPointer : public IPointer {
public:
    SPointerState Read() override;
    wxWindow* WindowAt(const wxPoint& screen) override;
};

// The installed pointer, or a shared CWxPointer.
IPointer& GetPointer();

// Where the popup's tip points, as a corner of the balloon.
enum class ETipKind { kTopLeft, kBottomLeft, kTopRight, kBottomRight };

struct SPopupContent {
    wxString m_title;
    wxString m_message;  // the body after one line feed
    const char* m_icon = "";
    ETipKind m_tip = ETipKind::kTopLeft;
    wxPoint m_point;     // the tip, in the window's client coordinates
    int m_timeoutMs = 0;
};

class CTooltip : public IToolTipHandler {
public:
    static constexpr int32_t kNoArea = IHelpText::kNoArea;
    static constexpr const char* kWarningIcon = "PNG_STATUS_CHANGES";
    static constexpr const char* kItemIcon = "PNG_BTN_LIGHT_OFF";

    // Builds the texts, reads the pointer and installs a simple help provider.
    CTooltip();
    // Dismisses every open popup: none calls back into a dead service.
    ~CTooltip() override;
    CTooltip(const CTooltip&) = delete;
    CTooltip& operator=(const CTooltip&) = delete;

    // Any of them may be null: a missing view answers no area, a missing recording
    // handler counts as idle.
    void SetSources(IHelpText* keyboard, IHelpText* plot, const IRecordingState* recording);
    // Evaluates the pointer; true when a new item's texts were loaded.
    bool Update(wxPoint& pointer);
    // Shows the current item's popup in window for timeoutMs; nothing without a body or
    // window. Items whose y lies above yLimit get a balloon that hangs under them.
    void ShowPopup(int timeoutMs, wxWindow* window, int yLimit);
    // Where and what ShowPopup would show, for the pointer now.
    SPopupContent PlacePopup(int timeoutMs, wxWindow* window, int yLimit) const;
    void DismissAll();

    bool IsAlwaysShown() const { return m_alwaysShown; }
    const wxString& GetTitle() const { return m_title; }
    const wxString& GetText() const { return m_body; }
    // The entry for id in the recording state's map first, then the default map.
    wxString GetHelpText(int32_t id) const;

    void RegisterPopup(IToolTipPopup* popup) override;
    void UnregisterPopup(IToolTipPopup* popup) override;

    int32_t GetCurrentId() const { return m_currentId; }
    const wxPoint& GetAnchor() const { return m_anchor; }
    const wxRect& GetItemRect() const { return m_itemRect; }
    const wxPoint& GetLastPointer() const { return m_lastPointer; }
    const std::vector<IToolTipPopup*>& GetOpenPopups() const { return m_open; }

private:
    void BuildHelpTexts();
    int RecordingState() const;
    // The id of the item under the pointer, with anchor and rectangle.
    int32_t Refine(wxWindow* window, const wxPoint& pointer);
    void AskSource(IHelpText* source, const wxPoint& pointer, int32_t& id);

    // The ids of the windows the service knows by layout name.
    int32_t m_keyboardId;
    int32_t m_meterId;
    wxHelpProvider* m_helpProvider = nullptr;
    IHelpText* m_keyboard = nullptr;
    IHelpText* m_plot = nullptr;
    const IRecordingState* m_recording = nullptr;
    wxString m_body;
    wxString m_title;
    bool m_warning = false;
    wxPoint m_lastPointer;
    wxPoint m_anchor;
    wxRect m_itemRect;
    std::map<int32_t, wxString> m_defaultTexts;
    std::map<int32_t, wxString> m_armedTexts;
    std::map<int32_t, wxString> m_recordingTexts;
    int32_t m_currentId = 0;
    bool m_alwaysShown = false;
    bool m_popupsChanged = false;
    std::vector<IToolTipPopup*> m_open;
};

}  // namespace Tooltip
