#pragma once
// The help tooltips' balloon: a borderless popup with an icon, a bold title and the
// message, and a tip at one corner that points at the item. It registers with its handler
// when built and unregisters when dismissed (by the handler, its timeout on the clock seam,
// or the toolkit), before it destroys itself; after that it never calls the handler again.
// GUI thread only.
#include <memory>
#include <wx/bitmap.h>
#include <wx/popupwin.h>

#include "kivo/app/Clock.h"
#include "widgets/Tooltip.h"

namespace Tooltip {

class CTooltipPopup : public wxPopupWindow, public IToolTipPopup {
public:
    static constexpr int kTipSize = 10;
    static constexpr int kPadding = 8;

    // Shown at once, its tip at content.m_point of parent's client area.
    CTooltipPopup(IToolTipHandler* handler, wxWindow* parent, const SPopupContent& content);
    ~CTooltipPopup() override;

    void Dismiss() override;
    // The handler is going away: no call back to it.
    void ForgetHandler() { m_handler = nullptr; }

    const SPopupContent& GetContent() const { return m_content; }
    const wxBitmap& GetIcon() const { return m_icon; }
    bool IsDismissed() const { return m_dismissed; }
    // The balloon's screen rectangle for a tip at screenTip.
    static wxRect PlaceBalloon(const wxSize& size, ETipKind tip, const wxPoint& screenTip);
    // An embedded image by resource name ("PNG_..."), or an invalid bitmap.
    static wxBitmap LoadIcon(const char* name);

private:
    wxSize Measure() const;
    void OnPaint(wxPaintEvent& event);

    IToolTipHandler* m_handler;
    SPopupContent m_content;
    wxBitmap m_icon;
    bool m_dismissed = false;
    std::unique_ptr<Kivo::ITimer> m_timer;
};

}  // namespace Tooltip
