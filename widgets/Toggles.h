#pragma once
// Two-state tool buttons with a mixed mark. A click only reports wxEVT_BUTTON: the owner
// reads the value and sets the opposite. The symbol toggles draw the sample editor's tool
// symbols over the toggle's body. GUI thread only.
#include "widgets/WidgetBase.h"

namespace Widgets {

class CButtonToggle : public CWidgetBase {
public:
    CButtonToggle() = default;
    CButtonToggle(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);

    bool GetValue() const { return m_value; }
    // Also clears the mixed mark.
    void SetValue(bool value);
    void SetMixed();
    bool IsMixed() const { return m_mixed; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    EKeyRole GetKeyRole() const override { return EKeyRole::kToggle; }
    // "*" in the enlarged theme font 2 at (x, y) while mixed.
    void DrawMixedMark(wxDC& dc, const wxColour& colour, int x, int y) const;
    // The body, and the symbol colour: black when on, else the symbol colour or, disabled,
    // the background. Sets pen (1 px) and brush of that colour.
    wxColour DrawBodyAndSymbolColours(wxDC& dc, int w, int h, const SWidgetColours& colours);

private:
    bool m_value = false;
    bool m_mixed = false;

    wxDECLARE_DYNAMIC_CLASS(CButtonToggle);
};

#define VASK_DECLARE_TOGGLE(Name)                                                                            \
    class Name : public CButtonToggle {                                                                      \
    public:                                                                                                  \
        Name() = default;                                                                                    \
        Name(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,                        \
             const wxSize& size = wxDefaultSize, long style = 0)                                             \
            : CButtonToggle(parent, id, pos, size, style)                                                    \
        {                                                                                                    \
        }                                                                                                    \
                                                                                                             \
    protected:                                                                                               \
        void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;                  \
                                                                                                             \
    private:                                                                                                 \
        wxDECLARE_DYNAMIC_CLASS(Name);                                                                       \
    }

VASK_DECLARE_TOGGLE(CButtonFadeIn);
VASK_DECLARE_TOGGLE(CButtonFadeOut);
VASK_DECLARE_TOGGLE(CButtonLoop);
VASK_DECLARE_TOGGLE(CButtonUnpitched);
VASK_DECLARE_TOGGLE(CButtonRemoveZone);
VASK_DECLARE_TOGGLE(CButtonSelectZone);
VASK_DECLARE_TOGGLE(CButtonSelectZoneAll);
// "Show in Folder" as text, without body or mark.
VASK_DECLARE_TOGGLE(CButtonShowFile);

#undef VASK_DECLARE_TOGGLE

}  // namespace Widgets
