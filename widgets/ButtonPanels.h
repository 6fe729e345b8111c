#pragma once
// Buttons made of child widgets: the three-way selector (three joined segments, one
// selected) and the toolbar button (an icon above a caption that light up together). Each
// reports itself to its parent as one button with its own id; the parts' own clicks
// (ids 30510..30512) stay inside. GUI thread only.
#include <array>
#include <wx/bitmap.h>

#include "widgets/PnlCustomBase.h"
#include "widgets/logic/ButtonRules.h"

namespace Widgets {

class CButtonSegment;
class CButtonBitmap;
class CText;

class CButtonSegment3 : public CPnlCustomBase {
public:
    CButtonSegment3() = default;
    CButtonSegment3(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);

    // The panel and its three segments, each a third of the width.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0) override;
    // The segments only; true when all three answered true.
    bool Enable(bool enable = true) override;

    int GetSelection() const { return m_selection; }
    // Changes the look; sends nothing.
    void SetSelection(int index);
    void SetLabel(int segment, const wxString& text);
    // Null for a placeholder, which has no segments.
    CButtonSegment* GetSegment(int index) const;

private:
    void OnSegmentClick(wxCommandEvent& event);
    void UpdateSegments();

    std::array<CButtonSegment*, 3> m_segments{};
    int m_selection = 0;

    wxDECLARE_DYNAMIC_CLASS(CButtonSegment3);
    wxDECLARE_EVENT_TABLE();
};

class CButtonToolbar : public CPnlCustomBase {
public:
    CButtonToolbar() = default;

    // The panel with a vertical sizer; the parts come with Setup.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0) override;
    void Setup(const wxBitmap& normal, const wxBitmap& hover, const wxString& label, const wxColour& textColour,
               const wxFont& font);
    void SetBitmaps(const wxBitmap& normal, const wxBitmap& hover);
    void SetHighlighted(bool on);
    void SetHoverTracking(bool on);
    // Activates (true) or greys out the button; the panel window keeps its state.
    bool Enable(bool enable = true) override;

    CButtonBitmap* GetIcon() const { return m_icon; }
    CText* GetCaption() const { return m_label; }
    const SToolbarFlags& GetFlags() const { return m_flags; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnIconMouse(wxMouseEvent& event);
    void OnTextMouse(wxMouseEvent& event);
    void OnPartClick(wxCommandEvent& event);
    void SendClick();
    void UpdateLook();

    CButtonBitmap* m_icon = nullptr;
    CText* m_label = nullptr;
    wxBitmap m_normal;
    wxBitmap m_hover;
    wxColour m_textColour;
    wxColour m_background;
    SToolbarFlags m_flags;

    wxDECLARE_DYNAMIC_CLASS(CButtonToolbar);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
