#pragma once
// The per-note gain graph of the instrument page: for every key of the keyboard the gain the
// instrument gives it, as a step line on a ±9 dB scale, keys spread evenly over the keyboard's
// width, a light line at every C and a frame. A left click focuses the note under the
// pointer. GUI thread only.

#include <memory>

#include <wx/panel.h>

namespace Kbd {
class CKeyboardPanelBase;
}
namespace Strip {
class IKeyLayout;
class CKeyboardLayout;
}
namespace Project {
class CProject;
}

class CPnlNoteAttrGraph : public wxPanel {
public:
    CPnlNoteAttrGraph();
    ~CPnlNoteAttrGraph() override;

    // Gives the keyboard and the attribute shown (0 the per-note gain); answers where the
    // scale labels end (the lowest key's left edge - 2).
    int Init(int attribute, Kbd::CKeyboardPanelBase* keyboard);
    // The same over any key layout (not owned).
    int InitLayout(int attribute, const Strip::IKeyLayout* keyboard);

    // What a paint does, into target (w × h): draws off-screen and copies the result over
    // target only for attributes 0 and 2; answers whether it copied.
    bool Render(wxDC& target, int w, int h);

    // The project shown (null: the current one); for tests.
    void SetProject(Project::CProject* project) { m_project = project; }
    int GetAttribute() const { return m_attribute; }

private:
    Project::CProject* Project() const;
    void DrawGraph(wxDC& dc, int w, int h);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);

    int m_attribute = 3;
    int m_labelRight = 0;
    int m_rangeDb = 9;
    const Strip::IKeyLayout* m_keyboard = nullptr;
    std::unique_ptr<Strip::CKeyboardLayout> m_ownLayout;
    Project::CProject* m_project = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CPnlNoteAttrGraph);
    wxDECLARE_EVENT_TABLE();
};
